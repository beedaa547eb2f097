/*
 * Plays the button click, then asks the app to quit.
 */
#include "frontend/quitgame.h"

#include "frontend/menu_steps.h"

namespace sc {

void quitgame::exitgame() {
    menu::buttonSound();
    app::quit();
}

SC_BEHAVIOUR(quitgame);

}  // namespace sc
