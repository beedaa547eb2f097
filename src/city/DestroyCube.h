// A breakable prop: a Spinner shatters it outright. Blows of the hero's limbs do nothing to it.
#pragma once

#include "frame/frame.h"

namespace sc {

class DestroyCube : public Behaviour {
public:
    static void describe(Schema<DestroyCube>&) {}

    void contactBegins(const Contact& c) override;
};

}  // namespace sc
