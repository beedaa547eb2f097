#include "missions/GameManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "audio/AudioManager.h"
#include "frontend/menu_steps.h"
#include "meta/AdsNetworkId.h"

namespace sc {

namespace {

void show(const Ref<GameObject>& object, bool shown) {
    if (auto* o = object.get()) o->setActive(shown);
}

// Whole seconds toward zero, held inside int for any time a scene can give.
int wholeSeconds(float t) {
    if (std::isnan(t)) return 0;
    constexpr float lo = static_cast<float>(std::numeric_limits<int>::min());
    constexpr float hi = static_cast<float>(std::numeric_limits<int>::max());
    if (t <= lo) return std::numeric_limits<int>::min();
    if (t >= hi) return std::numeric_limits<int>::max();
    return static_cast<int>(t);
}

void showInterstitial() {
    if (auto* ads = AdsNetworkId::Instance.get()) ads->ShowInterstitialAdM();
}

}  // namespace

std::string GameManager::clockText(int minutes, int seconds) {
    std::string s = std::to_string(minutes) + ":";
    if (seconds < 0) s += "-";
    const int a = std::abs(seconds);
    if (a < 10) s += "0";
    return s + std::to_string(a);
}

void GameManager::firstFrame() {
    show(WeaponChangeButton, false);
}

void GameManager::everyFrame() {
    checkVictory();

    if (!islevelfailed) {
        // The player may ask for a slower clock in the settings; as made, it counts game time.
        time -= sc::time::deltaTime() * std::clamp(prefs::getFloat(settings::kClockAssist, 1), 0.25f, 1.0f);
        // From the whole seconds of the previous frame: the label lags one frame.
        minutes = time2 / 60;
        seconds = time2 % 60;
    }
    if (time2 >= 0 && !islevelfailed) {
        time2 = wholeSeconds(time);
        if (auto* label = timerLabel.get()) label->setText(clockText(minutes, seconds));
    }
    if (time2 < 0 && !islevelfailed) loseByTimeOut();
}

void GameManager::checkVictory() {
    enemyCount = static_cast<int>(scene::countWithTag(tags::Surrender));
    if (enemyCount != 0 || victoryScheduled_) return;
    // Once declared it stands: a marker that comes back during the 2 s changes nothing.
    victoryScheduled_ = true;
    invoke(calls::won, 2.0f);
}

void GameManager::loseByTimeOut() {
    islevelfailed = true;
    show(youLose, true);
    app::levelEnded(false);
    showInterstitial();
    audio::setListenerPaused(true);
    show(Controls, false);
    show(controls2, false);
    // Also holds back a victory still pending from the last 2 s.
    sc::time::setScale(0);
}

void GameManager::won() {
    if (auto* sounds = AudioManager::_Instance.get()) sounds->levelCompleteSound();
    show(youWin, true);
    app::levelEnded(true);
    // The win itself opens the next level, so that leaving by the win panel's Home button (or
    // closing the game) keeps the progress the next-level button would have stored.
    if (auto next = menu::levelAfter(scene::activeName()); !next.empty()) menu::storeReached(next);
    showInterstitial();
    sc::time::setScale(0);
}

void GameManager::Win() {
    show(youWin, true);
}

void GameManager::RestartGame() {
    // Pressed on a frozen, silenced end panel: the time scale and the listener pause would
    // otherwise carry over and leave the new level frozen and silent.
    sc::time::setScale(1);
    audio::setListenerPaused(false);
    scene::load(scenes::Level1);
}

void GameManager::rageFull() {
    if (auto* slider = rageSlider.get()) slider->setValue(100);
}

void GameManager::flyFunction() {
    if (Shift)
        land();
    else
        takeOff();
}

void GameManager::takeOff() {
    app::log("sakadask");
    if (auto* hero = playerScript.get()) audio::playAt("takeoff", hero->transform().position());
    for (auto* b : {&MagicDetectButton1, &MagicDetectButton2, &MagicDetectButton3, &MagicDetectButton4, &Jump,
                    &Punch, &Kick, &spinnerButton})
        show(*b, false);
    show(flyUp, true);
    show(flyDown, true);
    if (auto* hero = playerScript.get()) hero->flying = true;
    if (auto* a = anim.get()) a->setBool(params::Fly, true);
    if (auto* p = post.get()) p->setVignette(true);
    Shift = true;
    app::log("Flying End Mode....");
}

void GameManager::land() {
    if (auto* hero = playerScript.get()) audio::playAt("landing", hero->transform().position());
    if (auto* hero = playerScript.get()) hero->flying = false;
    // The magic buttons come back as the second and fourth only, whatever showed before.
    show(MagicDetectButton1, false);
    show(MagicDetectButton2, true);
    show(MagicDetectButton3, false);
    show(MagicDetectButton4, true);
    for (auto* b : {&Jump, &Punch, &spinnerButton, &Kick}) show(*b, true);
    show(flyUp, false);
    show(flyDown, false);
    if (auto* a = anim.get()) a->setBool(params::Fly, false);
    if (auto* p = post.get()) p->setVignette(false);
    Shift = false;
}

SC_BEHAVIOUR(GameManager);

}  // namespace sc
