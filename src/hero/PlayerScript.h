// The hero: joystick to animation parameters, the idle dance, airborne detection, melee hit
// volumes, health and death, the Spinner stock and throw with its lock-on, and the magic attacks.
// Flight itself belongs to the level behaviour, which only sets `flying` here.
//
// The hero never moves or turns itself (apart from the downward push of `downForce`): it only
// reads the joystick and sets animation parameters; the animation states and the scene's
// control set-up do the moving. Every field is listed in declaration order so that scenes bind
// them by name, also those no logic reads.
#pragma once

#include "enemies/EnemyScript.h"
#include "frame/frame.h"

namespace sc {

class PlayerScript : public Behaviour {
public:
    // Fields in declaration order. Those the scene may not set (h, rigi, anim, enemy) are
    // marked so in the schema; they stay reachable here for the engine and for tests.
    Ref<GameObject> groundBreak;        // landing-impact effect, cloned by `ground`
    float h = 0;                        // last "Horizontal" axis value
    float v = 0;                        // last "Vertical" axis value
    Ref<RigidBody> rigi;                // pushed by `downForce`; nothing assigns it
    float speed = 10;
    float jumpSpeed = 100;              // downward force of `downForce`
    Ref<Animator> anim;                 // own animation controller, taken before the first frame
    DiraAnimationStates currentState = DiraAnimationStates::Idle;  // written by the state hook
    Ref<EnemyScript> enemy;
    EnemyAnimationStates enemyStates = EnemyAnimationStates::Idle;
    int startingHealth = 100;
    int currentHealth = 0;
    Ref<Slider> healthSlider;
    Ref<Slider> rageSlider;
    Ref<Image> DamageImage;
    float flashSpeed = 5;
    Color flashColor{1, 0, 0, 0.1f};
    bool damage = false;
    int amount = 5;                     // health lost per enemy blow or bullet
    int random = 0;
    Ref<GameObject> youLose;            // defeat panel
    Ref<GameObject> Controls;           // on-screen controls, hidden at death
    bool grounded = false;
    bool readytoLand = false;
    Ref<ParticleEffect> par1;
    Ref<ParticleEffect> par2;
    Ref<ParticleEffect> par3;
    Ref<GameObject> punch;              // punch hit volume
    Ref<GameObject> kick;               // kick hit volume
    Ref<GameObject> punchButton;
    Ref<GameObject> kickButton;
    float timer = 0;                    // idle-dance accumulator
    float idleTime = 1;                 // how fast `timer` grows while idling
    Ref<CharacterController> cc;        // own controller, taken before the first frame
    bool flying = false;                // set while flight mode is on
    Ref<GameObject> flyingButton;       // take-off button, shown while airborne on foot
    TemplateRef spinner;
    TemplateRef spinner2;
    TemplateRef spinner3;
    Ref<GameObject> spinnerShooter;
    Ref<GameObject> spinnerShooter2;
    Ref<GameObject> spinnerShooter3;
    float shootSpeed = 100;
    float rayheight = 5;                // length of the lock-on ray
    Ref<GameObject> rayCaster;
    Ref<GameObject> playerCam;
    Ref<GameObject> mainCam;
    bool LockedOn = false;
    float spinnerNumber = 15;           // throws left
    Ref<TextLabel> spinnerText;
    Ref<GameObject> Effect1, Effect2, Effect3, Effect4, Effect5, Effect6, Effect7, Effect8, Effect9,
        Effect10, Effect11, Effect12, Effect13, Effect14, Effect15;
    Ref<GameObject> EffectBtn1, EffectBtn2, EffectBtn3, EffectBtn4;
    Ref<GameObject> EffectPanel;

    static void describe(Schema<PlayerScript>& s);

    void created() override;
    void firstFrame() override;
    void everyFrame() override;
    void afterFrame() override;
    void triggerEntered(Collider& other) override;
    void contactBegins(const Contact& c) override;

    // Called by animation events and buttons.
    void Jump();
    void ground();
    void waitG();
    void downForce();
    void particlePlay();
    void particlePlay2();
    void Punch();
    void Kick();
    void CollisionOn();
    void CollisionOff();
    void CollisionOnK();
    void CollisionOffK();

    // Enemy ray gunfire: costs `amount` (the argument, not the field). The point is not used.
    void takeDamage(int amount, Vec3 hitpoint);

    // Spinners: the Spinner button asks for a throw, the throw animation's release event throws.
    void animate();
    void Throw();

    // Magic: the attack buttons fire attack `i`; the chooser panel picks the visible button.
    void MajicEffect1(int i);
    void EffectPanelTurnOn();
    void ChangeMagicEffect(int effect);
    // Delayed calls of the attacks (and PlayAnim6 for animation events).
    void PlayAnim1();
    void PlayAnim2();
    void PlayAnim3();
    void PlayAnim4();
    void PlayAnim5();
    void PlayAnim6();
    void PlayAnim8();
    void PlayAnim9();
    void PlayAnim16();
    void TurnOffAnim3();
    void TurnOffAnim4();
    void TurnOffAnim7();
    void TurnOffAnim9();

private:
    void idleDance();
    void joystickToAnimation();
    // The steps every kind of hit shares: the reaction, the health, and at zero the death.
    // Only an enemy blow is heard and pauses the listener.
    void loseHealth(int cost, bool heard);
    void setAnimBool(std::string_view name, bool value);
    void refreshSpinnerLabel();
    void launchSpinner(const TemplateRef& tmpl, const Ref<GameObject>& launchPoint);
    void lockOn();

    // The punch and kick buttons were hidden by a jump and wait for the landing.
    bool meleeHidden_ = false;
    // A swing's volume switched on by its animation and not yet put away.
    bool punchOut_ = false, kickOut_ = false;
};

}  // namespace sc
