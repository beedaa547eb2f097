// Marks an object as a collection of magic effects; scenes carry it, nothing reads it.
#pragma once

#include "frame/frame.h"

namespace sc {

class EffectsCollection : public Behaviour {
public:
    static void describe(Schema<EffectsCollection>&) {}
};

}  // namespace sc
