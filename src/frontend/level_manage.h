// The level-selection screen: uncovers the levels the player has reached, holds the play button
// and the selection highlights, and is the shared instance the level buttons reach.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "frame/frame.h"

namespace sc {

class level_manage : public Behaviour {
public:
    // Lock objects of levels 2 to 15, shown while the level is locked.
    Ref<GameObject> level2, level3, level4, level5, level6, level7, level8, level9, level10, level11, level12,
        level13, level14, level15;
    // "savedlevel" as it stood when the screen opened; empty if never written.
    std::string levelreached;
    // Play; its button stays switched off until a level has been chosen.
    Ref<GameObject> SelectButton;
    // One highlight per level, index 0 for "Level1".
    std::vector<Ref<Image>> img;
    static Ref<level_manage> _instance;

    static void describe(Schema<level_manage>& s) {
        s.field("level2", &level_manage::level2);
        s.field("level3", &level_manage::level3);
        s.field("level4", &level_manage::level4);
        s.field("level5", &level_manage::level5);
        s.field("level6", &level_manage::level6);
        s.field("level7", &level_manage::level7);
        s.field("level8", &level_manage::level8);
        s.field("level9", &level_manage::level9);
        s.field("level10", &level_manage::level10);
        s.field("level11", &level_manage::level11);
        s.field("level12", &level_manage::level12);
        s.field("level13", &level_manage::level13);
        s.field("level14", &level_manage::level14);
        s.field("level15", &level_manage::level15);
        s.field("levelreached", &level_manage::levelreached, Private);
        s.field("SelectButton", &level_manage::SelectButton);
        s.field("img", &level_manage::img);
        s.method("_nextButton", &level_manage::_nextButton);
        s.method("_backButton", &level_manage::_backButton);
    }

    void firstFrame() override;
    void everyFrame() override;
    void _nextButton();
    void _backButton();

private:
    // The lock objects of levels 2 to 10, the only ones progress ever opens.
    std::array<Ref<GameObject>*, 9> openableLocks();
};

}  // namespace sc
