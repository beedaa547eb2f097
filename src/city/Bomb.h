// A falling bomb: one push down when it appears, and at the first thing its trigger volume
// meets it goes off, cratering the ground if that is deformable terrain, and is removed.
#pragma once

#include "frame/frame.h"

namespace sc {

class Bomb : public Behaviour {
public:
    float additionalDownwardForce = 1000;
    TemplateRef explosion;

    static void describe(Schema<Bomb>& s) {
        s.field("additionalDownwardForce", &Bomb::additionalDownwardForce);
        s.field("explosion", &Bomb::explosion);
    }

    // Crater size, in metres, that every bomb leaves in deformable terrain.
    static constexpr float kCraterSize = 10;

    void created() override;
    void triggerEntered(Collider& other) override;

private:
    // Removal waits for the end of the frame, and a bomb can meet several colliders in the same
    // physics step; it must go off only at the first.
    bool spent_ = false;
};

}  // namespace sc
