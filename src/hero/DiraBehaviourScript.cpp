/*
 * Copies the entered state's value into the PlayerScript found through the animator; without one,
 * nothing is written.
 */
#include "hero/DiraBehaviourScript.h"

namespace sc {

SC_STATE_HOOK(DiraBehaviourScript);

void DiraBehaviourScript::stateEntered(Animator& animator) {
    if (!player) player = animator.getComponent<PlayerScript>();
    if (!player) return;
    player->currentState = states;
}

}  // namespace sc
