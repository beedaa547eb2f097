#include "frontend/restartlevel.h"

#include "frontend/menu_steps.h"

namespace sc {

void restartlevel::touched() {
    menu::buttonSound();
    audio::setListenerPaused(false);
    time::setScale(1);
    // A copy: the running scene's name belongs to the scene that is about to end.
    scene::load(std::string(scene::activeName()));
}

SC_BEHAVIOUR(restartlevel);

}  // namespace sc
