/*
 * Fills a rage bar with thrown blows and, once it is full, lets the player start a rage in which
 * the same blows switch on heavy hit volumes. Both kinds of blow go through blowThrown, which
 * either feeds the bar or opens the volume. Rage schedules Calm to end it, and everyFrame drains
 * the bar in between. Changes of level go through setLevel, which keeps the value in range and the
 * slider in step.
 */
#include "hero/RageMeter.h"

#include <algorithm>

namespace sc {

namespace {

void setColliderEnabled(const Ref<GameObject>& volume, bool on) { physics::switchHitVolume(volume.get(), on); }

void setShown(const Ref<GameObject>& o, bool shown) {
    if (o) o->setActive(shown);
}

}  // namespace

void RageMeter::describe(Schema<RageMeter>& s) {
    s.field("rageSlider", &RageMeter::rageSlider);
    s.field("rageButton", &RageMeter::rageButton);
    s.field("heavyPunch", &RageMeter::heavyPunch);
    s.field("heavyKick", &RageMeter::heavyKick);
    s.field("perBlow", &RageMeter::perBlow);
    s.field("duration", &RageMeter::duration);
    s.field("raging", &RageMeter::raging);
    s.field("rage", &RageMeter::rage);
    s.method("CollisionOn", &RageMeter::CollisionOn);
    s.method("CollisionOff", &RageMeter::CollisionOff);
    s.method("CollisionOnK", &RageMeter::CollisionOnK);
    s.method("CollisionOffK", &RageMeter::CollisionOffK);
    s.method("Rage", &RageMeter::Rage);
    s.method("Calm", &RageMeter::Calm);
}

void RageMeter::firstFrame() {
    // Comes first because it clamps the starting value that the button test below reads.
    setLevel(rage);
    setShown(rageButton, rage >= kFull && !raging);
}

// While the rage lasts the bar runs down, so the player sees how long is left.
void RageMeter::everyFrame() {
    // A full bar empties in duration seconds, just as Calm falls due: with a duration of 10, a
    // frame of 0.1 seconds takes off one hundredth of kFull. The test of duration also prevents a
    // division by zero.
    if (raging && duration > 0) setLevel(rage - kFull * time::deltaTime() / duration);
    // A swing cut short never reaches its "off": its heavy volume is put away once the hero
    // has left the swing.
    auto* anim = getComponent<Animator>();
    const std::string_view now = anim ? anim->currentStateName() : std::string_view();
    if (punchOut_ && now != "Punch") CollisionOff();
    if (kickOut_ && now != states::Kick) CollisionOffK();
}

// The flag records whether the volume was really opened, so a blow that only fed the bar leaves
// nothing to put away.
void RageMeter::CollisionOn() { punchOut_ = blowThrown(heavyPunch); }
void RageMeter::CollisionOnK() { kickOut_ = blowThrown(heavyKick); }
void RageMeter::CollisionOff() {
    setColliderEnabled(heavyPunch, false);
    punchOut_ = false;
}
void RageMeter::CollisionOffK() {
    setColliderEnabled(heavyKick, false);
    kickOut_ = false;
}

bool RageMeter::blowThrown(const Ref<GameObject>& heavy) {
    if (raging) {
        setColliderEnabled(heavy, true);
        return true;
    }
    // The bar rises when a blow is thrown, whether or not it lands, and not during a rage.
    setLevel(rage + perBlow);
    if (rage >= kFull) setShown(rageButton, true);
    return false;
}

void RageMeter::Rage() {
    // A second press during a rage must not pass: it would schedule another Calm, which could end
    // a later rage early.
    if (raging || rage < kFull) return;
    raging = true;
    audio::playAt("rage", transform().position());
    setShown(rageButton, false);
    invoke("Calm", duration);
}

void RageMeter::Calm() {
    raging = false;
    setLevel(0);
    // Closes both volumes even in mid-swing, so no heavy blow outlasts the rage.
    setColliderEnabled(heavyPunch, false);
    setColliderEnabled(heavyKick, false);
}

void RageMeter::setLevel(float value) {
    // Capping at kFull means extra blows on a full bar are not saved up for the next rage.
    rage = std::clamp(value, 0.0f, kFull);
    if (rageSlider) rageSlider->setValue(rage);
}

SC_BEHAVIOUR(RageMeter);

}  // namespace sc
