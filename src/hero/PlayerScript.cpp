/*
 * Turns the joystick, a key and button calls into animation parameters, and carries out the blows,
 * throws and effects when their methods are called by name. Punch, Kick and animate only set a
 * trigger; CollisionOn, CollisionOff and Throw do the work at the right moment of the animation.
 * The axes are read in afterFrame, so the idle dance in everyFrame judges by the values the last
 * afterFrame left. Trigger entries, contacts and takeDamage all end in loseHealth. Magic attacks
 * are rows of one table: MajicEffect1 picks a row, and delayed calls switch effect objects on and
 * off.
 */
#include "hero/PlayerScript.h"

#include <charconv>

#include "audio/AudioManager.h"

namespace sc {

namespace {

// The stock shows as the shortest decimal text that reads back as the same number: 15 as "15",
// 14.5 as "14.5".
std::string numberText(float value) {
    char buf[32];
    // Without a format or precision, to_chars gives the shortest text that reads back the same. It
    // writes no terminating zero, so the string is built from the range up to end. 32 characters
    // hold this form of any float.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc{} ? std::string(buf, end) : std::string();
}

// An unassigned object is skipped, so a scene may leave out a button, panel or effect without each
// caller having to test for it.
void setShown(const Ref<GameObject>& o, bool shown) {
    if (o) o->setActive(shown);
}

void setColliderEnabled(const Ref<GameObject>& volume, bool on) { physics::switchHitVolume(volume.get(), on); }

void playEffect(const Ref<ParticleEffect>& p) {
    if (p) p->play();
}

// Sound requests go to the scene's sound manager; a scene without one is silent.
void requestSound(void (AudioManager::*sound)()) {
    // Callers pass a pointer to the AudioManager member they want, such as
    // &AudioManager::buttonSound, which keeps the null test in this one place.
    if (auto* am = AudioManager::_Instance.get()) (am->*sound)();
}

// The time scale of the Spinner close-up.
constexpr float kSlowMotion = 0.2f;

// An unassigned effect counts as not busy, so it never blocks its attack.
bool busy(const Ref<GameObject>& effect) { return effect && effect->activeSelf(); }

// One row per magic attack: what guards it, what it plays, and what it sets going.
struct MagicAttack {
    int number;
    // Pointers to members rather than objects: the table is shared by all heroes, and MajicEffect1
    // applies each pointer to its own object with this->*.
    Ref<GameObject> PlayerScript::*guard;
    std::string_view state;
    Ref<GameObject> PlayerScript::*immediate;  // switched on at once, or null
    // Passed to invoke as text, so it has to match a name registered in describe; the compiler
    // cannot check it.
    std::string_view delayedCall;              // empty: none
    float delay;
};

// Numbers must be unique, because the first matching row ends the search. 13, 14 and 15 have no
// row and do nothing. Row 7 shows the guard at work: Effect13 goes on at once, and a repeat is
// refused until TurnOffAnim7 puts it away 4.5 seconds later.
const MagicAttack kMagicAttacks[] = {
    {1, &PlayerScript::Effect1, "Attack1", nullptr, "PlayAnim1", 0.5f},
    {2, &PlayerScript::Effect2, "Attack2", nullptr, "PlayAnim2", 0.5f},
    {3, &PlayerScript::Effect3, "Attack3", nullptr, "PlayAnim3", 0.1f},
    {4, &PlayerScript::Effect4, "Attack4", nullptr, "PlayAnim4", 1.2f},
    {5, &PlayerScript::Effect8, "Attack5", nullptr, "PlayAnim5", 1.0f},
    {6, &PlayerScript::Effect4, "Attack6", &PlayerScript::Effect4, "", 0},
    {7, &PlayerScript::Effect13, "Attack7", &PlayerScript::Effect13, "TurnOffAnim7", 4.5f},
    {8, &PlayerScript::Effect14, "Attack8", nullptr, "PlayAnim8", 1.15f},
    {9, &PlayerScript::Effect15, "Attack9", nullptr, "PlayAnim9", 1.3f},
    {10, &PlayerScript::Effect10, "Attack10", &PlayerScript::Effect1, "", 0},
    {11, &PlayerScript::Effect11, "Attack11", &PlayerScript::Effect1, "", 0},
    {12, &PlayerScript::Effect12, "Attack12", &PlayerScript::Effect1, "", 0},
    // 16 is a second form of 6 with its own effect.
    {16, &PlayerScript::Effect7, "Attack6", &PlayerScript::Effect7, "PlayAnim16", 0.5f},
};

}  // namespace

// Scenes bind by these strings, not by the C++ names. A member can be renamed freely, but changing
// its string cuts off the scenes that use it.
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

