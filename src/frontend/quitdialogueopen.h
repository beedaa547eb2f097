// Opens the exit dialog while the back key (Escape) is held, and keeps sound on in its scene.
#pragma once

#include "frame/frame.h"

namespace sc {

class quitdialogueopen : public Behaviour {
public:
    Ref<GameObject> exitdialoguebox;

    static void describe(Schema<quitdialogueopen>& s) {
        s.field("exitdialoguebox", &quitdialogueopen::exitdialoguebox);
    }

    void everyFrame() override;
};

}  // namespace sc
