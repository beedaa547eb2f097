// The promotion screen shown between the main menu and the level selection.
#pragma once

#include "frame/frame.h"

namespace sc {

class PromotionGameNew : public Behaviour {
public:
    static void describe(Schema<PromotionGameNew>& s) {
        s.method("Later", &PromotionGameNew::Later);
        s.method("PlayNow", &PromotionGameNew::PlayNow);
        s.method("Link", &PromotionGameNew::Link, false);
    }

    // The game this screen offers.
    static constexpr const char* kPromotedPackage = "com.Brambleton.Vaxnor";

    void Later();
    void PlayNow();
    Routine Link();
};

}  // namespace sc
