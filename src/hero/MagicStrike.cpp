#include "hero/MagicStrike.h"

namespace sc {

// An enemy already inside when the effect switches on counts as entering then.
void MagicStrike::triggerEntered(Collider& other) {
    GameObject& struck = other.gameObject();
    if (!struck.compareTag(targetTag)) return;
    for (Behaviour* b : struck.getComponents<Behaviour>()) b->callMethod(method);
}

SC_BEHAVIOUR(MagicStrike);

}  // namespace sc
