#include "frontend/resume.h"

#include "frontend/menu_steps.h"

namespace sc {

void resume::touched() {
    menu::buttonSound();
    time::setScale(1);
    audio::setListenerPaused(false);
    menu::show(pausemenu, false);
}

void resume::nextlevel() {
    menu::buttonSound();
    time::setScale(1);  // a won level stands at time scale 0
    menu::storeReached(levelname);
    menu::storeWon(scene::activeName());
    scene::load(scenes::Level_selection);
}

SC_BEHAVIOUR(resume);

}  // namespace sc
