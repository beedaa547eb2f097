#include "city/Bomb.h"

namespace sc {

void Bomb::created() {
    // A single push in the ordinary force mode; gravity does the rest of the fall.
    if (RigidBody* body = getComponent<RigidBody>()) body->addForce(Vec3::down() * additionalDownwardForce);
}

void Bomb::triggerEntered(Collider& other) {
    if (spent_) return;
    spent_ = true;
    const Vec3 position = transform().position();
    if (explosion) scene::clone(explosion, position, transform().rotation());
    if (TerrainDeformer* ground = other.gameObject().getComponent<TerrainDeformer>())
        ground->crater(position, kCraterSize);
    scene::destroy(&gameObject());
}

SC_BEHAVIOUR(Bomb);

}  // namespace sc
