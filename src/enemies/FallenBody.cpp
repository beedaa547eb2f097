#include "enemies/FallenBody.h"

namespace sc {

// Trigger volumes on the same object (a detection range, say) are left as they are.
void FallenBody::layDown() {
    for (Collider* c : gameObject().getComponents<Collider>())
        if (!c->isTrigger) c->setEnabled(false);
}

SC_BEHAVIOUR(FallenBody);

}  // namespace sc
