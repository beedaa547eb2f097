// Leaves a level for the main menu, undoing a pause first.
#pragma once

#include "frame/frame.h"

namespace sc {

class mainlevel : public Behaviour {
public:
    static void describe(Schema<mainlevel>& s) { s.method("OnMouseDown", &mainlevel::OnMouseDown); }

    void touched() override;
    void OnMouseDown() { touched(); }
};

}  // namespace sc
