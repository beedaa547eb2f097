/*
 * A matching contact shows the fade object and starts a coroutine that hides it.
 */
#include "city/AnimatorController.h"

namespace sc {

void AnimatorController::contactBegins(const Contact& c) {
    if (!c.other || !c.other->compareTag(tags::Enemy)) return;
    if (GameObject* f = Fade.get()) f->setActive(true);
    startRoutine(Wait());
}

Routine AnimatorController::Wait() {
    co_await wait(3);
    // Fetched again because the object may vanish during the wait.
    if (GameObject* f = Fade.get()) f->setActive(false);
}

SC_BEHAVIOUR(AnimatorController);

}  // namespace sc
