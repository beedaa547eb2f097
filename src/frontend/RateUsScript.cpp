/*
 * Hides the prompt once an answer is stored; rating and declining both store "yes", while Later
 * stores nothing, so the prompt can come back.
 */
#include "frontend/RateUsScript.h"

#include "frontend/UserPreferences.h"
#include "frontend/menu_steps.h"

namespace sc {

void RateUsScript::firstFrame() {
    // A preference never written reads as "no", which keeps the prompt up.
    if (prefs::getString(keys::RateUs, "no") != "no") gameObject().setActive(false);
}

void RateUsScript::Later() {
    menu::buttonSound();
    gameObject().setActive(false);
}

void RateUsScript::Rate() {
    prefs::setString(keys::RateUs, "yes");
    app::openUrl(UserPreferences::rateUsLink());
    gameObject().setActive(false);
}

void RateUsScript::Never() {
    prefs::setString(keys::RateUs, "yes");
    menu::buttonSound();
    gameObject().setActive(false);
}

SC_BEHAVIOUR(RateUsScript);

}  // namespace sc
