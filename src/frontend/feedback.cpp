/*
 * A touch, direct or through OnMouseDown, only plays the button click.
 */
#include "frontend/feedback.h"

#include "frontend/menu_steps.h"

namespace sc {

void feedback::touched() {
    menu::buttonSound();
}

SC_BEHAVIOUR(feedback);

}  // namespace sc
