// Every swing can land: the punch and kick buttons mashed at any rate, on the shipped levels,
// for the hero and for the human form. A blow counts per swing thrown, whatever the presses do
// to the swing in flight.
#include <gtest/gtest.h>

#include <string>

#include "enemies/DiraEnemyScript.h"
#include "enemies/EnemyScript.h"
#include "frame/frame.h"
#include "host/animation/animation.h"
#include "host/engine/engine.h"

using namespace sc;

namespace {

// The target's own blows are taken away, so that nothing but the presses cuts a swing short.
void disarm(GameObject& o) {
    for (GameObject* c : o.children()) {
        if (c->compareTag(tags::EPunch) || c->compareTag(tags::EKick)) c->setActive(false);
        disarm(*c);
    }
}

struct Mash {
    const char* level;
    const char* target;     // an enemy that counts the health each blow takes
    const char* button;     // the screen control pressed
    const char* swing;      // the attacker's animation state of one swing
    float pressesPerSecond;
};

std::string nameOf(const Mash& m) {
    return std::string(m.level) + " " + m.button + " at " + std::to_string(m.pressesPerSecond) + "/s";
}

void PrintTo(const Mash& m, std::ostream* os) { *os << nameOf(m); }

class Melee : public ::testing::TestWithParam<Mash> {};

TEST_P(Melee, MashingTheButtonLandsOneBlowPerSwing) {
    const Mash& m = GetParam();
    SCOPED_TRACE(nameOf(m));
    host::Engine engine;
    time::setScale(1);
    ASSERT_TRUE(engine.loadScene(m.level));
    engine.frame();
    engine.click("/Canvas/TaskPanel/Close");
    engine.frame();
    GameObject* hero = scene::findWithTag(tags::Player);
    GameObject* target = scene::findByPath(m.target);
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(target, nullptr);
    disarm(*target);
    // Health enough for every blow of the run, read back as it falls.
    auto* giant = target->getComponent<DiraEnemyScript>();
    auto* enemy = target->getComponent<EnemyScript>();
    ASSERT_TRUE(giant || enemy);
    if (giant) giant->EnemyHealth = 1e6f;
    if (enemy) enemy->EnemyHealth = 1e6f;
    auto health = [&] { return giant ? giant->EnemyHealth : enemy->EnemyHealth; };
    const float perBlow = giant ? giant->playerHit : enemy->playerHit;

    // Face to face, close enough for either blow.
    Vec3 ahead = target->transform().forward();
    ahead.y = 0;
    ahead = ahead.normalized();
    hero->transform().setPosition(target->transform().position() + ahead * (giant ? 2.3f : 1.5f));
    hero->transform().setRotation(Quat::lookRotation(-ahead));
    target->transform().setRotation(Quat::lookRotation(ahead));
    engine.frame();

    auto* anim = hero->getComponent<Animator>();
    ASSERT_NE(anim, nullptr);
    const float start = health();
    int swings = 0;
    unsigned lastSerial = AnimatorState::ensure(*anim).serial;
    auto countSwing = [&] {
        const unsigned serial = AnimatorState::ensure(*anim).serial;
        if (serial != lastSerial && anim->currentStateName() == m.swing) ++swings;
        lastSerial = serial;
    };
    const int every = static_cast<int>(60 / m.pressesPerSecond);
    const int seconds = 6;
    for (int f = 0; f < seconds * 60; ++f) {
        if (f % every == 0) engine.click(std::string("/Canvas/Controls/") + m.button);
        engine.frame();
        countSwing();
    }
    // The last swing plays out.
    for (int f = 0; f < 60; ++f) {
        engine.frame();
        countSwing();
    }
    const int blows = static_cast<int>((start - health()) / perBlow + 0.5f);
    EXPECT_EQ(blows, swings) << "one blow per swing";
    // The presses were not lost either: a swing follows the last as soon as it has struck.
    EXPECT_GE(swings, std::min(static_cast<int>(m.pressesPerSecond * seconds), seconds)) << "swings thrown";
}

std::vector<Mash> mashes() {
    std::vector<Mash> out;
    for (float rate : {1.0f, 2.0f, 3.0f, 5.0f, 7.5f, 10.0f}) {
        out.push_back({"Level5", "/Enemies/Giant", "PunchButton", "Punch", rate});
        out.push_back({"Level5", "/Enemies/Giant", "KickButton", "Kick", rate});
        out.push_back({"Level3", "/Enemies/Enemy1", "PunchButton", "Attack", rate});
        out.push_back({"Level3", "/Enemies/Enemy1", "KickButton", "Kick", rate});
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(PressRates, Melee, ::testing::ValuesIn(mashes()), [](const auto& info) {
    std::string n = nameOf(info.param);
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
});

}  // namespace
