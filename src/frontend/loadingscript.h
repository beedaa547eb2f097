// An older loading screen that reads the chosen level and does nothing with it; scenes may still
// carry it.
#pragma once

#include <string>

#include "frame/frame.h"

namespace sc {

class loadingscript : public Behaviour {
public:
    std::string leveltobeloaded;

    static void describe(Schema<loadingscript>& s) {
        s.field("leveltobeloaded", &loadingscript::leveltobeloaded, Private);
    }

    void firstFrame() override;
};

}  // namespace sc
