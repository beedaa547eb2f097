/*
 * Clicks, then hides the referenced dialog; an absent reference leaves just the click.
 */
#include "frontend/close_dialogue.h"

#include "frontend/menu_steps.h"

namespace sc {

void close_dialogue::touched() {
    menu::buttonSound();
    menu::show(dialogbox, false);
}

SC_BEHAVIOUR(close_dialogue);

}  // namespace sc
