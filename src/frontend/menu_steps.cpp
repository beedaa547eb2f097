#include "frontend/menu_steps.h"

#include "audio/AudioManager.h"
#include "frame/vocabulary.h"

namespace sc::menu {

void buttonSound() {
    if (auto* manager = AudioManager::_Instance.get()) manager->buttonSound();
}

void show(const Ref<GameObject>& object, bool shown) {
    if (auto* o = object.get()) o->setActive(shown);
}

int levelNumber(std::string_view sceneName) {
    for (std::size_t i = 0; i < scenes::Levels.size(); ++i)
        if (scenes::Levels[i] == sceneName) return static_cast<int>(i) + 1;
    return 0;
}

}  // namespace sc::menu
