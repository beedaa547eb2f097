// The human form: a second, simpler playable character. It walks by animation ("Speed" and
// "SpeedN" follow the stick), jumps with a force on its rigid body, finds the ground through
// contacts with the ground layer, plays its landing effects, and loses health to enemy blows.
// It has no Spinners, magic, flight, idle dance or reaction to gunfire.
#pragma once

#include "enemies/EnemyScript.h"
#include "frame/frame.h"

namespace sc {

class HumanScript : public Behaviour {
public:
    // Fields in declaration order. Those the scene may not set (h, rigi, anim, enemy) are
    // marked so in the schema.
    float h = 0;                   // last "Horizontal" axis value; nothing reads it
    float v = 0;                   // last "Vertical" axis value
    Ref<RigidBody> rigi;           // own body, taken before the first frame; gets the jump force
    float speed = 10;
    float jumpSpeed = 100;         // size of the jump force
    Ref<Animator> anim;            // own animation controller, taken before the first frame
    HumanAnimationStates currentState = HumanAnimationStates::Idle;  // written by the state hook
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
    int amount = 5;                // health lost per enemy blow
    int random = 0;
    Ref<GameObject> youLose;       // defeat panel
    Ref<GameObject> Controls;      // on-screen controls, hidden at death
    bool grounded = false;         // touching the ground layer
    bool readytoLand = false;      // the landing effect may play
    Ref<ParticleEffect> par1;
    Ref<ParticleEffect> par2;
    Ref<ParticleEffect> par3;
    Ref<GameObject> punch;         // punch hit volume
    Ref<GameObject> kick;          // kick hit volume

    static void describe(Schema<HumanScript>& s);

    void created() override;
    void firstFrame() override;
    void physicsStep() override;
    void triggerEntered(Collider& other) override;
    void contactStays(const Contact& c) override;
    void contactEnds(const Contact& c) override;

    // Called by buttons, animation events and delayed calls.
    void Punch();
    void Kick();
    void Jump();
    void Force();
    void landReady();
    void landReadyN();
    void CollisionOn();
    void CollisionOff();
    void CollisionOnK();
    void CollisionOffK();

private:
    static bool onGround(const Contact& c);
    // A swing runs until its blow is thrown; a press before that waits for it, since playing
    // the swing again there would cut it short before it lands.
    void swing(std::string_view state);
    void startSwing(std::string_view state);
    bool inSwing() const;
    bool striking_ = false;       // a swing whose volume is not yet put away
    std::string_view queued_;     // the swing pressed for while one was striking, or empty
};

}  // namespace sc
