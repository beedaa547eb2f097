#include "frontend/PrivacyPol.h"

#include "frontend/menu_steps.h"

namespace sc {

void PrivacyPol::created() {
    // Only whether consent was ever saved matters, not its value.
    if (platform::saveStore().keyExists(keys::OkPrivacy)) menu::show(privacyPanl, false);
}

void PrivacyPol::GoToLink() {
    audio::play("ui_press");
    app::openUrl(privacyLink);
}

void PrivacyPol::YesYoPrivacy() {
    audio::play("ui_press");
    platform::saveStore().saveBool(keys::OkPrivacy, true);
    menu::show(privacyPanl, false);
}

// Nothing is stored, so the panel asks again at the next run.
void PrivacyPol::NoYoPrivacy() {
    app::quit();
}

SC_BEHAVIOUR(PrivacyPol);

}  // namespace sc