    // Methods that can be reached by name. MajicEffect1 and some of the PlayAnim methods hand such
    // names to invoke, so removing an entry here would break a delayed call that still compiles.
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
    s.method("animate", &P::animate);
    s.method("Throw", &P::Throw);
    s.method("MajicEffect1", &P::MajicEffect1);
    s.method("EffectPanelTurnOn", &P::EffectPanelTurnOn);
    s.method("ChangeMagicEffect", &P::ChangeMagicEffect);
    s.method("PlayAnim1", &P::PlayAnim1);
    s.method("PlayAnim2", &P::PlayAnim2);
    s.method("PlayAnim3", &P::PlayAnim3);
    s.method("PlayAnim4", &P::PlayAnim4);
    s.method("PlayAnim5", &P::PlayAnim5);
    s.method("PlayAnim6", &P::PlayAnim6);
    s.method("PlayAnim8", &P::PlayAnim8);
    s.method("PlayAnim9", &P::PlayAnim9);
    s.method("PlayAnim16", &P::PlayAnim16);
    s.method("TurnOffAnim3", &P::TurnOffAnim3);
    s.method("TurnOffAnim4", &P::TurnOffAnim4);
    s.method("TurnOffAnim7", &P::TurnOffAnim7);
    s.method("TurnOffAnim9", &P::TurnOffAnim9);
}

// ------------------------------------------------------------------------------ lifecycle

void PlayerScript::created() {
    // Health starts from startingHealth, so whatever currentHealth held before this point is
    // overwritten.
    currentHealth = startingHealth;
    refreshSpinnerLabel();
}

void PlayerScript::firstFrame() {
    // The hero's own parts win over whatever the scene pointed at.
    cc = getComponent<CharacterController>();
    // Either lookup may find nothing, so later code tests anim and cc before using them.
    anim = getComponent<Animator>();
}

void PlayerScript::everyFrame() {
    // The label is rewritten every frame, so code that changes spinnerNumber, such as Throw, need
    // not refresh it.
    refreshSpinnerLabel();
    idleDance();
    // Held, not just pressed: every frame the key is down throws another punch.
    if (input::keyHeld(inputs::KeyX)) {
        app::log("Punch");
        if (anim) anim->setTrigger(params::Punch);
    }
}

void PlayerScript::afterFrame() {
    joystickToAnimation();
    // A swing cut short (a blow taken, a fall) never reaches its "off": the volume it switched
    // on is put away once the hero has left the swing, or it would strike whoever he ran into.
    const std::string_view now = anim ? anim->currentStateName() : std::string_view();
    // The flags limit this to a volume that CollisionOn or CollisionOnK switched on, and
    // CollisionOff clears its flag, so the work is done once per swing. Without an animator the
    // state name is empty, and an open volume is put away on the next pass.
    if (punchOut_ && now != "Punch") CollisionOff();
    if (kickOut_ && now != states::Kick) CollisionOffK();
}

