// A level panel of its own, counting its open levels from "LevelComplted". Nothing in the game
// writes that key, so in practice it shows level 1 open and every other level locked.
#pragma once

#include <vector>

#include "frame/frame.h"

namespace sc {

class LevelManager : public Behaviour {
public:
    Ref<GameObject> mainPanel;
    Ref<GameObject> loading;
    // The level entries; only their number matters.
    std::vector<Ref<GameObject>> level;
    // Per level (index i is level i + 1): the lock, the mark of the chosen open level, and the
    // image of the chosen level whether open or not.
    std::vector<Ref<GameObject>> lockImg;
    std::vector<Ref<GameObject>> replaceImage;
    Ref<GameObject> _next;
    std::vector<Ref<GameObject>> levelCountImage;
    int unLockCount = 0;
    std::vector<Ref<GameObject>> levelObj;

    static void describe(Schema<LevelManager>& s) {
        s.field("mainPanel", &LevelManager::mainPanel);
        s.field("loading", &LevelManager::loading);
        s.field("level", &LevelManager::level);
        s.field("lockImg", &LevelManager::lockImg);
        s.field("replaceImage", &LevelManager::replaceImage);
        s.field("_next", &LevelManager::_next);
        s.field("levelCountImage", &LevelManager::levelCountImage);
        s.field("unLockCount", &LevelManager::unLockCount, Private);
        s.field("levelObj", &LevelManager::levelObj);
        s.method("OnClickLevel", &LevelManager::OnClickLevel);
        s.method("NextButton", &LevelManager::NextButton);
        s.method("BackButton", &LevelManager::BackButton);
        s.method("loadScene", &LevelManager::loadScene);
        s.method("LevelDisable", &LevelManager::LevelDisable);
    }

    void firstFrame() override;
    // n is the level number, from 1.
    void OnClickLevel(int n);
    void NextButton();
    void BackButton();
    void loadScene();
    void LevelDisable();
};

}  // namespace sc
