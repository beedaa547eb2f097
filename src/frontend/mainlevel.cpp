/*
 * Unpauses sound and sets the time scale to 1 before loading the main menu.
 */
#include "frontend/mainlevel.h"

#include "frontend/menu_steps.h"

namespace sc {

void mainlevel::touched() {
    audio::setListenerPaused(false);
    time::setScale(1);
    menu::buttonSound();
    scene::load(scenes::MainMenu);
}

SC_BEHAVIOUR(mainlevel);

}  // namespace sc
