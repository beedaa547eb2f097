/*
 * A matching contact shows the fade object and starts a coroutine that hides it.
 */
#include "city/AnimatorController1.h"

namespace sc {

void AnimatorController1::contactBegins(const Contact& c) {
    if (!c.other || !c.other->compareTag(tags::Passenger)) return;
    if (GameObject* f = Fade.get()) f->setActive(true);
    startRoutine(Wait());
}

Routine AnimatorController1::Wait() {
    co_await wait(3);
    // Fetched again because the object may vanish during the wait.
    if (GameObject* f = Fade.get()) f->setActive(false);
}

SC_BEHAVIOUR(AnimatorController1);

}  // namespace sc
