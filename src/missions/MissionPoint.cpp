#include "missions/MissionPoint.h"

namespace sc {

namespace {
void show(const Ref<GameObject>& object, bool shown) {
    if (auto* o = object.get()) o->setActive(shown);
}
}  // namespace

void MissionPoint::triggerEntered(Collider& other) {
    if (!other.gameObject().compareTag(tags::Player)) return;
    // No guard on purpose: walking in again replays the cut-away and wakes the enemies again.
    cam();
    invoke(calls::enemyActivate, 4.0f);
}

void MissionPoint::cam() {
    show(mainCam, false);
    show(npcCam, true);
    show(Image, true);
}

void MissionPoint::enemyActivate() {
    if (kind_.hidesImageOnReturn) show(Image, false);
    show(npcCam, false);
    show(mainCam, true);
    for (auto& enemy : enemies) show(enemy, true);
    Check = true;
}

void MissionPoint::everyFrame() {
    // Before the enemies wake, the scene's number stands in for a count.
    if (Check) enemyCount = static_cast<int>(scene::countWithTag(tags::Surrender));
    if (enemyCount != 0 || completing_) return;
    beginCompletion();
}

void MissionPoint::beginCompletion() {
    completing_ = true;
    invoke(calls::Win, 2.0f);
    if (kind_.wakesExtras) {
        show(Civi2, true);
        show(Capsule, true);
    }
    if (auto* civi = Civi.get())
        if (auto* marker = civi->getComponent<MinimapMarker>()) marker->remove(false);
    invoke(calls::Destroy, 4.0f);
}

void MissionPoint::Win() {
    show(youWin, true);
}

void MissionPoint::Destroy() {
    show(youWin, false);
    scene::destroy(&gameObject());
}

}  // namespace sc
