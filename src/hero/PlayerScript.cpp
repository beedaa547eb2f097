#include "hero/PlayerScript.h"

#include <charconv>

// The sound manager is built alongside the hero; until it is in the tree the hero is silent.
#if __has_include("audio/AudioManager.h")
#include "audio/AudioManager.h"
#define SC_HERO_HAS_AUDIO 1
#endif

namespace sc {

namespace {

// The stock shows as the shortest decimal text that reads back as the same number: 15 as "15",
// 14.5 as "14.5".
std::string numberText(float value) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc{} ? std::string(buf, end) : std::string();
}

void setShown(const Ref<GameObject>& o, bool shown) {
    if (o) o->setActive(shown);
}

void setColliderEnabled(const Ref<GameObject>& volume, bool on) {
    if (!volume) return;
    if (auto* c = volume->getComponent<Collider>()) c->setEnabled(on);
}

void playEffect(const Ref<ParticleEffect>& p) {
    if (p) p->play();
}

void playerPunchSound() {
#ifdef SC_HERO_HAS_AUDIO
    if (auto* am = AudioManager::_Instance.get()) am->OnPlayerPunchSound();
#endif
}

void levelFailSound() {
#ifdef SC_HERO_HAS_AUDIO
    if (auto* am = AudioManager::_Instance.get()) am->levelFailSound();
#endif
}

}  // namespace

void PlayerScript::describe(Schema<PlayerScript>& s) {
    using P = PlayerScript;
    s.field("groundBreak", &P::groundBreak);
    s.field("h", &P::h, Private);
    s.field("v", &P::v);
    s.field("rigi", &P::rigi, Private);
    s.field("speed", &P::speed);
    s.field("jumpSpeed", &P::jumpSpeed);
    s.field("anim", &P::anim, Private);
    s.field("currentState", &P::currentState);
    s.field("enemy", &P::enemy, Private);
    s.field("enemyStates", &P::enemyStates);
    s.field("startingHealth", &P::startingHealth);
    s.field("currentHealth", &P::currentHealth);
    s.field("healthSlider", &P::healthSlider);
    s.field("rageSlider", &P::rageSlider);
    s.field("DamageImage", &P::DamageImage);
    s.field("flashSpeed", &P::flashSpeed);
    s.field("flashColor", &P::flashColor);
    s.field("damage", &P::damage);
    s.field("amount", &P::amount);
    s.field("random", &P::random);
    s.field("youLose", &P::youLose);
    s.field("Controls", &P::Controls);
    s.field("grounded", &P::grounded);
    s.field("readytoLand", &P::readytoLand);
    s.field("par1", &P::par1);
    s.field("par2", &P::par2);
    s.field("par3", &P::par3);
    s.field("punch", &P::punch);
    s.field("kick", &P::kick);
    s.field("punchButton", &P::punchButton);
    s.field("kickButton", &P::kickButton);
    s.field("timer", &P::timer);
    s.field("idleTime", &P::idleTime);
    s.field("cc", &P::cc);
    s.field("flying", &P::flying);
    s.field("flyingButton", &P::flyingButton);
    s.field("spinner", &P::spinner);
    s.field("spinner2", &P::spinner2);
    s.field("spinner3", &P::spinner3);
    s.field("spinnerShooter", &P::spinnerShooter);
    s.field("spinnerShooter2", &P::spinnerShooter2);
    s.field("spinnerShooter3", &P::spinnerShooter3);
    s.field("shootSpeed", &P::shootSpeed);
    s.field("rayheight", &P::rayheight);
    s.field("rayCaster", &P::rayCaster);
    s.field("playerCam", &P::playerCam);
    s.field("mainCam", &P::mainCam);
    s.field("LockedOn", &P::LockedOn);
    s.field("spinnerNumber", &P::spinnerNumber);
    s.field("spinnerText", &P::spinnerText);
    s.field("Effect1", &P::Effect1);
    s.field("Effect2", &P::Effect2);
    s.field("Effect3", &P::Effect3);
    s.field("Effect4", &P::Effect4);
    s.field("Effect5", &P::Effect5);
    s.field("Effect6", &P::Effect6);
    s.field("Effect7", &P::Effect7);
    s.field("Effect8", &P::Effect8);
    s.field("Effect9", &P::Effect9);
    s.field("Effect10", &P::Effect10);
    s.field("Effect11", &P::Effect11);
    s.field("Effect12", &P::Effect12);
    s.field("Effect13", &P::Effect13);
    s.field("Effect14", &P::Effect14);
    s.field("Effect15", &P::Effect15);
    s.field("EffectBtn1", &P::EffectBtn1);
    s.field("EffectBtn2", &P::EffectBtn2);
    s.field("EffectBtn3", &P::EffectBtn3);
    s.field("EffectBtn4", &P::EffectBtn4);
    s.field("EffectPanel", &P::EffectPanel);

    s.method("Jump", &P::Jump);
    s.method("ground", &P::ground);
    s.method("waitG", &P::waitG);
    s.method("downForce", &P::downForce);
    s.method("particlePlay", &P::particlePlay);
    s.method("particlePlay2", &P::particlePlay2);
    s.method("Punch", &P::Punch);
    s.method("Kick", &P::Kick);
    s.method("CollisionOn", &P::CollisionOn);
    s.method("CollisionOff", &P::CollisionOff);
    s.method("CollisionOnK", &P::CollisionOnK);
    s.method("CollisionOffK", &P::CollisionOffK);
}

// ------------------------------------------------------------------------------ lifecycle

