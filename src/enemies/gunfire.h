// Steps that several enemy behaviours share: switching a hit volume, and firing one bullet from
// a muzzle.
#pragma once

#include "frame/frame.h"

namespace sc::enemies {

// Switches the first collider of the hit volume's object; an absent volume is left alone.
void switchHitVolume(const Ref<GameObject>& volume, bool on);

// Restarts the muzzle flash, lights the muzzle and clones one bullet at the muzzle, pushed along
// the muzzle's forward axis by `launchForce` for one physics step. Each missing piece skips only
// its own step. Returns the new bullet, or nullptr when none could be made.
GameObject* fireBullet(ParticleEffect* flash, Light* light, const TemplateRef& bullet,
                       GameObject* muzzle, float launchForce);

}  // namespace sc::enemies
