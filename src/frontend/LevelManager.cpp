/*
 * Shows which levels are open and which is chosen. firstFrame reads the open count, hides that
 * many locks, then selects the highest open level through OnClickLevel, which compares against the
 * count and so needs it set first. loadScene starts Level1 whatever was chosen.
 */
#include "frontend/LevelManager.h"

#include "frontend/menu_steps.h"

namespace sc {

namespace {

// Entry i of a per-level list, skipped when the scene gave fewer entries.
void showEntry(const std::vector<Ref<GameObject>>& list, int i, bool shown) {
    if (i >= 0 && static_cast<std::size_t>(i) < list.size()) menu::show(list[i], shown);
}

void setInteractable(const Ref<GameObject>& object, bool on) {
    if (auto* o = object.get())
        if (auto* button = o->getComponent<Button>()) button->setInteractable(on);
}

}  // namespace

void LevelManager::firstFrame() {
    // The time scale survives scene loads, so a pause could otherwise leave it at 0 here.
    time::setScale(1);
    unLockCount = prefs::getInt(keys::LevelComplted, 1);
    menu::show(loading, false);
    for (int i = 0; i < unLockCount; ++i) {
        showEntry(lockImg, i, false);
        showEntry(replaceImage, i, false);
        showEntry(levelCountImage, i, false);
    }
    OnClickLevel(unLockCount);
    menu::show(_next, true);
}

// With unLockCount 3, n = 5 shows levelCountImage entry 4 but disables _next; n = 3 shows entry 2
// of both lists and enables it.
void LevelManager::OnClickLevel(int n) {
    for (int i = 0; static_cast<std::size_t>(i) < level.size(); ++i) {
        showEntry(replaceImage, i, false);
        showEntry(levelCountImage, i, false);
    }
    showEntry(levelCountImage, n - 1, true);
    if (unLockCount >= n) {
        showEntry(replaceImage, n - 1, true);
        setInteractable(_next, true);
    } else {
        setInteractable(_next, false);
    }
}

void LevelManager::NextButton() {
    menu::show(loading, true);
}

void LevelManager::BackButton() {
    menu::show(mainPanel, true);
    gameObject().setActive(false);
}

void LevelManager::loadScene() {
    scene::load(scenes::Level1);
}

void LevelManager::LevelDisable() {
    for (int i = 0; i < 4; ++i) showEntry(levelObj, i, false);
}

SC_BEHAVIOUR(LevelManager);

}  // namespace sc
