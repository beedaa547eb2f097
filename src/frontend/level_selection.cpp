#include "frontend/level_selection.h"

#include "frontend/level_manage.h"
#include "frontend/menu_steps.h"

namespace sc {

void level_selection::touched() {
    startRoutine(LoadingPage());
}

Routine level_selection::LoadingPage() {
    menu::buttonSound();
    co_await wait(0);
    prefs::setString(keys::leveltoloadz, levelname);
    // The locks are not consulted: a button the scene lets be touched is chosen like any other.
    level_manage* screen = level_manage::_instance.get();
    if (!screen) co_return;
    if (auto* o = screen->SelectButton.get())
        if (auto* button = o->getComponent<Button>()) button->setEnabled(true);
    for (auto& highlight : screen->img)
        if (auto* image = highlight.get()) image->gameObject().setActive(false);
    const int number = menu::levelNumber(levelname);
    if (number == 0 || static_cast<std::size_t>(number) > screen->img.size()) co_return;
    if (auto* image = screen->img[number - 1].get()) image->gameObject().setActive(true);
}

SC_BEHAVIOUR(level_selection);

}  // namespace sc
