// The pursuit that a brawler's and a gunman's detection volumes share: while the hero stays in
// the volume the enemy runs at its captain, faces the hero, and attacks once close enough.
//
// Works on any detection behaviour with the fields `anim`, `enemy`, `player`, `distance`,
// `distancemin`, `enemyScript`, `speed`, `captain` and `cc`.
#pragma once

#include "enemies/EnemyScript.h"
#include "frame/frame.h"

namespace sc::enemies {

template <class D> bool enemyDead(const D& d) { return d.enemyScript && d.enemyScript->death; }

// The run: straight at the captain at `speed` units per second of game time, only while the
// hero is farther than the attack distance and the controller stands on the ground.
template <class D> void runStep(D& d) {
    if (d.distance <= d.distancemin) return;
    if (!d.cc || !d.cc->isGrounded()) return;
    if (d.anim) d.anim->setBool(params::Shoot, false);
    if (!d.enemy || !d.captain) return;
    // The pursuit runs in the physics step, so one step's worth of game time.
    const float step = d.speed * time::fixedStep();
    d.enemy->setPosition(moveTowards(d.enemy->position(), d.captain->transform().position(), step));
}

// One physics step with `other` inside the volume. `attack` is the enemy's blow or shot.
template <class D, class Attack> void pursuitStep(D& d, Collider& other, Attack attack) {
    if (!other.gameObject().compareTag(tags::Player) || enemyDead(d)) return;
    // Nothing to measure without the enemy's body or a hero found by tag.
    if (!d.enemy || !d.player) return;
    const Vec3 hero = d.player->transform().position();
    d.distance = sc::distance(d.enemy->position(), hero);
    if (d.anim) d.anim->setBool(params::Run, true);
    d.Move();
    d.enemy->lookAt(hero);
    if (d.distance >= d.distancemin || enemyDead(d)) return;
    if (d.anim) d.anim->setBool(params::Run, false);
    d.enemy->lookAt(hero);
    attack();
}

}  // namespace sc::enemies
