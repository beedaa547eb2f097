// The giant enemy's body: health worn down by every kind of blow, and a death that stops its
// pursuit on the navigation agent. Unlike an ordinary enemy it is not pushed by blows, and its
// death makes no sound and touches neither the cameras nor the time scale.
#pragma once

#include "frame/frame.h"

namespace sc {

class PlayerScript;
class HumanScript;

class DiraEnemyScript : public Behaviour {
public:
    Ref<RigidBody> rigi;           // own body once enabled: takes the death knock-back
    Ref<Animator> anim;            // own controller once enabled
    Ref<Transform> target;         // its forward is the direction of the death knock-back
    float forceImpact = 100;       // size of the death knock-back
    EnemyAnimationStates currentState = EnemyAnimationStates::Idle;
    Ref<Collider> child;
    DiraAnimationStates heroStates = DiraAnimationStates::Idle;
    HumanAnimationStates humanStates = HumanAnimationStates::Idle;
    Ref<Animator> diraAnim;
    Ref<PlayerScript> player;
    Ref<GameObject> character;
    Ref<Animator> humanAnim;
    Ref<HumanScript> human;
    Ref<GameObject> humanCharacter;
    Ref<GameObject> Punch;         // punch hit volume, switched by the punch animation
    Ref<GameObject> kick;
    bool death = false;            // set by the death, never cleared
    bool walk = true;
    Ref<GameObject> Surrender;     // counts towards the level's win while active
    float distance = 0;
    float enemySpeed = 50;
    float distancemin = 0.4f;
    float random = 0;
    bool die = false;              // minimap removal "at once"; nothing sets it
    float EnemyHealth = 0;         // reset to startingHealth on creation
    float startingHealth = 200;
    float playerHit = 10;          // health taken by each blow

    static void describe(Schema<DiraEnemyScript>& s);
    void created() override;
    void firstFrame() override;
    void triggerEntered(Collider& other) override;

    // Takes `amount` off the health; at or below 0 the death steps run, again on every call.
    void enemyDie(float amount);

    void EnemyAttack();
    void EnemyAttackOff();
    void disable();

private:
    void takeBlow();
};

}  // namespace sc
