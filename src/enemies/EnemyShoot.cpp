/*
 * Each physics step with the hero in the volume goes from triggerStays to pursuitStep, which
 * stores the distance, calls back into Move and, once near enough, runs the lambda passed here.
 * Until everyFrame has found the hero by tag, that step returns before measuring.
 */
#include "enemies/EnemyShoot.h"

#include "enemies/pursuit.h"

namespace sc {

void EnemyShoot::describe(Schema<EnemyShoot>& s) {
    s.field("anim", &EnemyShoot::anim);
    s.field("nav", &EnemyShoot::nav);
    s.field("navFollow", &EnemyShoot::navFollow);
    s.field("enemy", &EnemyShoot::enemy);
    s.field("player", &EnemyShoot::player, Private);
    s.field("distance", &EnemyShoot::distance, Private);
    s.field("distancemin", &EnemyShoot::distancemin);
    s.field("enemyScript", &EnemyShoot::enemyScript);
    s.field("random", &EnemyShoot::random);
    s.field("gunShoot", &EnemyShoot::gunShoot);
    s.field("playerCam", &EnemyShoot::playerCam);
    s.field("mainCam", &EnemyShoot::mainCam);
    s.field("speed", &EnemyShoot::speed);
    s.field("captain", &EnemyShoot::captain);
    s.field("cc", &EnemyShoot::cc);
    s.method("punch", &EnemyShoot::punch);
    s.method("Move", &EnemyShoot::Move);
}

void EnemyShoot::firstFrame() {
    nav = getComponentInParent<NavAgent>();
    navFollow = getComponentInParent<NavFollow>();
}

void EnemyShoot::everyFrame() { player = scene::findWithTag(tags::Player); }

void EnemyShoot::triggerStays(Collider& other) {
    enemies::pursuitStep(*this, other, [this] {
        // Stays set until runStep clears it, with the hero beyond distancemin and the controller
        // grounded; at exactly distancemin neither happens.
        if (anim) anim->setBool(params::Shoot, true);
    });
}

void EnemyShoot::punch() {
    if (anim) anim->setTrigger(params::Punch);
}

// Reads the distance pursuitStep has just stored, so the measurement must come first.
void EnemyShoot::Move() { enemies::runStep(*this); }

SC_BEHAVIOUR(EnemyShoot);

}  // namespace sc
