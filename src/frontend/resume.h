// On the pause menu it resumes the level; on the win panel its next-level button records how far
// the player has come and returns to the level selection.
#pragma once

#include <string>

#include "frame/frame.h"

namespace sc {

class resume : public Behaviour {
public:
    Ref<GameObject> pausemenu;
    // The level this win panel opens; storing "LevelN" opens levels 1 to N.
    std::string levelname;

    static void describe(Schema<resume>& s) {
        s.field("pausemenu", &resume::pausemenu);
        s.field("levelname", &resume::levelname);
        s.method("OnMouseDown", &resume::OnMouseDown);
        s.method("nextlevel", &resume::nextlevel);
    }

    void touched() override;
    void OnMouseDown() { touched(); }
    void nextlevel();
};

}  // namespace sc
