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
    // Progress only ever goes up: replaying an earlier level must not lock again the levels the
    // player had already opened. A stored value that names no level counts as no progress.
    const int stored = menu::levelNumber(prefs::getString(keys::savedlevel));
    const int reached = menu::levelNumber(levelname);
    if (stored == 0 || reached > stored) prefs::setString(keys::savedlevel, levelname);
    scene::load(scenes::Level_selection);
}

SC_BEHAVIOUR(resume);

}  // namespace sc
