/*
 * Connects a trigger volume to the pursuit code in enemies/pursuit.h. everyFrame() refreshes the
 * hero reference, and triggerStays() passes this object, the collider and an attack callback to
 * pursuitStep(). Move() makes the running step available by name.
 */
#include "enemies/DetectPlayer.h"

#include "enemies/pursuit.h"

namespace sc {

void DetectPlayer::describe(Schema<DetectPlayer>& s) {
    s.field("anim", &DetectPlayer::anim);
    s.field("nav", &DetectPlayer::nav);
    s.field("navFollow", &DetectPlayer::navFollow);
    s.field("enemy", &DetectPlayer::enemy);
    s.field("player", &DetectPlayer::player, Private);
    s.field("distance", &DetectPlayer::distance, Private);
    s.field("distancemin", &DetectPlayer::distancemin);
    s.field("enemyScript", &DetectPlayer::enemyScript);
    s.field("random", &DetectPlayer::random);
    s.field("speed", &DetectPlayer::speed);
    s.field("captain", &DetectPlayer::captain);
    s.field("cc", &DetectPlayer::cc);
    s.method("punch", &DetectPlayer::punch);
    s.method("Move", &DetectPlayer::Move);
}

void DetectPlayer::everyFrame() { player = scene::findWithTag(tags::Player); }

void DetectPlayer::triggerStays(Collider& other) {
    // The callback keeps the attack in this class, so the pursuit code need not know which
    // animator trigger stands for a punch.
    enemies::pursuitStep(*this, other, [this] { punch(); });
}

void DetectPlayer::punch() {
    if (anim) anim->setTrigger(params::Punch);
}

void DetectPlayer::Move() { enemies::runStep(*this); }

SC_BEHAVIOUR(DetectPlayer);

}  // namespace sc
