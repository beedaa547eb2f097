// The level's referee: counts the enemies still to beat, runs the countdown on screen, and
// declares the victory or the time-out defeat. It also holds the buttons and references that
// flight mode switches, and the level buttons bound to its named methods.
//
// Won: 2 s of game time after the first frame that finds no active "Surrender" marker, once.
// Lost: in the frame in which the countdown falls to -1 (the clock shows 0:00 for the last two
// seconds, because whole seconds are taken by truncation toward zero).
#pragma once

#include <string>

#include "frame/frame.h"
#include "hero/PlayerScript.h"

namespace sc {

class GameManager : public Behaviour {
public:
    Ref<GameObject> win;     // not read; kept so scenes can bind it
    int enemyCount = 0;      // active "Surrender" markers found this frame
    Ref<GameObject> youWin;  // victory panel
    Ref<GameObject> Dira;
    Ref<GameObject> humanDira;
    Ref<Slider> rageSlider;  // filled by rageFull
    float timer = 0;
    float humanTimer = 0;
    Ref<GameObject> rageButton;
    Vec3 diraPosition{};
    Vec3 humanPosition{};
    Ref<GameObject> diraCamera;
    Ref<GameObject> humanCamera;
    bool Transform = false;
    Ref<ParticleEffect> par;
    Ref<ParticleEffect> par2;
    Ref<GameObject> Punch;  // ground controls, swapped out during flight
    Ref<GameObject> Kick;
    Ref<GameObject> Jump;
    Ref<GameObject> HumanPunch;
    Ref<GameObject> HumanKick;
    Ref<GameObject> HumanJump;
    float rageValue = 0;
    Ref<GameObject> flyButton;
    Ref<GameObject> spinnerButton;
    Ref<PlayerScript> playerScript;  // told when the hero flies
    Ref<GameObject> flyUp;           // climb and descend, shown during flight
    Ref<GameObject> flyDown;
    Ref<Animator> anim;         // the hero's; receives "Fly"
    bool Shift = false;         // flight mode on
    Ref<TextLabel> timerLabel;  // the countdown on screen
    float time = 0;             // remaining seconds, counting down in game time
    int minutes = 0;
    int seconds = 0;
    int time2 = 0;               // remaining whole seconds, `time` truncated toward zero
    bool islevelfailed = false;  // the time-out defeat has been declared
    Ref<GameObject> youLose;     // defeat panel
    Ref<GameObject> Controls;    // the two groups of on-screen controls, hidden at defeat
    Ref<GameObject> controls2;
    Ref<GameObject> Clock;
    Ref<PostProcessProfile> post1;
    Ref<PostProcessProfile> post;  // its vignette marks flight
    Ref<GameObject> MagicDetectButton1;
    Ref<GameObject> MagicDetectButton2;
    Ref<GameObject> MagicDetectButton3;
    Ref<GameObject> MagicDetectButton4;
    Ref<GameObject> WeaponChangeButton;  // hidden when the level starts

    static void describe(Schema<GameManager>& s) {
        s.field("win", &GameManager::win);
        s.field("enemyCount", &GameManager::enemyCount);
        s.field("youWin", &GameManager::youWin);
        s.field("Dira", &GameManager::Dira);
        s.field("humanDira", &GameManager::humanDira);
        s.field("rageSlider", &GameManager::rageSlider);
        s.field("timer", &GameManager::timer);
        s.field("humanTimer", &GameManager::humanTimer);
        s.field("rageButton", &GameManager::rageButton);
        s.field("diraPosition", &GameManager::diraPosition);
        s.field("humanPosition", &GameManager::humanPosition);
        s.field("diraCamera", &GameManager::diraCamera);
        s.field("humanCamera", &GameManager::humanCamera);
        s.field("Transform", &GameManager::Transform);
        s.field("par", &GameManager::par);
        s.field("par2", &GameManager::par2);
        s.field("Punch", &GameManager::Punch);
        s.field("Kick", &GameManager::Kick);
        s.field("Jump", &GameManager::Jump);
        s.field("HumanPunch", &GameManager::HumanPunch);
        s.field("HumanKick", &GameManager::HumanKick);
        s.field("HumanJump", &GameManager::HumanJump);
        s.field("rageValue", &GameManager::rageValue);
        s.field("flyButton", &GameManager::flyButton);
        s.field("spinnerButton", &GameManager::spinnerButton);
        s.field("playerScript", &GameManager::playerScript);
        s.field("flyUp", &GameManager::flyUp);
        s.field("flyDown", &GameManager::flyDown);
        s.field("anim", &GameManager::anim);
        s.field("Shift", &GameManager::Shift, Private);
        s.field("timerLabel", &GameManager::timerLabel);
        s.field("time", &GameManager::time);
        s.field("minutes", &GameManager::minutes, Private);
        s.field("seconds", &GameManager::seconds, Private);
        s.field("time2", &GameManager::time2);
        s.field("islevelfailed", &GameManager::islevelfailed);
        s.field("youLose", &GameManager::youLose);
        s.field("Controls", &GameManager::Controls);
        s.field("controls2", &GameManager::controls2);
        s.field("Clock", &GameManager::Clock);
        s.field("post1", &GameManager::post1);
        s.field("post", &GameManager::post);
        s.field("MagicDetectButton1", &GameManager::MagicDetectButton1);
        s.field("MagicDetectButton2", &GameManager::MagicDetectButton2);
        s.field("MagicDetectButton3", &GameManager::MagicDetectButton3);
        s.field("MagicDetectButton4", &GameManager::MagicDetectButton4);
        s.field("WeaponChangeButton", &GameManager::WeaponChangeButton);
        s.method("won", &GameManager::won);
        s.method("Win", &GameManager::Win);
        s.method("RestartGame", &GameManager::RestartGame);
        s.method("rageFull", &GameManager::rageFull);
        s.method("flyFunction", &GameManager::flyFunction);
    }

    void firstFrame() override;
    void everyFrame() override;

    // Victory: the level-complete sound, the win panel, an interstitial, and time stops.
    void won();
    // Shows the win panel only.
    void Win();
    // Back to the first level, with time running and sound unpaused.
    void RestartGame();
    void rageFull();
    // Flight mode on or off: swaps the ground controls for the climb and descend buttons.
    void flyFunction();

    // "{minutes}:{seconds, two digits}", as the countdown shows it.
    static std::string clockText(int minutes, int seconds);

private:
    void checkVictory();
    void loseByTimeOut();
    void takeOff();
    void land();

    // The victory is declared once: set when `won` is scheduled.
    bool victoryScheduled_ = false;
};

}  // namespace sc
