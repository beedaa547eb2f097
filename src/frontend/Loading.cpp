#include "frontend/Loading.h"

namespace sc {

namespace {
// Percent at which the level may replace the loading screen, and at which the bar is full.
constexpr float kActivateAt = 60;
constexpr float kFull = 100;
}  // namespace

void Loading::firstFrame() {
    sceneName = prefs::getString(keys::leveltoloadz);
    startRoutine(LoadScene());
}

Routine Loading::LoadScene() {
    // Nothing chosen yet: the screen stands with an empty bar.
    if (sceneName.empty()) co_return;
    invokeRepeating(calls::ProgressBarCount, 0, 1);
    async = scene::loadInBackground(sceneName);
    // An unknown scene has been logged by the loader; the bar still fills but nothing replaces
    // the screen.
    if (!async) co_return;
    async->setAllowActivation(false);
    // Finishes only once the level has replaced this screen.
    co_await untilDone(async);
}

void Loading::ProgressBarCount() {
    perx += 10;
    if (perx == kActivateAt) {
        if (async) async->setAllowActivation(true);
    } else if (perx == kFull) {
        cancelInvoke(calls::ProgressBarCount);
    }
    if (auto* image = bar.get()) image->setFillAmount(perx / 100);
}

void Loading::ActivateScene() {
    if (async) async->setAllowActivation(true);
}

void Loading::SwitchScene() {
    app::log("switching");
    ActivateScene();
}

SC_BEHAVIOUR(Loading);

}  // namespace sc
