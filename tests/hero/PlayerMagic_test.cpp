// The hero's magic attacks and the chooser panel.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "hero/PlayerScript.h"
#include "hero_fixture.h"

namespace sc::test {
namespace {

// The hero with all fifteen effect objects (switched off) and the four attack buttons.
struct MagicScene : HeroScene {
    std::array<GameObject*, 16> effect{};  // effect[1] .. effect[15]
    std::array<GameObject*, 5> button{};   // button[1] .. button[4]
    GameObject* panel = nullptr;

    void buildMagic() {
        for (int i = 1; i <= 15; ++i) {
            effect[i] = engine.spawn("Effect" + std::to_string(i));
            effect[i]->setActive(false);
        }
        for (int i = 1; i <= 4; ++i) button[i] = engine.spawn("EffectBtn" + std::to_string(i));
        panel = engine.spawn("EffectPanel");
        panel->setActive(false);
        build([&](PlayerScript& p) {
            Ref<GameObject>* fields[] = {nullptr,     &p.Effect1,  &p.Effect2,  &p.Effect3,  &p.Effect4,
                                         &p.Effect5,  &p.Effect6,  &p.Effect7,  &p.Effect8,  &p.Effect9,
                                         &p.Effect10, &p.Effect11, &p.Effect12, &p.Effect13, &p.Effect14,
                                         &p.Effect15};
            for (int i = 1; i <= 15; ++i) *fields[i] = effect[i];
            p.EffectBtn1 = button[1];
            p.EffectBtn2 = button[2];
            p.EffectBtn3 = button[3];
            p.EffectBtn4 = button[4];
            p.EffectPanel = panel;
        });
    }

