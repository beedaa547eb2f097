#include "frontend/PromotionGameNew.h"

namespace sc {

void PromotionGameNew::Later() {
    audio::play("ui_press");
    scene::load(scenes::Level_selection);
}

void PromotionGameNew::PlayNow() {
    audio::play("ui_press");
    startRoutine(calls::Link);
}

Routine PromotionGameNew::Link() {
    app::openUrl(app::storePage(kPromotedPackage));
    // The store page covers the game for a moment; the selection comes up behind it.
    co_await wait(0.5f);
    scene::load(scenes::Level_selection);
}

SC_BEHAVIOUR(PromotionGameNew);

}  // namespace sc
