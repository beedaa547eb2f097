// The pointer that shows the bus driver where to go: it faces its target every frame. The
// bus-parking mission moves the target on from stop to stop.
#pragma once

#include "frame/frame.h"

namespace sc {

class Waypoint : public Behaviour {
public:
    Ref<Transform> target;

    static void describe(Schema<Waypoint>& s) {
        s.field("target", &Waypoint::target);
        s.method("lookat", &Waypoint::lookat);
    }

    // Without a target the pointer keeps the way it faces.
    void everyFrame() override;
    void lookat(Transform* obj);
};

}  // namespace sc
