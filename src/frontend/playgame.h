// The play control of the main menu. The menu may be reached from a paused level, so it puts
// time back to normal when it opens.
#pragma once

#include "frame/frame.h"

namespace sc {

class playgame : public Behaviour {
public:
    static void describe(Schema<playgame>& s) {
        s.method("OnMouseDown", &playgame::OnMouseDown);
        s.method("OnMouseDown2", &playgame::OnMouseDown2);
    }

    void firstFrame() override;
    void touched() override;
    void OnMouseDown() { touched(); }
    void OnMouseDown2();
};

}  // namespace sc
