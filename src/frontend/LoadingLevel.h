// A plain loading screen that always goes on to the first level after four seconds.
#pragma once

#include "frame/frame.h"

namespace sc {

class LoadingLevel : public Behaviour {
public:
    static void describe(Schema<LoadingLevel>& s) { s.method("load", &LoadingLevel::load); }

    void firstFrame() override;
    void load();
};

}  // namespace sc
