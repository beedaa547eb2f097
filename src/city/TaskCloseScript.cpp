/*
 * Hides the panel after a click sound, which needs no panel.
 */
#include "city/TaskCloseScript.h"

namespace sc {

void TaskCloseScript::close() {
    audio::play("ui_press");
    if (GameObject* panel = image.get()) panel->setActive(false);
}

SC_BEHAVIOUR(TaskCloseScript);

}  // namespace sc
