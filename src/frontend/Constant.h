// A flag kept for the whole run; nothing reads or writes it yet.
#pragma once

#include "frame/frame.h"

namespace sc {

class Constant : public Behaviour {
public:
    static inline bool isSplashDisplay = false;

    static void describe(Schema<Constant>&) {}
};

}  // namespace sc