    std::vector<int> activeEffects() const {
        std::vector<int> on;
        for (int i = 1; i <= 15; ++i)
            if (effect[i]->activeSelf()) on.push_back(i);
        return on;
    }
    void fire(int attack) { player->callMethod("MajicEffect1", MethodArg{attack, 0}); }
    // Runs frames until `seconds` of game time have passed since the call.
    void wait(float seconds) { engine.frames(static_cast<int>(seconds * 60.0f + 0.5f)); }
};

struct AttackCase {
    int number;
    int guard;
    const char* state;
    std::vector<int> atOnce;    // effects on right after the call
    float delay;                // 0: no delayed call
    std::vector<int> delayed;   // effects on after the delayed call
    float offAfter;             // > 0: the delayed effect goes off this long after coming on
};

std::string caseName(const ::testing::TestParamInfo<AttackCase>& info) {
    return "Attack" + std::to_string(info.param.number);
}

const AttackCase kAttacks[] = {
    {1, 1, "Attack1", {}, 0.5f, {1}, 0},
    {2, 2, "Attack2", {}, 0.5f, {2}, 0},
    {3, 3, "Attack3", {}, 0.1f, {12}, 2.8f},
    {4, 4, "Attack4", {}, 1.2f, {10}, 1.5f},
    {5, 8, "Attack5", {}, 1.0f, {8}, 0},
    {6, 4, "Attack6", {4}, 0, {4}, 0},
    {7, 13, "Attack7", {13}, 4.5f, {}, 0},  // the delayed call switches it off
    {8, 14, "Attack8", {}, 1.15f, {14}, 0},
    {9, 15, "Attack9", {}, 1.3f, {15}, 5.0f},
    {10, 10, "Attack10", {1}, 0, {1}, 0},
    {11, 11, "Attack11", {1}, 0, {1}, 0},
    {12, 12, "Attack12", {1}, 0, {1}, 0},
    {16, 7, "Attack6", {7}, 0.5f, {7}, 0},
};

class HeroMagicTable : public ::testing::TestWithParam<AttackCase> {};

TEST_P(HeroMagicTable, PlaysSwitchesAndSchedules) {
    const AttackCase& c = GetParam();
    MagicScene s;
    s.buildMagic();
    s.fire(c.number);
    EXPECT_EQ(s.anim->currentState(), c.state);
    EXPECT_EQ(s.activeEffects(), c.atOnce);
    if (c.delay > 0) {
        s.wait(c.delay - 0.05f);
        EXPECT_EQ(s.activeEffects(), c.atOnce) << "before the delayed call";
        s.wait(0.1f);
    }
    EXPECT_EQ(s.activeEffects(), c.delayed) << "after the delayed call";
    if (c.offAfter > 0) {
        s.wait(c.offAfter - 0.1f);
        EXPECT_EQ(s.activeEffects(), c.delayed) << "before the turn-off";
        s.wait(0.1f);
        EXPECT_EQ(s.activeEffects(), std::vector<int>{}) << "after the turn-off";
    }
}

TEST_P(HeroMagicTable, RefusedWhileItsGuardIsBusy) {
    const AttackCase& c = GetParam();
    MagicScene s;
    s.buildMagic();
    s.effect[c.guard]->setActive(true);
    s.fire(c.number);
    s.wait(6);
    EXPECT_NE(s.anim->currentState(), c.state);
    EXPECT_EQ(s.activeEffects(), std::vector<int>{c.guard});
}

INSTANTIATE_TEST_SUITE_P(Attacks, HeroMagicTable, ::testing::ValuesIn(kAttacks), caseName);

TEST(HeroMagic, NumbersOutsideTheTableDoNothing) {
    MagicScene s;
    s.buildMagic();
    const std::string before = s.anim->currentState();
    for (int n : {0, 13, 14, 15, 17, -1, 100}) s.fire(n);
    s.wait(6);
    EXPECT_EQ(s.activeEffects(), std::vector<int>{});
    EXPECT_EQ(s.anim->currentState(), before);
}

TEST(HeroMagic, AttackThreeHoldsOffAttackTwelve) {
    MagicScene s;
    s.buildMagic();
    s.fire(3);
    s.wait(1);
    s.fire(12);  // Effect12 came on at 0.1 s and guards attack 12
    EXPECT_EQ(s.anim->currentState(), "Attack3");
    EXPECT_FALSE(s.effect[1]->activeSelf());
    s.wait(2);  // 3 s after the first: Effect12 went off at 2.9 s
    s.fire(12);
    EXPECT_EQ(s.anim->currentState(), "Attack12");
    EXPECT_TRUE(s.effect[1]->activeSelf());
}

TEST(HeroMagic, AttackFourHoldsOffAttackTenAndSharesItsGuardWithSix) {
    MagicScene s;
    s.buildMagic();
    s.fire(4);
    s.wait(1.3f);  // Effect10 came on at 1.2 s
    s.fire(10);
    EXPECT_EQ(s.anim->currentState(), "Attack4");
    s.fire(6);  // Effect4 is still off: attack 6 passes and switches it on
    EXPECT_EQ(s.anim->currentState(), "Attack6");
    s.fire(4);
    EXPECT_EQ(s.anim->currentState(), "Attack6");
}

TEST(HeroMagic, TwoQuickCallsBothPass) {
    MagicScene s;
    s.buildMagic();
    s.fire(1);
    s.wait(0.2f);
    s.fire(1);
    s.wait(0.2f);
    EXPECT_FALSE(s.effect[1]->activeSelf());
    s.wait(0.5f);
    EXPECT_EQ(s.activeEffects(), std::vector<int>{1});
}

TEST(HeroMagic, AnEffectThatSwitchesItselfOffFreesItsAttack) {
    MagicScene s;
    s.buildMagic();
    s.effect[1]->addComponent<SelfDeactivate>()->seconds = 1;
    s.fire(1);
    s.wait(0.6f);
    ASSERT_TRUE(s.effect[1]->activeSelf());
    s.fire(11);  // Effect11 is free, but attack 11 switches Effect1 on again: it is on already
    s.anim->play("Idle");
    s.fire(1);
    EXPECT_EQ(s.anim->currentState(), "Idle");  // refused while Effect1 plays
    s.wait(1.0f);
    EXPECT_FALSE(s.effect[1]->activeSelf());
    s.fire(1);
    EXPECT_EQ(s.anim->currentState(), "Attack1");
}

TEST(HeroMagic, MissingEffectObjectsAreSkipped) {
    HeroScene s;
    s.build();
    for (int n : {1, 3, 4, 6, 7, 9, 10, 16}) s.player->callMethod("MajicEffect1", MethodArg{n, 0});
    s.engine.frames(600);
    EXPECT_EQ(s.anim->currentState(), "Attack6");
}

// ------------------------------------------------------------------------------ chooser panel

TEST(HeroMagicPanel, OpensOnceAndChoosesTheVisibleButton) {
    MagicScene s;
    s.buildMagic();
    s.player->callMethod("EffectPanelTurnOn");
    EXPECT_TRUE(s.panel->activeSelf());
    EXPECT_EQ(s.sounds("button"), 1);
    s.player->callMethod("EffectPanelTurnOn");  // already open: no sound
    EXPECT_TRUE(s.panel->activeSelf());
    EXPECT_EQ(s.sounds("button"), 1);

    s.player->callMethod("ChangeMagicEffect", MethodArg{3, 0});
    EXPECT_FALSE(s.panel->activeSelf());
    EXPECT_EQ(s.sounds("button1"), 1);
    std::vector<bool> shown;
    for (int i = 1; i <= 4; ++i) shown.push_back(s.button[i]->activeSelf());
    EXPECT_EQ(shown, (std::vector<bool>{false, false, true, false}));

    // Out of range: no button changes, the panel still closes.
    s.panel->setActive(true);
    s.player->callMethod("ChangeMagicEffect", MethodArg{5, 0});
    EXPECT_FALSE(s.panel->activeSelf());
    EXPECT_TRUE(s.button[3]->activeSelf());
    s.player->callMethod("ChangeMagicEffect", MethodArg{0, 0});
    EXPECT_TRUE(s.button[3]->activeSelf());
    EXPECT_EQ(s.sounds("button1"), 3);  // every choice clicks, the panel open or not
    EXPECT_EQ(s.sounds("button"), 1);
}

}  // namespace
}  // namespace sc::test
