// The one place every sound effect of the game goes through, and the music switch.
//
// Each scene that plays sounds carries its own manager; the first one to reach its first frame
// while none is registered serves every request, until its scene ends and the reference goes
// absent. Callers reach it through `_Instance` and skip the sound when it is absent.
#pragma once

#include <vector>

#include "frame/frame.h"

namespace sc {

class AudioManager : public Behaviour {
public:
    // Entry 1 is the music source; the other entries are there for the scene only.
    std::vector<Ref<AudioSource>> adSource;
    ClipRef ButtonClick = nullptr;     // menu and dialog buttons
    ClipRef ButtonClick1 = nullptr;    // choosing a magic effect
    ClipRef LevelFialSound = nullptr;  // level lost
    ClipRef LevelCompleteSound = nullptr;
    ClipRef textSound = nullptr;  // text being written out
    ClipRef enemyDiedSound = nullptr;
    ClipRef Shoot = nullptr;        // an enemy's gunshot
    ClipRef enemyPunch = nullptr;   // a hero blow landing on an enemy
    ClipRef playerPunch = nullptr;  // an enemy blow landing on the hero
    static Ref<AudioManager> _Instance;

    static void describe(Schema<AudioManager>& s) {
        s.field("adSource", &AudioManager::adSource);
        s.field("ButtonClick", &AudioManager::ButtonClick);
        s.field("ButtonClick1", &AudioManager::ButtonClick1);
        s.field("LevelFialSound", &AudioManager::LevelFialSound);
        s.field("LevelCompleteSound", &AudioManager::LevelCompleteSound);
        s.field("textSound", &AudioManager::textSound);
        s.field("enemyDiedSound", &AudioManager::enemyDiedSound);
        s.field("Shoot", &AudioManager::Shoot);
        s.field("enemyPunch", &AudioManager::enemyPunch);
        s.field("playerPunch", &AudioManager::playerPunch);
        // _Instance is static: code sets it, never a scene.
        s.method("buttonSound", &AudioManager::buttonSound);
        s.method("buttonSound1", &AudioManager::buttonSound1);
        s.method("levelFailSound", &AudioManager::levelFailSound);
        s.method("levelCompleteSound", &AudioManager::levelCompleteSound);
        s.method("txtWriteeSound", &AudioManager::txtWriteeSound);
        s.method("EnemyDeath", &AudioManager::EnemyDeath);
        s.method("OnPlayerPunchSound", &AudioManager::OnPlayerPunchSound);
        s.method("OnEnemyPunchSound", &AudioManager::OnEnemyPunchSound);
        s.method("OnShootingSound", &AudioManager::OnShootingSound);
        // Only the parameterless form can be bound by name; the clip form is for code.
        s.method("OnHuntingFishSound",
                 static_cast<void (AudioManager::*)()>(&AudioManager::OnHuntingFishSound));
        s.method("PlayBgMusic", &AudioManager::PlayBgMusic);
        s.method("stopBgMusic", &AudioManager::stopBgMusic);
    }

    void firstFrame() override;

    void buttonSound();
    void buttonSound1();
    void levelFailSound();
    void levelCompleteSound();
    void txtWriteeSound();
    void EnemyDeath();
    void OnPlayerPunchSound();
    void OnEnemyPunchSound();
    void OnShootingSound();
    void OnHuntingFishSound(ClipRef clip);
    void OnHuntingFishSound();
    void PlayBgMusic();
    void stopBgMusic();

private:
    // Plays the clip once on this object's audio source, over whatever it already plays.
    void playOnce(ClipRef clip);
    void setMusicOn(bool on);
};

}  // namespace sc
