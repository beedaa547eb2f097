// A thrown Spinner: it lives 3 s of game time, or 0.5 s after it first strikes something,
// flashing its own effect on every strike.
#pragma once

#include "frame/frame.h"

namespace sc {

class SpinnerScript : public Behaviour {
public:
    Ref<ParticleEffect> par;      // its own effect, taken when it starts
    Ref<GameObject> Camera;
    Ref<GameObject> MainCamera;   // shown by `cam`

    static void describe(Schema<SpinnerScript>& s) {
        s.field("par", &SpinnerScript::par, Private);
        s.field("Camera", &SpinnerScript::Camera);
        s.field("MainCamera", &SpinnerScript::MainCamera);
        s.method("destroy", &SpinnerScript::destroy);
        s.method("cam", &SpinnerScript::cam);
    }

    void firstFrame() override;
    void contactBegins(const Contact& c) override;

    void destroy();
    void cam();
};

}  // namespace sc
