/*
 * Casts one ray per shot and shows it with the object's own line and light. The created handler
 * has to run before the first shot, because it builds the mask and finds both components. Shoot
 * leaves line and light on until DisableEffects runs, which FinalShoot schedules itself.
 */
#include "enemies/GunShoot.h"

#include "hero/PlayerScript.h"

namespace sc {

namespace {
constexpr float kFinalFlashSeconds = 0.2f;
}

void GunShoot::describe(Schema<GunShoot>& s) {
    s.field("damagePerShot", &GunShoot::damagePerShot);
    s.field("timer", &GunShoot::timer, Private);
    // shootRay and shootHit (private) have no scene form.
    s.field("shootableMask", &GunShoot::shootableMask, Private);
    s.field("gunLine", &GunShoot::gunLine);
    s.field("effectsDisplayTime", &GunShoot::effectsDisplayTime, Private);
    s.field("gunLight", &GunShoot::gunLight, Private);
    s.field("gunParticles", &GunShoot::gunParticles, Private);
    s.field("gunAudio", &GunShoot::gunAudio, Private);
    s.field("distance", &GunShoot::distance, Private);
    s.field("range", &GunShoot::range);
    s.method("Shoot", &GunShoot::Shoot);
    s.method("FinalShoot", &GunShoot::FinalShoot);
    s.method("DisableEffects", &GunShoot::DisableEffects);
}

void GunShoot::created() {
    // Held as a signed int; Shoot casts it back to the unsigned LayerMask with the same bits.
    shootableMask = static_cast<int>(physics::layerMask({layers::Hero}));
    gunLine = getComponent<LineRenderer>();
    gunLight = getComponent<Light>();
}

void GunShoot::Shoot() {
    timer = 0;
    if (gunLight) gunLight->setEnabled(true);
    if (gunLine) gunLine->setEnabled(true);
    const Vec3 muzzle = transform().position();
    if (gunLine) gunLine->setPosition(0, muzzle);
    shootRay = {muzzle, transform().forward()};
    const auto mask = static_cast<LayerMask>(shootableMask);
    auto hit = physics::raycast(shootRay.origin, shootRay.direction, range, mask);
    // A miss stores an empty RaycastHit, so an earlier hit does not linger.
    shootHit = hit.value_or(RaycastHit{});
    if (hit) {
        // Asks the struck object itself, so a collider on an object without PlayerScript ends the
        // line but costs no health.
        auto* hero = hit->object ? hit->object->getComponent<PlayerScript>() : nullptr;
        if (hero) hero->takeDamage(damagePerShot, hit->point);
        if (gunLine) gunLine->setPosition(1, hit->point);
    } else if (gunLine) {
        gunLine->setPosition(1, shootRay.origin + shootRay.direction * range);
    }
}

void GunShoot::FinalShoot() {
    Shoot();
    // The call goes by name, so DisableEffects must stay registered in describe. Requests are not
    // merged: with shots at 0 s and 0.1 s, the first request darkens the second shot at 0.2 s,
    // after only 0.1 s.
    invoke(calls::DisableEffects, kFinalFlashSeconds);
}

void GunShoot::DisableEffects() {
    if (gunLight) gunLight->setEnabled(false);
    if (gunLine) gunLine->setEnabled(false);
}

SC_BEHAVIOUR(GunShoot);

}  // namespace sc
