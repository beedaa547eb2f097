/*
 * Each state entered overwrites currentState in HumanScript; the component is looked up again
 * until one is found.
 */
#include "hero/HumanBehaviourScript.h"

namespace sc {

SC_STATE_HOOK(HumanBehaviourScript);

void HumanBehaviourScript::stateEntered(Animator& animator) {
    if (!human) human = animator.getComponent<HumanScript>();
    if (!human) return;
    human->currentState = humanStates;
}

}  // namespace sc
