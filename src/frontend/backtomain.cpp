/*
 * Shows or hides the leave dialog, and loads the main menu once leaving is confirmed.
 */
#include "frontend/backtomain.h"

#include "frontend/menu_steps.h"

namespace sc {

void backtomain::back() {
    menu::show(exitGUI, true);
}

void backtomain::no() {
    menu::show(exitGUI, false);
}

void backtomain::yes() {
    scene::load(scenes::MainMenu);
}

SC_BEHAVIOUR(backtomain);

}  // namespace sc