void PlayerScript::idleDance() {
    if (currentState == DiraAnimationStates::Idle) {
        // The timer grows by idleTime per second: at the default of 1 the dance starts after just
        // over 7 seconds of idling, at 2 after just over 3.5.
        timer += idleTime * time::deltaTime();
        if (timer > 7) setAnimBool(params::Dance, true);
        // Only a push forward or to the right wakes the hero; the other way the dance goes on.
        if (h > 0 || v > 0) {
            timer = 0;
            setAnimBool(params::Dance, false);
        }
    }
    // These states zero the timer, so a hero who returns to Idle waits the full time again. Other
    // states leave it as it stands: 3 seconds gathered before one of them still count afterwards.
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
    // Read before the controller test, so idleDance gets current axis values even on an object
    // without a controller.
    h = input::axis(inputs::Horizontal);
    v = input::axis(inputs::Vertical);
    // Without a controller there is no ground to judge by; the rules wait for one.
    if (!cc) return;
    // Grounded is read afresh for every rule, as each may see the controller anew.
    auto isGrounded = [this] { return cc && cc->isGrounded(); };
    // Forward and back both count as running, and the vertical axis wins over the horizontal: with
    // v at 0.5 and h at 1 the hero runs and both turn flags go off.
    if (isGrounded() && v != 0) {
        setAnimBool(params::Run, true);
        setAnimBool(params::TurnRight, false);
        setAnimBool(params::TurnLeft, false);
    }
    // Run is cleared only here, with the stick at rest. Going from a forward push straight to a
    // sideways one keeps Run on beside the turn flag.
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
        // Set from the controller, not from a button, so walking off an edge also starts the jump
        // animation and offers the take-off button.
        setAnimBool(params::Jump, true);
        setShown(flyingButton, true);
    }
    if (isGrounded() && !flying) {
        setAnimBool(params::Jump, false);
        setShown(flyingButton, false);
        // Back on his feet after a jump, the hero can strike again: without this a phone player
        // would have no punch or kick left after the first jump of a level.
        if (meleeHidden_ && currentState != DiraAnimationStates::Jump) {
            // The flag limits this to buttons that Jump itself hid; buttons hidden for another
            // reason stay hidden. It is cleared first so that they are shown once, not on every
            // grounded frame.
            meleeHidden_ = false;
            setShown(punchButton, true);
            setShown(kickButton, true);
        }
    }
}

// ------------------------------------------------------------------------------ named methods

void PlayerScript::Jump() {
    audio::playAt("jump", transform().position());
    setAnimBool(params::Jump, true);
    setShown(punchButton, false);
    setShown(kickButton, false);
    // Tells joystickToAnimation that the two buttons are waiting to be brought back.
    meleeHidden_ = true;
}

void PlayerScript::ground() {
    audio::playAt("land", transform().position());
    if (!groundBreak) return;
    // The copy lands at the hero's position with no rotation, whichever way he faces. Its removal
    // is scheduled at once with a delay of 5, so no field has to remember it and copies from quick
    // landings can overlap.
    GameObject* copy = scene::clone(*groundBreak, transform().position(), Quat::identity());
    if (copy) scene::destroy(copy, 5);
}

// Hides the groundBreak object itself; the copies made by ground are separate and keep their own
// removal.
void PlayerScript::waitG() { setShown(groundBreak, false); }

void PlayerScript::downForce() {
    if (rigi) rigi->addForce(Vec3::down() * jumpSpeed);
}

void PlayerScript::particlePlay() {
    playEffect(par1);
    playEffect(par2);
    playEffect(par3);
}

// The same three effects under a second registered name, so callers may use either.
void PlayerScript::particlePlay2() { particlePlay(); }

void PlayerScript::Punch() {
    // Only asks for the swing. The hit volume stays as it is until CollisionOn is called, so a
    // press alone strikes nobody.
    if (anim) anim->setTrigger(params::Punch);
}

void PlayerScript::Kick() {
    if (anim) anim->setTrigger(params::Kick);
}

void PlayerScript::CollisionOn() {
    // The sound belongs to the opening of the volume, not to the button, so a swing cut short
    // before this point is silent.
    audio::playAt("swing", transform().position());
    setColliderEnabled(punch, true);
    punchOut_ = true;
}
void PlayerScript::CollisionOff() {
    setColliderEnabled(punch, false);
    punchOut_ = false;
}
void PlayerScript::CollisionOnK() {
    audio::playAt("swing_kick", transform().position());
    setColliderEnabled(kick, true);
    kickOut_ = true;
}
void PlayerScript::CollisionOffK() {
    setColliderEnabled(kick, false);
    kickOut_ = false;
}

// ------------------------------------------------------------------------------ being hit

