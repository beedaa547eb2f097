#include "city/PassengerWalk.h"

namespace sc {

void PassengerWalk::created() {
    ani = getComponent<Animator>();
}

void PassengerWalk::firstFrame() {
    agent = getComponent<NavAgent>();
}

void PassengerWalk::_Destination(GameObject* obj) {
    // A passenger that has already left the bus scene (hidden) ignores late orders.
    if (!gameObject().activeInHierarchy()) return;
    if (Animator* a = ani.get()) a->setBool(params::IsWaking, true);
    NavAgent* nav = agent.get();
    if (nav && obj) nav->setDestination(obj->transform().position());
}

void PassengerWalk::_Destination(Transform* obj) {
    _Destination(obj ? &obj->gameObject() : nullptr);
}

SC_BEHAVIOUR(PassengerWalk);

}  // namespace sc
