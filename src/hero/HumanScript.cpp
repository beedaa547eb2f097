/*
 * Turns stick input into animator values, presses into punches and kicks, enemy hits into lost
 * health, and ground contacts into landings. A press goes through swing, which starts it or leaves
 * it in queued_ for physicsStep. The CollisionOn and CollisionOff pairs open and close the hit
 * volumes, and the off calls clear striking_ so that the next swing can begin. Landing rests on
 * readytoLand, which delayed calls from the contact handlers set and clear.
 */
#include "hero/HumanScript.h"

namespace sc {

namespace {

void setColliderEnabled(const Ref<GameObject>& volume, bool on) { physics::switchHitVolume(volume.get(), on); }

void playEffect(const Ref<ParticleEffect>& p) {
    if (p) p->play();
}

}  // namespace

void HumanScript::describe(Schema<HumanScript>& s) {
    using H = HumanScript;
    s.field("h", &H::h, Private);
    s.field("v", &H::v);
    s.field("rigi", &H::rigi, Private);
    s.field("speed", &H::speed);
    s.field("jumpSpeed", &H::jumpSpeed);
    s.field("anim", &H::anim, Private);
    s.field("currentState", &H::currentState);
    s.field("enemy", &H::enemy, Private);
    s.field("enemyStates", &H::enemyStates);
    s.field("startingHealth", &H::startingHealth);
    s.field("currentHealth", &H::currentHealth);
    s.field("healthSlider", &H::healthSlider);
    s.field("rageSlider", &H::rageSlider);
    s.field("DamageImage", &H::DamageImage);
    s.field("flashSpeed", &H::flashSpeed);
    s.field("flashColor", &H::flashColor);
    s.field("damage", &H::damage);
    s.field("amount", &H::amount);
    s.field("random", &H::random);
    s.field("youLose", &H::youLose);
    s.field("Controls", &H::Controls);
    s.field("grounded", &H::grounded);
    s.field("readytoLand", &H::readytoLand);
    s.field("par1", &H::par1);
    s.field("par2", &H::par2);
    s.field("par3", &H::par3);
    s.field("punch", &H::punch);
    s.field("kick", &H::kick);

    s.method("Punch", &H::Punch);
    s.method("Kick", &H::Kick);
    s.method("Jump", &H::Jump);
    s.method("Force", &H::Force);
    s.method("landReady", &H::landReady);
    s.method("landReadyN", &H::landReadyN);
    s.method("CollisionOn", &H::CollisionOn);
    s.method("CollisionOff", &H::CollisionOff);
    s.method("CollisionOnK", &H::CollisionOnK);
    s.method("CollisionOffK", &H::CollisionOffK);
}

void HumanScript::created() { currentHealth = startingHealth; }

void HumanScript::firstFrame() {
    rigi = getComponent<RigidBody>();
    anim = getComponent<Animator>();
}

// The stick only chooses the walk and run blend; the animation states move the body.
void HumanScript::physicsStep() {
    h = input::axis(inputs::Horizontal);
    v = input::axis(inputs::Vertical);
    if (!anim) return;
    anim->setFloat(params::Speed, v);
    anim->setFloat(params::SpeedN, v);
    // A swing cut short (a blow taken, a fall) never reaches its "off": its volumes are put
    // away here, and the press waiting for it goes ahead.
    if (!inSwing()) {
        // Still set here, striking_ means the swing ended without its off call; the test keeps
        // idle steps from switching the volumes off again.
        if (striking_) {
            setColliderEnabled(punch, false);
            setColliderEnabled(kick, false);
        }
        striking_ = false;
    }
    if (!queued_.empty() && !striking_) {
        const std::string_view next = queued_;
        queued_ = {};
        startSwing(next);
    }
}

void HumanScript::triggerEntered(Collider& other) {
    const GameObject& o = other.gameObject();
    if (!o.compareTag(tags::EPunch) && !o.compareTag(tags::EKick)) return;
    if (anim) anim->play(states::Hitimpact);
    // Exactly zero counts as death: with amount 20, a last 20 becomes 0 and the steps after the
    // return run.
    currentHealth -= amount;
    if (healthSlider) healthSlider->setValue(static_cast<float>(currentHealth));
    // Death is not remembered: every later blow at or below zero repeats these steps.
    if (currentHealth > 0) return;
    if (anim) anim->setBool(params::Death, true);
    if (Controls) Controls->setActive(false);
    if (youLose) youLose->setActive(true);
    app::levelEnded(false);
}

bool HumanScript::onGround(const Contact& c) { return c.other && c.other->layer() == layers::kGroundNumber; }

// Each step on the ground pushes the end of the landing window 0.5 s further out; until the
// first of those calls lands, every step replays the landing effect.
void HumanScript::contactStays(const Contact& c) {
    if (!onGround(c)) return;
    grounded = true;
    invoke(calls::landReadyN, 0.5f);
    if (!readytoLand) return;
    // Must come before the flag is cleared: the sound plays on the first landing step, while the
    // particles repeat as long as readytoLand holds.
    if (anim && anim->getBool(params::Jump)) audio::playAt("land", transform().position());
    if (anim) anim->setBool(params::Jump, false);
    playEffect(par1);
    playEffect(par2);
    playEffect(par3);
}

void HumanScript::contactEnds(const Contact& c) {
    if (!onGround(c)) return;
    grounded = false;
    // The delay matches contactStays, so landReadyN calls left from the last ground steps come due
    // before this one. After a 0.2 s hop the flag is still false at touchdown; it turns true at
    // 0.5 s, and the landing plays until the touchdown's own landReadyN at 0.7 s.
    invoke(calls::landReady, 0.5f);
}

void HumanScript::Punch() { swing(states::Attack); }

void HumanScript::Kick() { swing(states::Kick); }

// The queue holds one press, the latest: Punch and then Kick during a running swing leaves Kick.
// Both tests are needed, since a swing cut short leaves striking_ set until the next physicsStep.
void HumanScript::swing(std::string_view state) {
    if (!anim) return;
    if (striking_ && inSwing()) {
        queued_ = state;
        return;
    }
    startSwing(state);
}

// Raises striking_ here, not in CollisionOn, so a press before the hit volume opens already has to
// wait.
void HumanScript::startSwing(std::string_view state) {
    if (!anim) return;
    anim->play(state);
    striking_ = true;
}

bool HumanScript::inSwing() const {
    if (!anim) return false;
    const std::string_view now = anim->currentStateName();
    return now == states::Attack || now == states::Kick;
}

// Moves nothing itself: the upward push is Force, a separate call, and contactStays clears the
// flag on landing.
void HumanScript::Jump() {
    audio::playAt("jump", transform().position());
    if (anim) anim->setBool(params::Jump, true);
}

void HumanScript::Force() {
    if (rigi) rigi->addForce(Vec3::up() * jumpSpeed);
    grounded = false;
}

void HumanScript::landReady() { readytoLand = true; }
void HumanScript::landReadyN() { readytoLand = false; }
void HumanScript::CollisionOn() {
    audio::playAt("swing", transform().position());
    setColliderEnabled(punch, true);
}
// Clearing striking_ lets a queued press start in the next physicsStep, even if the attack state
// is still playing.
void HumanScript::CollisionOff() {
    setColliderEnabled(punch, false);
    striking_ = false;
}
void HumanScript::CollisionOnK() {
    audio::playAt("swing_kick", transform().position());
    setColliderEnabled(kick, true);
}
void HumanScript::CollisionOffK() {
    setColliderEnabled(kick, false);
    striking_ = false;
}

SC_BEHAVIOUR(HumanScript);

}  // namespace sc
