/*
 * Opens the promoted game's store page, hiding the pop-up 0.2 s later; CrossButton hides it at
 * once.
 */
#include "frontend/SplashScrip.h"

namespace sc {

void SplashScrip::OpenLink() {
    audio::play("ui_press");
    app::openUrl(app::storePage(kPromotedPackage));
    invoke(calls::CrossButton, 0.2f);
}

void SplashScrip::CrossButton() {
    gameObject().setActive(false);
}

SC_BEHAVIOUR(SplashScrip);

}  // namespace sc
