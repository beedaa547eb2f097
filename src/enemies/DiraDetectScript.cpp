/*
 * Switches the giant between walking and punching by its distance from the hero. firstFrame()
 * collects the giant's parts, everyFrame() refreshes the hero, and triggerStays() measures and
 * decides. The Run flag, NavFollow and NavAgent change together through setWalking(), so the
 * animation and the movement agree.
 */
#include "enemies/DiraDetectScript.h"

namespace sc {

void DiraDetectScript::describe(Schema<DiraDetectScript>& s) {
    s.field("anim", &DiraDetectScript::anim, Private);
    s.field("nav", &DiraDetectScript::nav, Private);
    s.field("navFollow", &DiraDetectScript::navFollow, Private);
    s.field("enemy", &DiraDetectScript::enemy);
    s.field("player", &DiraDetectScript::player, Private);
    s.field("distance", &DiraDetectScript::distance, Private);
    s.field("distancemin", &DiraDetectScript::distancemin);
    s.field("enemyScript", &DiraDetectScript::enemyScript, Private);
    s.field("random", &DiraDetectScript::random);
    s.method("punch", &DiraDetectScript::punch);
}

void DiraDetectScript::firstFrame() {
    anim = getComponentInParent<Animator>();
    nav = getComponentInParent<NavAgent>();
    navFollow = getComponentInParent<NavFollow>();
    enemyScript = getComponentInParent<DiraEnemyScript>();
}

void DiraDetectScript::everyFrame() { player = scene::findWithTag(tags::Player); }

void DiraDetectScript::triggerStays(Collider& other) {
    // Leaving a dead giant alone matters: setWalking(true) would switch on again the agent and
    // follower that its death switched off.
    if (!other.gameObject().compareTag(tags::Player) || giantDead()) return;
    // Nothing to measure without the giant's body or a hero found by tag.
    if (!enemy || !player) return;
    const Vec3 hero = player->transform().position();
    distance = sc::distance(enemy->position(), hero);
    // Walking comes on before the range test, so a giant that stopped to punch sets off again once
    // the hero is out of reach.
    setWalking(true);
    enemy->lookAt(hero);
    // With distancemin = 1, a distance of 1.0 keeps the giant walking and 0.9 stops it to punch.
    if (distance >= distancemin || giantDead()) return;
    setWalking(false);
    enemy->lookAt(hero);
    punch();
}

void DiraDetectScript::setWalking(bool on) {
    if (anim) anim->setBool(params::Run, on);
    if (navFollow) navFollow->setEnabled(on);
    if (nav) nav->setEnabled(on);
}

void DiraDetectScript::punch() {
    if (anim) anim->setTrigger(params::Punch);
}

SC_BEHAVIOUR(DiraDetectScript);

}  // namespace sc
