/*
 * Schedules load by the name that describe registers for it.
 */
#include "frontend/LoadingLevel.h"

namespace sc {

void LoadingLevel::firstFrame() {
    invoke(calls::load, 4);
}

void LoadingLevel::load() {
    scene::load(scenes::Level1);
}

SC_BEHAVIOUR(LoadingLevel);

}  // namespace sc
