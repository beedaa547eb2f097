#include "hero/SpinnerDetection.h"

namespace sc {

void SpinnerDetection::triggerEntered(Collider& other) {
    if (!other.gameObject().compareTag(tags::Spinner)) return;
    // A volume with no enemy to watch, or a dead one, has nothing to show.
    if (!enemy || enemy->death) return;
    GameObject* closeUp = scene::findByName(names::CameraX);
    if (!closeUp) return;
    // Found by name it is active already, so it need not be shown.
    playerCam = closeUp;
    if (auto* camera = closeUp->getComponent<Camera>()) camera->setEnabled(true);
    if (mainCam) mainCam->setActive(false);
    time::setScale(0.2f);
}

SC_BEHAVIOUR(SpinnerDetection);

}  // namespace sc
