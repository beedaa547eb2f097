// The ordinary enemy's animation state hook. It only remembers the enemy it animates; the state it
// stands for is kept for the controller's sake and passed on to nobody.
#pragma once

#include "enemies/EnemyScript.h"
#include "frame/frame.h"

namespace sc {

class EnemyBehaviourScript : public StateHook {
public:
    Ref<EnemyScript> enemy;  // found on first use
    EnemyAnimationStates enemyStates = EnemyAnimationStates::Idle;  // set per state in the controller

    void stateEntered(Animator& animator) override;

    static void describe(Schema<EnemyBehaviourScript>& s) {
        s.field("enemy", &EnemyBehaviourScript::enemy, sc::Private);
        s.field("enemyStates", &EnemyBehaviourScript::enemyStates);
    }
};

}  // namespace sc
