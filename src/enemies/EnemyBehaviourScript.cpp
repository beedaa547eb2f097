/*
 * Caches the animator's EnemyScript on entry, searching only while none is held.
 */
#include "enemies/EnemyBehaviourScript.h"

namespace sc {

SC_STATE_HOOK(EnemyBehaviourScript);

void EnemyBehaviourScript::stateEntered(Animator& animator) {
    if (!enemy) enemy = animator.getComponent<EnemyScript>();
}

}  // namespace sc
