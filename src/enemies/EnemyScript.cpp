/*
 * Takes damage from contacts and trigger volumes, plays out one of several deaths, and works the
 * punch volume and the gun. Light blows go to fall(), heavy ones through enemyDie(), Spinners to
 * spinnerStrike(), and magic arrives by name at MagicDeath(). Each path sets `death` and uses the
 * same helpers for the knock-back, the minimap marker and Surrender. All but MagicDeath() also
 * book disable(), which brings back the main camera and normal speed. In these death steps a null
 * reference skips its own step and nothing else.
 */
#include "enemies/EnemyScript.h"

#include "audio/AudioManager.h"
#include "enemies/gunfire.h"
#include "hero/HumanScript.h"
#include "hero/PlayerScript.h"

namespace sc {

namespace {
// Seconds of game time from a death to the return to the main camera.
constexpr float kDisableDelay = 2.0f;
// The close-up of a Spinner kill runs this much slower than the game.
constexpr float kSpinnerDeathTimeScale = 0.4f;
constexpr float kFlashSeconds = 0.5f;
constexpr float kFinalFlashSeconds = 0.2f;

// Sound requests go through the scene's shared manager; without one the enemy is silent.
void deathSound() {
    // The manager is looked up at each request and not held, so one that appears later in the
    // scene is still used.
    if (auto* a = AudioManager::_Instance.get()) a->EnemyDeath();
}
void heavyPunchSound() {
    if (auto* a = AudioManager::_Instance.get()) a->OnEnemyPunchSound();
}
void shotSound() {
    if (auto* a = AudioManager::_Instance.get()) a->OnShootingSound();
}
}  // namespace

void EnemyScript::describe(Schema<EnemyScript>& s) {
    s.field("rigi", &EnemyScript::rigi);
    s.field("anim", &EnemyScript::anim);
    s.field("target", &EnemyScript::target);
    s.field("forceImpact", &EnemyScript::forceImpact);
    s.field("child", &EnemyScript::child);
    s.field("heroStates", &EnemyScript::heroStates);
    s.field("humanStates", &EnemyScript::humanStates);
    s.field("diraAnim", &EnemyScript::diraAnim, Private);
    s.field("player", &EnemyScript::player);
    s.field("character", &EnemyScript::character);
    s.field("humanAnim", &EnemyScript::humanAnim, Private);
    s.field("human", &EnemyScript::human);
    s.field("humanCharacter", &EnemyScript::humanCharacter);
    s.field("Punch", &EnemyScript::Punch);
    s.field("kick", &EnemyScript::kick);
    s.field("death", &EnemyScript::death);
    s.field("walk", &EnemyScript::walk);
    s.field("Surrender", &EnemyScript::Surrender);
    s.field("distance", &EnemyScript::distance);
    s.field("enemySpeed", &EnemyScript::enemySpeed);
    s.field("distancemin", &EnemyScript::distancemin);
    s.field("random", &EnemyScript::random);
    s.field("die", &EnemyScript::die, Private);
    s.field("EnemyHealth", &EnemyScript::EnemyHealth);
    s.field("startingHealth", &EnemyScript::startingHealth, Private);
    s.field("playerHit", &EnemyScript::playerHit);
    s.field("Camerax", &EnemyScript::Camerax);
    s.field("MainCam", &EnemyScript::MainCam);
    s.field("playerCam", &EnemyScript::playerCam);
    s.field("damagePerShot", &EnemyScript::damagePerShot);
    s.field("timer", &EnemyScript::timer, Private);
    // shootRay and shootHit (private, read by nothing) have no scene form.
    s.field("shootableMask", &EnemyScript::shootableMask, Private);
    s.field("gunLine", &EnemyScript::gunLine);
    s.field("effectsDisplayTime", &EnemyScript::effectsDisplayTime, Private);
    s.field("gunLight", &EnemyScript::gunLight);
    s.field("gunParticles", &EnemyScript::gunParticles);
    s.field("gunAudio", &EnemyScript::gunAudio, Private);
    s.field("range", &EnemyScript::range);
    s.field("shootingPoint", &EnemyScript::shootingPoint);
    s.field("bullet", &EnemyScript::bullet);
    s.field("bulletShooter", &EnemyScript::bulletShooter);
    s.field("shootSpeed", &EnemyScript::shootSpeed);
    s.field("Cube", &EnemyScript::Cube);

    s.method("MagicDeath", &EnemyScript::MagicDeath);
    s.method("disable", &EnemyScript::disable);
    s.method("EnemyAttack", &EnemyScript::EnemyAttack);
    s.method("EnemyAttackOff", &EnemyScript::EnemyAttackOff);
    s.method("Shoot", &EnemyScript::Shoot);
    s.method("FinalShoot", &EnemyScript::FinalShoot);
    s.method("DisableEffects", &EnemyScript::DisableEffects);
}

// The class default for EnemyHealth is 0, which enemyDie() would take as no health left at the
// first heavy blow.
void EnemyScript::created() { EnemyHealth = startingHealth; }

void EnemyScript::firstFrame() {
    // The enemy's own parts win over whatever the scene pointed at.
    anim = getComponent<Animator>();
    rigi = getComponent<RigidBody>();
}

// ---- being struck

void EnemyScript::contactBegins(const Contact& c) {
    // The `death` test keeps a Spinner that touches a fallen enemy from starting the close-up and
    // the slow motion again.
    if (!c.other || !c.other->compareTag(tags::Spinner) || death) return;
    spinnerStrike();
}

void EnemyScript::triggerEntered(Collider& other) {
    const GameObject& volume = other.gameObject();
    // Light blows fell the enemy at once, also a dead one again; heavy blows wear it down.
    if (volume.compareTag(tags::Punch)) {
        // A punch lifts as well as drives forward, while a kick only drives forward. With
        // forceImpact = 100 and a level hero, the two forces add up to about 141, pointing 45
        // degrees upwards.
        push(Vec3::up() * forceImpact);
        pushAlongHero();
        fall();
    }
    if (volume.compareTag(tags::Kick)) {
        pushAlongHero();
        fall();
    }
    if (volume.compareTag(tags::HPunch) && !death) {
        // The reaction is started before the damage is counted, so a fatal heavy blow begins with
        // GotHit and then gets the Death flag.
        if (anim) anim->play(states::GotHit);
        enemyDie(playerHit);
        heavyPunchSound();
    }
    if (volume.compareTag(tags::HKick) && !death) {
        if (anim) anim->play(states::GotHit);
        enemyDie(playerHit);
    }
}

void EnemyScript::enemyDie(float amount) {
    EnemyHealth -= amount;
    // With 200 health and playerHit = 10, the 20th heavy blow reaches 0 and passes this test. Once
    // `death` is set, further calls still lower the health but cannot repeat the sound, the push
    // or the delayed call.
    if (EnemyHealth > 0 || death) return;
    // This push follows `target`, unlike the other deaths, which take their direction from
    // `character`.
    if (target) push(target->forward() * forceImpact);
    if (anim) anim->setBool(params::Death, true);
    deathSound();
    death = true;
    removeMarker();
    switchOffSurrender();
    invoke(calls::disable, kDisableDelay);
}

void EnemyScript::spinnerStrike() {
    push(Vec3::up() * forceImpact);
    pushAlongHero();
    if (anim) anim->setBool(params::Death, true);
    switchOffSurrender();
    deathSound();
    removeMarker();
    // The hero's Spinner close-up gives way to this enemy's own death camera.
    playerCam = scene::findByName(names::CameraX);
    // If no such camera is found, the close-up still goes ahead with this enemy's own camera.
    if (playerCam) {
        if (auto* cam = playerCam->getComponent<Camera>()) cam->setEnabled(false);
        playerCam->setActive(false);
    }
    if (Camerax) Camerax->setActive(true);
    // The delay before disable() counts game time, so at a scale of 0.4 its 2 seconds last 2 / 0.4
    // = 5 real seconds.
    time::setScale(kSpinnerDeathTimeScale);
    if (Cube) Cube->setActive(false);
    invoke(calls::disable, kDisableDelay);
    // The flag stops later contacts at the guard in contactBegins(), and it also shuts out heavy
    // blows and magic.
    death = true;
}

// Being callable by name, this can be asked for more than once, so it guards itself. It changes
// neither the cameras nor the time scale, and therefore books no disable() to restore them.
void EnemyScript::MagicDeath() {
    if (death) return;
    push(Vec3::up() * forceImpact);
    pushAlongHero();
    if (anim) anim->setBool(params::Death, true);
    switchOffSurrender();
    deathSound();
    removeMarker();
    death = true;
    app::log("eFFECT");
}

// This is the shared end of both light blows. It ignores the remaining health, so a single punch
// or kick is enough even at 200. The callers apply their push first, since the force differs
// between them.
void EnemyScript::fall() {
    if (anim) anim->setBool(params::Death, true);
    death = true;
    removeMarker();
    switchOffSurrender();
    invoke(calls::disable, kDisableDelay);
}

// Despite its name, this leaves the enemy active and only ends the close-up. Deaths without a
// close-up book it too; for them it makes sure that the main camera is on and the speed is 1.
void EnemyScript::disable() {
    if (Camerax) Camerax->setActive(false);
    if (MainCam) MainCam->setActive(true);
    time::setScale(1);
}

void EnemyScript::push(Vec3 force) {
    if (rigi) rigi->addForce(force);
}

// Uses the way the hero faces, not the line between hero and enemy, so the enemy flies where the
// hero is looking.
void EnemyScript::pushAlongHero() {
    // Without a hero to take the direction from there is no forward push.
    if (character) push(character->transform().forward() * forceImpact);
}

void EnemyScript::removeMarker() {
    if (auto* marker = getComponent<MinimapMarker>()) marker->remove(die);
}

void EnemyScript::switchOffSurrender() {
    if (Surrender) Surrender->setActive(false);
}

// ---- attacking

void EnemyScript::EnemyAttack() { enemies::switchHitVolume(Punch, true); }
// The punch volume stays on until this call, so an attack animation has to reach both events.
void EnemyScript::EnemyAttackOff() { enemies::switchHitVolume(Punch, false); }

void EnemyScript::Shoot() {
    enemies::fireBullet(gunParticles.get(), gunLight.get(), bullet, bulletShooter.get(), shootSpeed);
    shotSound();
    // Only the light needs this delayed call; DisableEffects() leaves the particles and the bullet
    // alone.
    invoke(calls::DisableEffects, kFlashSeconds);
}

void EnemyScript::FinalShoot() {
    Shoot();
    // Asks for the light to go out at 0.2 s, sooner than the 0.5 s that Shoot() has just booked,
    // which makes the last flash shorter.
    invoke(calls::DisableEffects, kFinalFlashSeconds);
}

void EnemyScript::DisableEffects() {
    if (gunLight) gunLight->setEnabled(false);
}

SC_BEHAVIOUR(EnemyScript);

}  // namespace sc
