/*
 * Firing shows the flash and light before it checks for a bullet, so a shot that yields none still
 * lights the muzzle.
 */
#include "enemies/gunfire.h"

namespace sc::enemies {

void switchHitVolume(const Ref<GameObject>& volume, bool on) { physics::switchHitVolume(volume.get(), on); }

GameObject* fireBullet(ParticleEffect* flash, Light* light, const TemplateRef& bullet,
                       GameObject* muzzle, float launchForce) {
    if (flash) {
        flash->stop();
        flash->play();
    }
    if (light) light->setEnabled(true);
    if (!bullet || !muzzle) return nullptr;
    const Transform& at = muzzle->transform();
    GameObject* shot = scene::clone(bullet, at.position(), at.rotation());
    if (!shot) return nullptr;
    // Launch speed is force / mass * step: 1000 on mass 1 over 0.02 s gives 20 units per second.
    if (auto* body = shot->getComponent<RigidBody>()) body->addForce(at.forward() * launchForce);
    return shot;
}

}  // namespace sc::enemies
