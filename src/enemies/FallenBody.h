// A fighter's body that leaves the fight once it has fallen: the death animation's event calls
// `layDown`, which switches off the body's solid collider, so that nobody bumps into it, strikes
// it or is struck through it any more. It sits on enemies and on the hero alike; the event comes
// late enough in the fall for a knock-back to have carried the body first. A body struck down
// in the air (a jump, a flight, a knock-back) falls to the ground on its controller first and
// lies down where it lands.
#pragma once

#include "frame/frame.h"

namespace sc {

class FallenBody : public Behaviour {
public:
    static void describe(Schema<FallenBody>& s) { s.method("layDown", &FallenBody::layDown); }

    void layDown();
    void everyFrame() override;

private:
    void switchOff();
    bool falling_ = false;  // struck down in the air, waiting to land
};

}  // namespace sc
