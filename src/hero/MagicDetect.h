// Sits on magic effect objects and notes in the log what they touch.
#pragma once

#include "frame/frame.h"

namespace sc {

class MagicDetect : public Behaviour {
public:
    Ref<GameObject> Enemy;

    static void describe(Schema<MagicDetect>& s) { s.field("Enemy", &MagicDetect::Enemy); }

    void contactBegins(const Contact& c) override {
        if (c.other) app::log("O yes " + c.other->name());
    }
};

}  // namespace sc
