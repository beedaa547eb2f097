/*
 * Hides the panel on request, doing nothing if it is absent.
 */
#include "city/TaskCloseScript.h"

namespace sc {

void TaskCloseScript::close() {
    if (GameObject* panel = image.get()) panel->setActive(false);
}

SC_BEHAVIOUR(TaskCloseScript);

}  // namespace sc
