// A level button of the level-selection screen: remembers its level for the loading screen,
// highlights itself and lets the screen's play button be pressed.
#pragma once

#include <string>

#include "frame/frame.h"

namespace sc {

class level_selection : public Behaviour {
public:
    // The scene of this button's level, "Level1" to "Level10".
    std::string levelname;

    static void describe(Schema<level_selection>& s) {
        s.field("levelname", &level_selection::levelname);
        s.method("OnMouseDown", &level_selection::OnMouseDown);
        s.method("LoadingPage", &level_selection::LoadingPage, false);
    }

    void touched() override;
    void OnMouseDown() { touched(); }
    Routine LoadingPage();
};

}  // namespace sc
