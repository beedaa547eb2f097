// Closes the dialog it belongs to.
#pragma once

#include "frame/frame.h"

namespace sc {

class close_dialogue : public Behaviour {
public:
    Ref<GameObject> dialogbox;

    static void describe(Schema<close_dialogue>& s) {
        s.field("dialogbox", &close_dialogue::dialogbox);
        s.method("OnMouseDown", &close_dialogue::OnMouseDown);
    }

    void touched() override;
    void OnMouseDown() { touched(); }
};

}  // namespace sc
