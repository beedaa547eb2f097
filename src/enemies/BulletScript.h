// An enemy bullet: it bursts and goes 0.05 s after touching the hero; anything else it hits
// leaves it lying where it landed.
#pragma once

#include "frame/frame.h"

namespace sc {

class BulletScript : public Behaviour {
public:
    Ref<ParticleEffect> par;  // own burst effect, once enabled

    static void describe(Schema<BulletScript>& s);
    void firstFrame() override;
    void contactBegins(const Contact& c) override;

    void destroy();
};

}  // namespace sc
