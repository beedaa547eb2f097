/*
 * Holds the shared menu steps and the level progress rules. levelNumber turns a scene name into
 * its 1-based place in scenes::Levels; storeReached and levelAfter build on it and treat 0 as no
 * level.
 */
#include "frontend/menu_steps.h"

#include <algorithm>

#include "audio/AudioManager.h"
#include "frame/frame.h"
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

void storeReached(std::string_view levelName) {
    // A stored value that names no level counts as no progress.
    const int stored = levelNumber(prefs::getString(keys::savedlevel));
    const int reached = levelNumber(levelName);
    // With "Level5" stored, reaching "Level3" writes nothing, since 3 is not above 5.
    if (stored == 0 || reached > stored) prefs::setString(keys::savedlevel, levelName);
}

void storeWon(std::string_view wonScene) {
    if (wonScene == scenes::Levels.back()) prefs::setInt(keys::lastlevelwon, 1);
}

std::string_view levelAfter(std::string_view sceneName) {
    const int n = levelNumber(sceneName);
    if (n == 0) return {};
    // For "Level4", n is 4 and index min(5, 10) - 1 = 4 gives "Level5"; for "Level10", min(11, 10)
    // - 1 = 9 gives "Level10" again.
    return scenes::Levels[static_cast<std::size_t>(std::min<int>(n + 1, static_cast<int>(scenes::Levels.size())) - 1)];
}

}  // namespace sc::menu
