// The loading screen: loads the level chosen on the level selection in the background behind a
// progress bar that fills by a tenth each second, and lets the level in from the fifth second on.
#pragma once

#include <memory>
#include <string>

#include "frame/frame.h"

namespace sc {

class Loading : public Behaviour {
public:
    // The running background load (not a scene value: it exists only once loading has begun).
    std::shared_ptr<LoadOperation> async;
    // The level to load, from "leveltoloadz".
    std::string sceneName;
    // Progress in percent, in steps of 10.
    float perx = 0;
    Ref<Image> bar;

    static void describe(Schema<Loading>& s) {
        s.field("sceneName", &Loading::sceneName, Private);
        s.field("perx", &Loading::perx, Private);
        s.field("bar", &Loading::bar);
        s.method("ProgressBarCount", &Loading::ProgressBarCount);
        s.method("ActivateScene", &Loading::ActivateScene);
        s.method("SwitchScene", &Loading::SwitchScene);
        s.method("LoadScene", &Loading::LoadScene, false);
    }

    void firstFrame() override;
    Routine LoadScene();
    void ProgressBarCount();
    void ActivateScene();
    void SwitchScene();
};

}  // namespace sc
