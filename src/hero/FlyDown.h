// The descend button of flight mode: while held, the hero sinks at a fixed speed down to a local
// height of -40, and stops over a "Floor" closer than `rayheight` below.
#pragma once

#include "frame/frame.h"

namespace sc {

class FlyDown : public Behaviour {
public:
    bool buttonpressed = false;   // held since the last press
    Ref<Transform> tron;          // what is moved
    float downSpeed = 100;        // units per second of game time
    float rayheight = 2;          // reach of the floor-finding ray
    bool grounded = false;        // this frame's ray found a "Floor"
    Ref<Transform> groundCheck;
    int layer = 0;                // the "Ground" layer mask; the floor ray does not use it

    static constexpr float kFloorLimit = -40;

    static void describe(Schema<FlyDown>& s) {
        s.field("buttonpressed", &FlyDown::buttonpressed);
        s.field("tron", &FlyDown::tron);
        s.field("downSpeed", &FlyDown::downSpeed);
        s.field("rayheight", &FlyDown::rayheight);
        s.field("grounded", &FlyDown::grounded);
        s.field("groundCheck", &FlyDown::groundCheck);
        s.field("layer", &FlyDown::layer, Private);
        s.method("buttonpress", &FlyDown::buttonpress);
        s.method("buttonpressN", &FlyDown::buttonpressN);
    }

    void firstFrame() override { layer = static_cast<int>(physics::layerMask({layers::Ground})); }
    void everyFrame() override;

    // Bound to the button's pointer down and up; the pointer data is not needed.
    void buttonpress() { buttonpressed = true; }
    void buttonpressN() { buttonpressed = false; }
};

}  // namespace sc