void PlayerScript::triggerEntered(Collider& other) {
    const GameObject& o = other.gameObject();
    if (!o.compareTag(tags::EPunch) && !o.compareTag(tags::EKick)) return;
    // Charged on each entry, not for each moment inside. With the defaults of 100 health and 5 per
    // blow, the twentieth blow brings health to 0.
    loseHealth(amount, true);
}

void PlayerScript::contactBegins(const Contact& c) {
    // The other object may be null, so that is tested before its tag.
    if (!c.other || !c.other->compareTag(tags::Bullet)) return;
    loseHealth(amount, false);
}

void PlayerScript::takeDamage(int cost, Vec3 /*hitpoint*/) { loseHealth(cost, false); }

void PlayerScript::loseHealth(int cost, bool heard) {
    // Starts the hit reaction directly instead of setting a trigger, which breaks off a swing in
    // progress. That is one way a swing misses its "off" call and leaves its volume to afterFrame.
    if (anim) anim->play(states::Hitimpact);
    if (heard) requestSound(&AudioManager::OnPlayerPunchSound);
    // Health may pass below zero: 3 less a cost of 5 gives -2, which the test below treats as
    // death just like 0.
    currentHealth -= cost;
    if (healthSlider) healthSlider->setValue(static_cast<float>(currentHealth));
    // Death is not remembered: every later hit at or below zero repeats these steps.
    if (currentHealth > 0) return;
    setAnimBool(params::Death, true);
    if (heard) {
        audio::setListenerPaused(true);
        requestSound(&AudioManager::levelFailSound);
    }
    setShown(Controls, false);
    setShown(youLose, true);
    app::levelEnded(false);
}

// ------------------------------------------------------------------------------ Spinners

void PlayerScript::animate() {
    // An empty stock refuses the throw here; Throw itself never refuses.
    if (spinnerNumber != 0 && anim) anim->setTrigger(params::Throw);
}

void PlayerScript::Throw() {
    audio::playAt("throw", transform().position());
    // One throw costs 1 from the stock, though up to three Spinners fly. It is charged here at the
    // release, not at the button press, so a throw animation broken off earlier costs nothing.
    spinnerNumber -= 1;
    launchSpinner(spinner, spinnerShooter);
    launchSpinner(spinner2, spinnerShooter2);
    launchSpinner(spinner3, spinnerShooter3);
    // The aim is checked after the launch, so the Spinners fly whether or not the ray finds a
    // target.
    lockOn();
}

// All three fly parallel, the way the hero faces, whatever way their launch points face.
void PlayerScript::launchSpinner(const TemplateRef& tmpl, const Ref<GameObject>& launchPoint) {
    // A missing template or launch point leaves out just that Spinner, so a scene can set up one
    // or two instead of three.
    if (!tmpl || !launchPoint) return;
    GameObject* s = scene::clone(tmpl, launchPoint->transform().position(), transform().rotation());
    if (!s) return;
    if (auto* body = s->getComponent<RigidBody>()) body->addForce(transform().forward() * shootSpeed);
}

void PlayerScript::lockOn() {
    if (!rayCaster) return;
    const Transform& from = rayCaster->transform();
    // The ray starts at rayCaster and follows the way that object faces, not the hero, and reaches
    // rayheight, 5 by default.
    auto hit = physics::raycast(from.position(), from.forward(), rayheight);
    if (!hit || !hit->collider || !hit->collider->gameObject().compareTag(tags::Target)) return;
    GameObject* closeUp = scene::findByName(names::CameraX);
    // Every condition is tested before anything changes, so a failed lock-on leaves the time scale
    // and both cameras as they were.
    if (!closeUp) return;
    // The object found by name replaces whatever playerCam held, so the lines below act on this
    // one.
    playerCam = closeUp;
    if (auto* camera = closeUp->getComponent<Camera>()) camera->setEnabled(true);
    // At 0.2, one second of game time takes five seconds of real time.
    time::setScale(kSlowMotion);
    setShown(mainCam, false);
    setShown(playerCam, true);
}

// ------------------------------------------------------------------------------ magic

