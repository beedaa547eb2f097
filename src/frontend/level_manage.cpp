/*
 * Hides the locks of the levels reached and leads on to the loading screen or back to the main
 * menu. Progress is read once, in firstFrame; everyFrame reapplies that copy without reading the
 * preference again.
 */
#include "frontend/level_manage.h"

#include "frontend/menu_steps.h"

namespace sc {

Ref<level_manage> level_manage::_instance;

void level_manage::firstFrame() {
    if (!_instance) _instance = this;
    levelreached = prefs::getString(keys::savedlevel);
    if (auto* o = SelectButton.get())
        if (auto* button = o->getComponent<Button>()) button->setEnabled(false);
}

void level_manage::everyFrame() {
    // "LevelN" opens levels 1 to N; any other text (other case, beyond 10, empty) opens none.
    const int reached = menu::levelNumber(levelreached);
    if (reached < 2) return;
    auto locks = openableLocks();
    // Index 0 is the lock of level 2: with "Level3" stored, reached is 3 and indexes 0 and 1 are
    // hidden.
    for (int level = 2; level <= reached; ++level) menu::show(*locks[level - 2], false);
}

void level_manage::_nextButton() {
    menu::buttonSound();
    scene::load(scenes::LoadingLevel);
}

void level_manage::_backButton() {
    menu::buttonSound();
    scene::load(scenes::MainMenu);
}

std::array<Ref<GameObject>*, 9> level_manage::openableLocks() {
    return {&level2, &level3, &level4, &level5, &level6, &level7, &level8, &level9, &level10};
}

SC_BEHAVIOUR(level_manage);

}  // namespace sc