void PlayerScript::created() {
    currentHealth = startingHealth;
    refreshSpinnerLabel();
}

void PlayerScript::firstFrame() {
    // The hero's own parts win over whatever the scene pointed at.
    cc = getComponent<CharacterController>();
    anim = getComponent<Animator>();
}

void PlayerScript::everyFrame() {
    refreshSpinnerLabel();
    idleDance();
    // Held, not just pressed: every frame the key is down throws another punch.
    if (input::keyHeld(inputs::KeyX)) {
        app::log("Punch");
        if (anim) anim->setTrigger(params::Punch);
    }
}

void PlayerScript::afterFrame() { joystickToAnimation(); }

void PlayerScript::idleDance() {
    if (currentState == DiraAnimationStates::Idle) {
        timer += idleTime * time::deltaTime();
        if (timer > 7) setAnimBool(params::Dance, true);
        // Only a push forward or to the right wakes the hero; the other way the dance goes on.
        if (h > 0 || v > 0) {
            timer = 0;
            setAnimBool(params::Dance, false);
        }
    }
    switch (currentState) {
    case DiraAnimationStates::Punch:
    case DiraAnimationStates::Kick:
    case DiraAnimationStates::Jump:
    case DiraAnimationStates::Gothit:
        timer = 0;
        setAnimBool(params::Dance, false);
        break;
    default:
        break;
    }
}

void PlayerScript::joystickToAnimation() {
    h = input::axis(inputs::Horizontal);
    v = input::axis(inputs::Vertical);
    // Without a controller there is no ground to judge by; the rules wait for one.
    if (!cc) return;
    // Grounded is read afresh for every rule, as each may see the controller anew.
    auto isGrounded = [this] { return cc && cc->isGrounded(); };
    if (isGrounded() && v != 0) {
        setAnimBool(params::Run, true);
        setAnimBool(params::TurnRight, false);
        setAnimBool(params::TurnLeft, false);
    }
    if (isGrounded() && v == 0 && h == 0) {
        setAnimBool(params::Run, false);
        setAnimBool(params::TurnRight, false);
        setAnimBool(params::TurnLeft, false);
    }
    // A turn the other way without passing through 0 leaves both turn flags on.
    if (isGrounded() && v == 0 && h > 0) setAnimBool(params::TurnRight, true);
    if (isGrounded() && v == 0 && h < 0) setAnimBool(params::TurnLeft, true);
    // Flight owns "Jump" and the take-off button while it lasts.
    if (!isGrounded() && !flying) {
        setAnimBool(params::Jump, true);
        setShown(flyingButton, true);
    }
    if (isGrounded() && !flying) {
        setAnimBool(params::Jump, false);
        setShown(flyingButton, false);
    }
}

// ------------------------------------------------------------------------------ named methods

void PlayerScript::Jump() {
    setAnimBool(params::Jump, true);
    setShown(punchButton, false);
    setShown(kickButton, false);
}

void PlayerScript::ground() {
    if (!groundBreak) return;
    GameObject* copy = scene::clone(*groundBreak, transform().position(), Quat::identity());
    if (copy) scene::destroy(copy, 5);
}

void PlayerScript::waitG() { setShown(groundBreak, false); }

void PlayerScript::downForce() {
    if (rigi) rigi->addForce(Vec3::down() * jumpSpeed);
}

void PlayerScript::particlePlay() {
    playEffect(par1);
    playEffect(par2);
    playEffect(par3);
}

void PlayerScript::particlePlay2() { particlePlay(); }

void PlayerScript::Punch() {
    if (anim) anim->setTrigger(params::Punch);
}

void PlayerScript::Kick() {
    if (anim) anim->setTrigger(params::Kick);
}

void PlayerScript::CollisionOn() { setColliderEnabled(punch, true); }
void PlayerScript::CollisionOff() { setColliderEnabled(punch, false); }
void PlayerScript::CollisionOnK() { setColliderEnabled(kick, true); }
void PlayerScript::CollisionOffK() { setColliderEnabled(kick, false); }

// ------------------------------------------------------------------------------ being hit

void PlayerScript::triggerEntered(Collider& other) {
    const GameObject& o = other.gameObject();
    if (!o.compareTag(tags::EPunch) && !o.compareTag(tags::EKick)) return;
    loseHealth(amount, true);
}

void PlayerScript::contactBegins(const Contact& c) {
    if (!c.other || !c.other->compareTag(tags::Bullet)) return;
    loseHealth(amount, false);
}

void PlayerScript::takeDamage(int cost, Vec3 /*hitpoint*/) { loseHealth(cost, false); }

void PlayerScript::loseHealth(int cost, bool heard) {
    if (anim) anim->play(states::Hitimpact);
    if (heard) playerPunchSound();
    currentHealth -= cost;
    if (healthSlider) healthSlider->setValue(static_cast<float>(currentHealth));
    // Death is not remembered: every later hit at or below zero repeats these steps.
    if (currentHealth > 0) return;
    setAnimBool(params::Death, true);
    if (heard) {
        audio::setListenerPaused(true);
        levelFailSound();
    }
    setShown(Controls, false);
    setShown(youLose, true);
}

// ------------------------------------------------------------------------------ helpers

void PlayerScript::setAnimBool(std::string_view name, bool value) {
    if (anim) anim->setBool(name, value);
}

void PlayerScript::refreshSpinnerLabel() {
    if (spinnerText) spinnerText->setText(numberText(spinnerNumber));
}

SC_BEHAVIOUR(PlayerScript);

}  // namespace sc
