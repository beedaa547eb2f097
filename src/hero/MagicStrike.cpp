#include "hero/MagicStrike.h"

namespace sc {

// An enemy already inside when the effect switches on counts as entering then.
void MagicStrike::triggerEntered(Collider& other) { strike(other.gameObject()); }

void MagicStrike::contactBegins(const Contact& c) {
    if (c.other) strike(*c.other);
}

void MagicStrike::strike(GameObject& struck) {
    if (!struck.compareTag(targetTag)) return;
    for (Behaviour* b : struck.getComponents<Behaviour>()) b->callMethod(method);
}

SC_BEHAVIOUR(MagicStrike);

}  // namespace sc
