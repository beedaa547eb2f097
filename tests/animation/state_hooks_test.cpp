// The game's animation state hooks, on the shipped controllers of the hero and the human form.
#include <gtest/gtest.h>

#include "enemies/EnemyBehaviourScript.h"
#include "enemies/EnemyScript.h"
#include "frame/frame.h"
#include "hero/DiraBehaviourScript.h"
#include "hero/HumanBehaviourScript.h"
#include "hero/HumanScript.h"
#include "hero/PlayerScript.h"
#include "host/animation/animation.h"
#include "host/engine/engine.h"

using namespace sc;

namespace {

// Each test on this fixture gets a fresh engine holding one hero. The tests push the hero through
// the input axes, through `play` or through the player's own methods, then compare the animator's
// state name with the value the hooks left in `player`.
struct HeroOnItsController : ::testing::Test {
    host::Engine engine;
    GameObject* hero = nullptr;
    Animator* anim = nullptr;
    PlayerScript* player = nullptr;
    CharacterController* cc = nullptr;

    // The controller, the animator and its controller name are in place before the player script
    // is added. The single frame at the end lets the set-up take effect before a test body touches
    // the animator.
    void SetUp() override {
        hero = engine.spawn("Hero");
        hero->setTag(std::string(tags::Player));
        cc = hero->addComponent<CharacterController>();
        anim = hero->addComponent<Animator>();
        anim->controller = "hero";
        player = engine.add<PlayerScript>(hero);
        cc->grounded_ = true;  // standing; nothing moves the controller in these fixtures
        engine.frame();
    }
    DiraAnimationStates state() const { return player->currentState; }
};

}  // namespace

// Several animation states may share one value: TurnLeft counts as Walk, and Attack12 as Punch.
TEST_F(HeroOnItsController, EachStateEnteredWritesItsValueIntoThePlayer) {
    struct Case {
        const char* play;
        DiraAnimationStates expected;
    } cases[] = {
        {"Punch", DiraAnimationStates::Punch},   {"Kick", DiraAnimationStates::Kick},
        {"Hitimpact", DiraAnimationStates::Gothit}, {"Jump", DiraAnimationStates::Jump},
        {"Run", DiraAnimationStates::Run},       {"TurnLeft", DiraAnimationStates::Walk},
        {"Idle", DiraAnimationStates::Idle},     {"Attack12", DiraAnimationStates::Punch},
    };
    // The cases run on one hero, so their order matters: no two neighbours expect the same value,
    // and a hook that wrote nothing would leave the previous case's value and fail. Attack12, for
    // one, follows Idle and not the first Punch.
    for (auto& c : cases) {
        SCOPED_TRACE(c.play);
        anim->play(c.play);
        EXPECT_EQ(state(), c.expected) << "written at once, within play";
    }
}

TEST_F(HeroOnItsController, TheJoystickDrivesStatesAndTheIdleDanceWakesOnAPush) {
    engine.input().setAxis(inputs::Vertical, 1);
    engine.frames(2);
    EXPECT_EQ(anim->currentState(), "Run");
    EXPECT_EQ(state(), DiraAnimationStates::Run);
    EXPECT_GT(anim->rootForwardSpeed(), 0.0f);

    engine.input().setAxis(inputs::Vertical, 0);
    engine.frames(2);
    EXPECT_EQ(anim->currentState(), "Idle");
    EXPECT_EQ(state(), DiraAnimationStates::Idle);

    // 480 frames make 8 s at sixty a second, one second beyond the idle limit.
    engine.frames(8 * 60);  // more than 7 s of idling
    EXPECT_EQ(anim->currentState(), "Dance");
    EXPECT_EQ(state(), DiraAnimationStates::Idle) << "dancing still counts as idle, so a push can wake him";

    engine.input().setAxis(inputs::Horizontal, 1);
    engine.frames(3);
    EXPECT_EQ(anim->currentState(), "TurnRight");
    // The push has to clear the parameter as well as leave the state.
    EXPECT_FALSE(anim->getBool(params::Dance));
}

TEST_F(HeroOnItsController, APunchSwitchesTheHitVolumeOnAndOffAgain) {
    auto* volume = engine.spawn("PunchVolume");
    auto* collider = volume->addComponent<Collider>();
    collider->isTrigger = true;
    // Off from the start, so that only the punch can account for the volume being seen on.
    collider->setEnabled(false);
    player->punch = volume;
    player->Punch();
    bool wasOn = false;
    for (int i = 0; i < 40; ++i) {
        engine.frame();
        // Sampled after every frame and latched, because the volume is off again by the end of the
        // loop and a single look there would miss it.
        wasOn |= collider->enabled();
    }
    EXPECT_TRUE(wasOn);
    EXPECT_FALSE(collider->enabled());
    EXPECT_EQ(anim->currentState(), "Idle");
    EXPECT_EQ(state(), DiraAnimationStates::Idle);
}

TEST(HumanOnItsController, StatesEnteredAreWrittenIntoTheHumanForm) {
    host::Engine engine;
    auto* body = engine.spawn("Human");
    auto* anim = body->addComponent<Animator>();
    anim->controller = "human";
    auto* human = engine.add<HumanScript>(body);
    engine.frame();
    human->Punch();
    EXPECT_EQ(anim->currentState(), "Attack");
    EXPECT_EQ(human->currentState, HumanAnimationStates::Punch);
    // Unlike the punch above, which shows at once, a parameter needs a frame before the state
    // changes.
    anim->setBool(params::Death, true);
    engine.frame();
    EXPECT_EQ(human->currentState, HumanAnimationStates::Death);
}

// There is no PlayerScript here for the hero's hooks to write to; the state must still be entered
// and keep running.
TEST(StateHooks, AnAnimatedObjectWithoutTheBehaviourIsSkipped) {
    host::Engine engine;
    auto* anim = engine.spawn("Dummy")->addComponent<Animator>();
    anim->controller = "hero";
    engine.frame();
    anim->play("Punch");
    engine.frames(3);
    EXPECT_EQ(anim->currentState(), "Punch");
}

TEST(EnemyOnItsController, TheHookFindsItsEnemyAndPassesNothingOn) {
    host::Engine engine;
    auto* body = engine.spawn("Enemy");
    auto* anim = body->addComponent<Animator>();
    anim->controller = "enemy";
    auto* enemy = engine.add<EnemyScript>(body);
    engine.frame();
    // Read after the first frame, so that it is the health the enemy has once set up.
    const float health = enemy->EnemyHealth;
    // `play` enters GotHit at once, before the parameter leads on to Death, so both states' hooks
    // get their entry.
    anim->play(states::GotHit);
    anim->setBool(params::Death, true);
    engine.frames(3);
    EXPECT_EQ(anim->currentState(), "Death");
    EXPECT_EQ(enemy->EnemyHealth, health);
    EXPECT_FALSE(enemy->death) << "entering the death state tells the enemy nothing";
    // The loop below dereferences this, so the test must stop here if it is null.
    ASSERT_NE(anim->state, nullptr);
    int hooks = 0;
    // Hooks are held per state. Those of another type fail the cast, and those without an enemy
    // are passed over, which leaves the hooks that found theirs.
    for (auto& perState : anim->state->hooks)
        for (auto& h : perState)
            if (auto* e = dynamic_cast<EnemyBehaviourScript*>(h.get()); e && e->enemy) {
                EXPECT_EQ(e->enemy.get(), enemy);
                ++hooks;
            }
    EXPECT_EQ(hooks, 3) << "Idle, GotHit and Death were entered";
}
