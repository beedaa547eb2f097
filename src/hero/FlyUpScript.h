// The climb button of flight mode: while held, the hero rises at a fixed speed until its local
// height is no longer below 75.
#pragma once

#include "frame/frame.h"

namespace sc {

class FlyUpScript : public Behaviour {
public:
    bool buttonpressed = false;   // held since the last press
    Ref<Transform> tron;          // what is moved
    float upSpeed = 100;          // units per second of game time

    static constexpr float kCeiling = 75;

    static void describe(Schema<FlyUpScript>& s) {
        s.field("buttonpressed", &FlyUpScript::buttonpressed);
        s.field("tron", &FlyUpScript::tron);
        s.field("upSpeed", &FlyUpScript::upSpeed);
        s.method("buttonpress", &FlyUpScript::buttonpress);
        s.method("buttonpressN", &FlyUpScript::buttonpressN);
    }

    void everyFrame() override;

    // Bound to the button's pointer down and up; the pointer data is not needed.
    void buttonpress() { buttonpressed = true; }
    void buttonpressN() { buttonpressed = false; }
};

}  // namespace sc