void PlayerScript::MajicEffect1(int i) {
    for (const MagicAttack& a : kMagicAttacks) {
        if (a.number != i) continue;
        // A refused attack ends here, before any sound or animation, and schedules nothing.
        if (busy(this->*a.guard)) return;
        // The sound follows the attack number, not the animation state: attack 16 plays the state
        // Attack6 but asks for the sound "magic16".
        audio::playAt("magic" + std::to_string(a.number), transform().position());
        if (anim) anim->play(a.state);
        // This tests the pointer to member itself, since applying a null one with this->* is
        // undefined. An unassigned object behind a valid pointer is handled by setShown.
        if (a.immediate) setShown(this->*a.immediate, true);
        // The delay lets the animation lead the effect. Attack 4 plays Attack4 at once, PlayAnim4
        // shows Effect10 after 1.2 seconds, and TurnOffAnim4 hides it 1.5 seconds later, 2.7 after
        // the press.
        if (!a.delayedCall.empty()) invoke(a.delayedCall, a.delay);
        return;
    }
}

void PlayerScript::EffectPanelTurnOn() {
    // With the panel already open nothing happens, so a repeated press makes no second click.
    if (!EffectPanel || EffectPanel->activeSelf()) return;
    requestSound(&AudioManager::buttonSound);
    EffectPanel->setActive(true);
}

void PlayerScript::ChangeMagicEffect(int effect) {
    // Effects count from 1, hence the n - 1 below. For 3, EffectBtn3 is shown and the other three
    // are hidden. A number outside 1 to 4 keeps the buttons as they are, but the click and the
    // closing of the panel still follow.
    if (effect >= 1 && effect <= 4) {
        const Ref<GameObject>* buttons[] = {&EffectBtn1, &EffectBtn2, &EffectBtn3, &EffectBtn4};
        for (int n = 1; n <= 4; ++n) setShown(*buttons[n - 1], n == effect);
    }
    requestSound(&AudioManager::buttonSound1);
    if (EffectPanel && EffectPanel->activeSelf()) EffectPanel->setActive(false);
}

// This schedules no turn-off, and MajicEffect1 refuses attack 1 for as long as Effect1 stays
// active.
void PlayerScript::PlayAnim1() { setShown(Effect1, true); }
void PlayerScript::PlayAnim2() { setShown(Effect2, true); }
void PlayerScript::PlayAnim3() {
    setShown(Effect12, true);
    invoke("TurnOffAnim3", 2.8f);
}
void PlayerScript::PlayAnim4() {
    setShown(Effect10, true);
    invoke("TurnOffAnim4", 1.5f);
}
void PlayerScript::PlayAnim5() { setShown(Effect8, true); }
void PlayerScript::PlayAnim6() { setShown(Effect4, true); }
void PlayerScript::PlayAnim8() { setShown(Effect14, true); }
void PlayerScript::PlayAnim9() {
    setShown(Effect15, true);
    // Counted from the moment Effect15 appears. With the 1.3 second delay before it, attack 9 ends
    // 6.3 seconds after the press.
    invoke("TurnOffAnim9", 5.0f);
}
void PlayerScript::PlayAnim16() { setShown(Effect7, true); }
void PlayerScript::TurnOffAnim3() { setShown(Effect12, false); }
void PlayerScript::TurnOffAnim4() { setShown(Effect10, false); }
// Scheduled by MajicEffect1 itself, because attack 7 shows its effect at once and needs no
// PlayAnim step.
void PlayerScript::TurnOffAnim7() { setShown(Effect13, false); }
void PlayerScript::TurnOffAnim9() { setShown(Effect15, false); }

// ------------------------------------------------------------------------------ helpers

void PlayerScript::setAnimBool(std::string_view name, bool value) {
    // Holds the null test for the animator, so the input rules and the death steps still run on a
    // hero without one.
    if (anim) anim->setBool(name, value);
}

void PlayerScript::refreshSpinnerLabel() {
    if (spinnerText) spinnerText->setText(numberText(spinnerNumber));
}

SC_BEHAVIOUR(PlayerScript);

}  // namespace sc
