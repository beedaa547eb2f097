// The quit button of the exit dialog.
#pragma once

#include "frame/frame.h"

namespace sc {

class quitgame : public Behaviour {
public:
    static void describe(Schema<quitgame>& s) { s.method("exitgame", &quitgame::exitgame); }

    void exitgame();
};

}  // namespace sc
