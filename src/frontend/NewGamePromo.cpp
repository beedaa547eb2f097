/*
 * Hands str to the system's opener while the game keeps running.
 */
#include "frontend/NewGamePromo.h"

namespace sc {

void NewGamePromo::_OnPromo() {
    app::openUrl(str);
}

SC_BEHAVIOUR(NewGamePromo);

}  // namespace sc
