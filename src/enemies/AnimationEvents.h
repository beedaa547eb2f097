// Receives the animation events of an enemy's model: the punch volume and the projectile gun of
// `EnemyScript`, without its shooting sound.
#pragma once

#include "frame/frame.h"

namespace sc {

class AnimationEvents : public Behaviour {
public:
    Ref<GameObject> Punch;             // punch hit volume
    Ref<GameObject> Kick;
    Ref<ParticleEffect> gunParticles;  // muzzle flash
    Ref<Light> gunLight;               // muzzle light
    TemplateRef bullet;
    Ref<GameObject> bulletShooter;     // muzzle: where bullets appear and which way they fly
    float shootSpeed = 1000;           // size of the launching force
    Ref<RigidBody> rigi;               // the model's body, on it or a parent, once enabled

    static void describe(Schema<AnimationEvents>& s);
    void firstFrame() override;
    void triggerEntered(Collider& other) override;

    void EnemyAttack();
    void EnemyAttackOff();
    void Shoot();
    void DisableEffects();
};

}  // namespace sc
