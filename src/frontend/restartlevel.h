// Starts the running level again, running and with sound.
#pragma once

#include "frame/frame.h"

namespace sc {

class restartlevel : public Behaviour {
public:
    static void describe(Schema<restartlevel>& s) { s.method("OnMouseDown", &restartlevel::OnMouseDown); }

    void touched() override;
    void OnMouseDown() { touched(); }
};

}  // namespace sc
