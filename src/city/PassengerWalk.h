// A bus passenger that stands still until told where to go, then walks there on its
// navigation agent. The bus-parking mission gives the order.
#pragma once

#include "frame/frame.h"

namespace sc {

class PassengerWalk : public Behaviour {
public:
    Ref<NavAgent> agent;
    Ref<Animator> ani;

    static void describe(Schema<PassengerWalk>& s) {
        s.field("agent", &PassengerWalk::agent, Private);
        s.field("ani", &PassengerWalk::ani, Private);
        // Reachable by name with a placement: the spot's scene object is the one walked to.
        s.method("_Destination",
                 static_cast<void (PassengerWalk::*)(Transform*)>(&PassengerWalk::_Destination));
    }

    void created() override;
    void firstFrame() override;

    // Starts the walk animation and sends the agent to the object's position. Nothing turns
    // "IsWaking" off again: the passenger keeps its walk after arriving.
    void _Destination(GameObject* obj);
    void _Destination(Transform* obj);
};

}  // namespace sc
