/*
 * Re-aims every frame, so the view follows a moving target.
 */
#include "city/Camerainsidebus.h"

namespace sc {

void Camerainsidebus::everyFrame() {
    if (Transform* t = target.get()) transform().lookAt(t->position(), Vec3::up());
}

SC_BEHAVIOUR(Camerainsidebus);

}  // namespace sc
