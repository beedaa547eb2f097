/*
 * Reads the chosen level on the first frame and discards it.
 */
#include "frontend/loadingscript.h"

namespace sc {

void loadingscript::firstFrame() {
    (void)prefs::getString(keys::leveltoloadz);
}

SC_BEHAVIOUR(loadingscript);

}  // namespace sc
