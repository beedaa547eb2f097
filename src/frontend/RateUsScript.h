// The rate-us prompt (its own object): asks until the player rates the game or declines for good.
#pragma once

#include "frame/frame.h"

namespace sc {

class RateUsScript : public Behaviour {
public:
    static void describe(Schema<RateUsScript>& s) {
        s.method("Later", &RateUsScript::Later);
        s.method("Rate", &RateUsScript::Rate);
        s.method("Never", &RateUsScript::Never);
    }

    void firstFrame() override;
    void Later();
    void Rate();
    void Never();
};

}  // namespace sc
