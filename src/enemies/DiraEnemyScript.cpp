/*
 * Wears the giant's health down through trigger volumes tagged as blows, and runs the death steps
 * when none is left. triggerEntered() sorts the tags, takeBlow() plays the reaction and passes
 * playerHit on, and enemyDie() subtracts and decides. The `death` flag set there is also read by
 * DiraDetectScript, which then ends its pursuit.
 */
#include "enemies/DiraEnemyScript.h"

#include "enemies/NavFollow.h"
#include "enemies/gunfire.h"
#include "hero/HumanScript.h"
#include "hero/PlayerScript.h"

namespace sc {

void DiraEnemyScript::describe(Schema<DiraEnemyScript>& s) {
    s.field("rigi", &DiraEnemyScript::rigi, Private);
    s.field("anim", &DiraEnemyScript::anim, Private);
    s.field("target", &DiraEnemyScript::target);
    s.field("forceImpact", &DiraEnemyScript::forceImpact);
    s.field("currentState", &DiraEnemyScript::currentState);
    s.field("child", &DiraEnemyScript::child);
    s.field("heroStates", &DiraEnemyScript::heroStates);
    s.field("humanStates", &DiraEnemyScript::humanStates);
    s.field("diraAnim", &DiraEnemyScript::diraAnim, Private);
    s.field("player", &DiraEnemyScript::player);
    s.field("character", &DiraEnemyScript::character);
    s.field("humanAnim", &DiraEnemyScript::humanAnim, Private);
    s.field("human", &DiraEnemyScript::human);
    s.field("humanCharacter", &DiraEnemyScript::humanCharacter);
    s.field("Punch", &DiraEnemyScript::Punch);
    s.field("kick", &DiraEnemyScript::kick);
    s.field("death", &DiraEnemyScript::death);
    s.field("walk", &DiraEnemyScript::walk);
    s.field("Surrender", &DiraEnemyScript::Surrender);
    s.field("distance", &DiraEnemyScript::distance);
    s.field("enemySpeed", &DiraEnemyScript::enemySpeed);
    s.field("distancemin", &DiraEnemyScript::distancemin);
    s.field("random", &DiraEnemyScript::random);
    s.field("die", &DiraEnemyScript::die, Private);
    s.field("EnemyHealth", &DiraEnemyScript::EnemyHealth);
    s.field("startingHealth", &DiraEnemyScript::startingHealth, Private);
    s.field("playerHit", &DiraEnemyScript::playerHit);
    s.method("EnemyAttack", &DiraEnemyScript::EnemyAttack);
    s.method("EnemyAttackOff", &DiraEnemyScript::EnemyAttackOff);
    s.method("disable", &DiraEnemyScript::disable);
}

// EnemyHealth starts at 0 in the class, so without this fill the very first blow would be fatal.
void DiraEnemyScript::created() { EnemyHealth = startingHealth; }

void DiraEnemyScript::firstFrame() {
    anim = getComponent<Animator>();
    rigi = getComponent<RigidBody>();
}

void DiraEnemyScript::triggerEntered(Collider& other) {
    const GameObject& volume = other.gameObject();
    // Light blows keep hurting the giant after its death; heavy ones only while it lives.
    if (volume.compareTag(tags::Punch)) takeBlow();
    if (volume.compareTag(tags::Kick)) takeBlow();
    if (volume.compareTag(tags::HPunch) && !death) takeBlow();
    if (volume.compareTag(tags::HKick) && !death) takeBlow();
}

void DiraEnemyScript::takeBlow() {
    // The reaction starts before the health is counted, so a fatal blow also plays GotHit first
    // and sets the Death flag afterwards.
    if (anim) anim->play(states::GotHit);
    enemyDie(playerHit);
}

void DiraEnemyScript::enemyDie(float amount) {
    EnemyHealth -= amount;
    // With 200 health and blows of 10, the 19th blow leaves 10 and returns here; the 20th reaches
    // exactly 0 and goes on to the death.
    if (EnemyHealth > 0) return;
    // Navigation stops here, and it stays off because the detection volume checks `death` before
    // it touches these two parts. Either component may be absent without holding up the rest of
    // the death.
    if (auto* agent = getComponent<NavAgent>()) agent->setEnabled(false);
    if (auto* follow = getComponent<NavFollow>()) follow->setEnabled(false);
    // The knock-back needs both a body and a direction; if one is missing, the giant still dies,
    // only without the push.
    if (rigi && target) rigi->addForce(target->forward() * forceImpact);
    if (anim) anim->setBool(params::Death, true);
    death = true;
    if (auto* marker = getComponent<MinimapMarker>()) marker->remove(die);
    if (Surrender) Surrender->setActive(false);
}

void DiraEnemyScript::EnemyAttack() { enemies::switchHitVolume(Punch, true); }
void DiraEnemyScript::EnemyAttackOff() { enemies::switchHitVolume(Punch, false); }
void DiraEnemyScript::disable() { gameObject().setActive(false); }

SC_BEHAVIOUR(DiraEnemyScript);

}  // namespace sc
