// The instant-hit gun: a ray along the gun's forward axis that only the layer "Hero" stops,
// costing the hero `damagePerShot` at once, drawn as a line from the muzzle to where it ends.
#pragma once

#include "frame/frame.h"

namespace sc {

class GunShoot : public Behaviour {
public:
    struct Ray {
        Vec3 origin{};
        Vec3 direction{};
    };

    int damagePerShot = 1;          // health the hero loses to one hit
    float timer = 0;
    Ray shootRay;                   // the last shot's ray
    RaycastHit shootHit;            // what the last shot hit, if anything
    int shootableMask = 0;          // the layer "Hero" alone, built on creation
    Ref<LineRenderer> gunLine;      // own line renderer once created
    float effectsDisplayTime = 0.2f;
    Ref<Light> gunLight;            // own light once created
    Ref<ParticleEffect> gunParticles;
    Ref<AudioSource> gunAudio;
    float distance = 0;
    float range = 100;              // how far the ray and a missing shot's line reach

    static void describe(Schema<GunShoot>& s);
    void created() override;

    void Shoot();
    void FinalShoot();
    void DisableEffects();
};

}  // namespace sc
