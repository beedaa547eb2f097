#include "frontend/menu_steps.h"

#include "frame/vocabulary.h"

#if __has_include("audio/AudioManager.h")
#include "audio/AudioManager.h"
#define SC_HAVE_AUDIO_MANAGER 1
#endif

namespace sc::menu {

void buttonSound() {
#ifdef SC_HAVE_AUDIO_MANAGER
    if (auto* manager = AudioManager::_Instance.get()) manager->buttonSound();
#endif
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
