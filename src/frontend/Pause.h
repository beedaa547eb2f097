// The pause control of a level: freezes the level and silences all sound, its own click included.
#pragma once

#include "frame/frame.h"

namespace sc {

class Pause : public Behaviour {
public:
    Ref<GameObject> pausemenu;

    static void describe(Schema<Pause>& s) {
        s.field("pausemenu", &Pause::pausemenu);
        s.method("OnMouseDown", &Pause::OnMouseDown);
    }

    void touched() override;
    void OnMouseDown() { touched(); }
};

}  // namespace sc
