// The hero's animation state hook: each state of the hero's controller that matters to the idle
// dance carries one, with the value that state stands for.
#pragma once

#include "frame/frame.h"
#include "hero/PlayerScript.h"

namespace sc {

class DiraBehaviourScript : public StateHook {
public:
    Ref<PlayerScript> player;  // cached on first use
    DiraAnimationStates states = DiraAnimationStates::Idle;  // set per state in the controller

    // Writes this state's value into the hero's PlayerScript.
    void stateEntered(Animator& animator) override;

    static void describe(Schema<DiraBehaviourScript>& s) {
        s.field("player", &DiraBehaviourScript::player, sc::Private);
        s.field("states", &DiraBehaviourScript::states);
    }
};

}  // namespace sc
