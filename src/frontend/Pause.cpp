/*
 * On touch, stops time and sound, both surviving scene loads, then shows pausemenu.
 */
#include "frontend/Pause.h"

#include "frontend/menu_steps.h"

namespace sc {

void Pause::touched() {
    menu::buttonSound();
    time::setScale(0);
    audio::setListenerPaused(true);
    menu::show(pausemenu, true);
}

SC_BEHAVIOUR(Pause);

}  // namespace sc
