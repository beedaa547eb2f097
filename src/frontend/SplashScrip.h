// The cross-promotion pop-up (its own object): opens another game's store page and closes itself.
#pragma once

#include "frame/frame.h"

namespace sc {

class SplashScrip : public Behaviour {
public:
    static void describe(Schema<SplashScrip>& s) {
        s.method("OpenLink", &SplashScrip::OpenLink);
        s.method("CrossButton", &SplashScrip::CrossButton);
    }

    // The game the pop-up offers.
    static constexpr const char* kPromotedPackage = "com.kelvar.tarnwheel";

    void OpenLink();
    void CrossButton();
};

}  // namespace sc
