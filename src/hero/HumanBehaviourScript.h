// The human form's animation state hook: carried by the states of its controller, each with the
// value that state stands for.
#pragma once

#include "frame/frame.h"
#include "hero/HumanScript.h"

namespace sc {

class HumanBehaviourScript : public StateHook {
public:
    Ref<HumanScript> human;  // found on first use
    HumanAnimationStates humanStates = HumanAnimationStates::Idle;  // set per state in the controller

    // Writes this state's value into the human form's HumanScript.
    void stateEntered(Animator& animator) override;

    static void describe(Schema<HumanBehaviourScript>& s) {
        s.field("human", &HumanBehaviourScript::human, sc::Private);
        s.field("humanStates", &HumanBehaviourScript::humanStates);
    }
};

}  // namespace sc
