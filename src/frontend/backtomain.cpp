/*
 * Shows or hides the leave dialog; confirming loads the main menu without touching time scale or
 * sound pause.
 */
#include "frontend/backtomain.h"

#include "frontend/menu_steps.h"

namespace sc {

void backtomain::back() {
    audio::play("ui_press");
    menu::show(exitGUI, true);
}

void backtomain::no() {
    audio::play("ui_press");
    menu::show(exitGUI, false);
}

void backtomain::yes() {
    audio::play("ui_press");
    scene::load(scenes::MainMenu);
}

SC_BEHAVIOUR(backtomain);

}  // namespace sc
