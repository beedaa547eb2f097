#include "enemies/FallenBody.h"

namespace sc {

void FallenBody::layDown() {
    auto* cc = getComponent<CharacterController>();
    if (cc && cc->enabled() && !cc->isGrounded()) {
        falling_ = true;
        return;
    }
    switchOff();
}

void FallenBody::everyFrame() {
    if (!falling_) return;
    auto* cc = getComponent<CharacterController>();
    if (cc && cc->enabled() && !cc->isGrounded()) return;
    falling_ = false;
    switchOff();
}

// Trigger volumes on the same object (a detection range, say) are left as they are.
void FallenBody::switchOff() {
    for (Collider* c : gameObject().getComponents<Collider>())
        if (!c->isTrigger) c->setEnabled(false);
}

SC_BEHAVIOUR(FallenBody);

}  // namespace sc
