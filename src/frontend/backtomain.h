// The leave-for-the-main-menu dialog. Leaving through it keeps the pause as it was: the main
// menu itself puts time and sound back.
#pragma once

#include "frame/frame.h"

namespace sc {

class backtomain : public Behaviour {
public:
    // The dialog asking whether to leave.
    Ref<GameObject> exitGUI;
    Ref<GameObject> pausemenu;

    static void describe(Schema<backtomain>& s) {
        s.field("exitGUI", &backtomain::exitGUI);
        s.field("pausemenu", &backtomain::pausemenu);
        s.method("back", &backtomain::back);
        s.method("no", &backtomain::no);
        s.method("yes", &backtomain::yes);
    }

    void back();
    void no();
    void yes();
};

}  // namespace sc
