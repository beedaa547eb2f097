#include "hero/FlyUpScript.h"

namespace sc {

// The check comes before the step, so the last step may carry the hero a little past 75.
void FlyUpScript::everyFrame() {
    if (!buttonpressed || !tron) return;
    if (tron->localPosition().y < kCeiling) tron->translate(Vec3::up() * (upSpeed * time::deltaTime()));
}

SC_BEHAVIOUR(FlyUpScript);

}  // namespace sc
