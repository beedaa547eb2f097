/*
 * Exercises the hero's script through its inputs (stick, keyboard, grounded flag, blows, method
 * names) and reads the results from animator parameters, screen objects, health and recorded
 * sounds. Most tests use the shared scene fixture, whose build() callback changes script fields
 * before the hero starts; tests of scene loading bring their own engine. The idle dance tests run
 * on quarter-second frames so that the timer takes exact values. The audio pause and the time
 * scale are set through free functions rather than on the scene, so tests that leave them changed
 * put them back at the end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "hero/PlayerScript.h"
#include "hero_fixture.h"

namespace sc::test {
namespace {

// ------------------------------------------------------------------------------ joystick

struct StickStep {
    // Axis values applied before the step's single frame.
    float h, v;
    // The animator parameters expected once that frame has run.
    bool run, turnRight, turnLeft;
};

// The steps of a case run in order on one hero, so a parameter left on by one step is still on in
// the next.
struct StickCase {
    const char* name;
    std::vector<StickStep> steps;
};

class HeroStick : public ::testing::TestWithParam<StickCase> {};

TEST_P(HeroStick, ParametersAfterEveryFrame) {
    HeroScene s;
    s.build();
    int i = 0;
    for (const StickStep& step : GetParam().steps) {
        s.engine.input().setAxis("Horizontal", step.h);
        s.engine.input().setAxis("Vertical", step.v);
        // One frame per step: the parameters must follow the stick in the same frame.
        s.engine.frame();
        // Adds the step's number and axes to any failure below, since all steps share the same
        // lines.
        SCOPED_TRACE(::testing::Message() << "step " << i++ << " h=" << step.h << " v=" << step.v);
        EXPECT_EQ(s.param("Run"), step.run);
        EXPECT_EQ(s.param("TurnRight"), step.turnRight);
        EXPECT_EQ(s.param("TurnLeft"), step.turnLeft);
        EXPECT_EQ(s.player->h, step.h);
        EXPECT_EQ(s.player->v, step.v);
    }
}

// The three flags in each row are Run, TurnRight and TurnLeft. In these rows a nonzero vertical
// axis means Run and clears both turns, whatever its sign: {-1, -0.2} runs although the stick is
// pulled back and hard left.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeroStick,
    ::testing::Values(
        StickCase{"AtRest", {{0, 0, false, false, false}}},
        StickCase{"ForwardIgnoresSideways",
                  {{0.7f, 1, true, false, false}, {-1, -0.2f, true, false, false}, {0, 0, false, false, false}}},
        StickCase{"TurnOnTheSpot",
                  {{0.5f, 0, false, true, false}, {0, 0, false, false, false}, {-0.5f, 0, false, false, true}}},
        // Crossing from right to left without a frame at exactly 0 leaves both turns on until
        // the stick is released or pushed forward.
        StickCase{"SignFlipKeepsBothTurns",
                  {{1, 0, false, true, false},
                   {-1, 0, false, true, true},
                   {0.3f, 0, false, true, true},
                   {0.3f, 0.01f, true, false, false}}},
        // Exact comparisons: the tiniest push counts.
        StickCase{"TinyValuesCount", {{1e-7f, 0, false, true, false}, {0, -1e-7f, true, false, false}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------------------ airborne

TEST(HeroAirborne, WalkingOffALedgeShowsTakeOffInTheSameFrame) {
    HeroScene s;
    s.build();
    EXPECT_FALSE(s.param("Jump"));
    EXPECT_FALSE(s.flyingButton->activeSelf());

    // The flag is set by hand, so the test needs no ledge; one frame each way must be enough for
    // both the parameter and the button.
    s.cc->grounded_ = false;
    s.engine.frame();
    EXPECT_TRUE(s.param("Jump"));
    EXPECT_TRUE(s.flyingButton->activeSelf());

    s.cc->grounded_ = true;
    s.engine.frame();
    EXPECT_FALSE(s.param("Jump"));
    EXPECT_FALSE(s.flyingButton->activeSelf());
}

TEST(HeroAirborne, FlyingLeavesJumpAndTakeOffButtonAlone) {
    HeroScene s;
    s.build();
    s.cc->grounded_ = false;
    s.engine.frame();  // airborne on foot: "Jump" on, button shown
    // The flag is raised while "Jump" and the button are on, so the landing that follows would
    // switch both off if the walking rules still applied.
    s.player->flying = true;

    s.cc->grounded_ = true;
    s.engine.frames(3);
    EXPECT_TRUE(s.param("Jump"));
    EXPECT_TRUE(s.flyingButton->activeSelf());

    // Now the opposite direction: the button is hidden by hand, and being airborne in flight must
    // not bring it back.
    s.flyingButton->setActive(false);
    s.cc->grounded_ = false;
    s.engine.frames(3);
    EXPECT_TRUE(s.param("Jump"));
    EXPECT_FALSE(s.flyingButton->activeSelf());

    // The ground rules for running still apply in flight.
    s.cc->grounded_ = true;
    s.engine.input().setAxis("Vertical", 1);
    s.engine.frame();
    EXPECT_TRUE(s.param("Run"));
}

// ------------------------------------------------------------------------------ idle dance

// A quarter-second frame makes the timer exact, so "more than 7" can be tested at its edge.
host::EngineOptions quarterFrames() {
    // 0.25 has an exact binary form, so adding it repeatedly gives sums without rounding error.
    host::EngineOptions o;
    o.frameTime = 0.25f;
    return o;
}

// idleTime is the rate at which the timer grows: each idle frame adds idleTime times the frame
// time.
struct DanceCase {
    const char* name;
    float idleTime, h, v;
    int framesOff, framesOn;  // "Dance" is still off after framesOff frames, on after framesOn
};

class HeroDance : public ::testing::TestWithParam<DanceCase> {};

TEST_P(HeroDance, StartsAfterTheTimerPassesSeven) {
    const DanceCase& c = GetParam();
    HeroScene s(quarterFrames());
    // The rate is set before the first frame, since build() runs a frame that already counts.
    s.build([&](PlayerScript& p) { p.idleTime = c.idleTime; });
    s.engine.input().setAxis("Horizontal", c.h);
    s.engine.input().setAxis("Vertical", c.v);
    // build() ran one frame before the stick moved; count from there.
    s.engine.frames(c.framesOff - 1);
    // The timer stands at exactly 7 here, which is not yet enough: the dance needs more than 7.
    EXPECT_FALSE(s.param("Dance"));
    s.engine.frames(c.framesOn - c.framesOff);
    EXPECT_TRUE(s.param("Dance"));
}

// At rate 1 each frame adds 0.25, so 28 frames give 7.0 and 29 give 7.25. At rate 2 each adds 0.5,
// so 14 frames give 7.0 and 15 give 7.5.
INSTANTIATE_TEST_SUITE_P(Cases, HeroDance,
                         ::testing::Values(DanceCase{"DefaultRate", 1, 0, 0, 28, 29},        // 7 s, then 7.25 s
                                           DanceCase{"DoubleRate", 2, 0, 0, 14, 15},         // 3.5 s
                                           DanceCase{"StickLeft", 1, -1, 0, 28, 29},         // negative axes
                                           DanceCase{"StickBack", 1, 0, -0.5f, 28, 29}),     // do not wake him
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HeroDance, PositiveStickKeepsHimAwake) {
    for (auto [h, v] : {std::pair{0.2f, 0.0f}, std::pair{0.0f, 0.2f}}) {
        HeroScene s(quarterFrames());
        s.build();
        // With build's frame this is 41 frames, or 10.25 s, so he is dancing before the stick
        // moves.
        s.engine.frames(40);
        ASSERT_TRUE(s.param("Dance"));
        s.engine.input().setAxis("Horizontal", h);
        s.engine.input().setAxis("Vertical", v);
        s.engine.frames(2);  // the stick is read after one frame and acted on in the next
        EXPECT_FALSE(s.param("Dance")) << h << "," << v;
        EXPECT_EQ(s.player->timer, 0);
    }
}

TEST(HeroDance, FrozenAtTimeScaleZero) {
    HeroScene s(quarterFrames());
    s.build();
    s.engine.frames(7);
    const float before = s.player->timer;
    // 8 frames including build's, at 0.25 s each.
    EXPECT_EQ(before, 2.0f);
    time::setScale(0);
    // At normal speed 100 frames would add 25 s and start the dance, so an unchanged timer shows
    // that it follows scaled time.
    s.engine.frames(100);
    EXPECT_EQ(s.player->timer, before);
    EXPECT_FALSE(s.param("Dance"));
    // Restores the scale for the tests that run after this one.
    time::setScale(1);
}

TEST(HeroDance, ResetByAttackJumpAndHitStates) {
    for (auto state : {DiraAnimationStates::Punch, DiraAnimationStates::Kick, DiraAnimationStates::Jump,
                       DiraAnimationStates::Gothit}) {
        HeroScene s(quarterFrames());
        s.build();
        // 31 frames with build's, or 7.75 s, so the dance is on and each state has something to
        // reset.
        s.engine.frames(30);
        ASSERT_TRUE(s.param("Dance"));
        // The state is written directly, in place of the animator's state hooks, so the timer rule
        // is tested alone.
        s.player->currentState = state;
        s.engine.frame();
        EXPECT_FALSE(s.param("Dance")) << static_cast<int>(state);
        EXPECT_EQ(s.player->timer, 0) << static_cast<int>(state);
    }
}

TEST(HeroDance, WalkAndRunNeitherGrowNorReset) {
    for (auto state : {DiraAnimationStates::Walk, DiraAnimationStates::Run}) {
        HeroScene s(quarterFrames());
        s.build();
        s.engine.frames(9);  // 2.5 s counted (build's frame included)
        s.player->currentState = state;
        // These 12.5 s would start the dance if walking or running counted as idling.
        s.engine.frames(50);
        EXPECT_EQ(s.player->timer, 2.5f) << static_cast<int>(state);
        s.player->currentState = DiraAnimationStates::Idle;
        // 19 more frames add 4.75 to the 2.5 kept from before, which gives 7.25 and passes the
        // limit of 7.
        s.engine.frames(19);  // 7.25 s
        EXPECT_TRUE(s.param("Dance"));
    }
}

// ------------------------------------------------------------------------------ keyboard punch

TEST(HeroKeyboard, HoldingXPunchesEveryFrame) {
    HeroScene s;
    s.build();
    // The key goes down once and stays down, so ten punches in ten frames show that holding
    // counts, not only the press.
    s.engine.input().setKey("x", true);
    int fired = 0;
    for (int i = 0; i < 10; ++i) {
        s.engine.frame();
        if (s.anim->triggerSet("Punch")) ++fired;
        s.anim->resetTrigger("Punch");  // as a transition would consume it
    }
    EXPECT_EQ(fired, 10);
    // Each punch also writes one "Punch" line to the log, a second count that does not depend on
    // the trigger being cleared.
    EXPECT_EQ(s.engine.recorder().countLog("Punch"), 10);

    s.engine.input().setKey("x", false);
    s.engine.frames(5);
    EXPECT_FALSE(s.anim->triggerSet("Punch"));
    EXPECT_EQ(s.engine.recorder().countLog("Punch"), 10);
}

// ------------------------------------------------------------------------------ health

TEST(HeroHealth, EnemyBlowsCountDownToDeathAndDeathRepeats) {
    HeroScene s;
    s.build();
    Collider* fist = s.volume("EPunch");
    Collider* boot = s.volume("EKick");
    // Fist and boot alternate at 5 health each: 100 - 19 * 5 = 5, one blow short of death.
    for (int i = 0; i < 19; ++i) s.blow(i % 2 ? *boot : *fist);
    EXPECT_EQ(s.player->currentHealth, 5);
    EXPECT_EQ(s.slider->value, 5.0f);
    EXPECT_EQ(s.anim->currentState(), "Hitimpact");
    EXPECT_FALSE(s.param("Death"));
    EXPECT_TRUE(s.controls->activeSelf());
    EXPECT_FALSE(s.youLose->activeSelf());
    EXPECT_FALSE(audio::listenerPaused());
    // The hit sound belongs to each blow, so it counts along with them and goes on after death.
    EXPECT_EQ(s.sounds("playerPunch"), 19);
    EXPECT_EQ(s.sounds("levelFail"), 0);

    s.blow(*fist);  // the 20th
    EXPECT_EQ(s.player->currentHealth, 0);
    EXPECT_TRUE(s.param("Death"));
    EXPECT_FALSE(s.controls->activeSelf());
    EXPECT_TRUE(s.youLose->activeSelf());
    EXPECT_TRUE(audio::listenerPaused());
    EXPECT_EQ(s.sounds("playerPunch"), 20);
    EXPECT_EQ(s.sounds("levelFail"), 1);  // asked for after the pause, so it is not heard

    // Nothing remembers the death: the next blow runs the death steps again.
    audio::setListenerPaused(false);
    s.controls->setActive(true);
    s.youLose->setActive(false);
    s.blow(*boot);
    // Health is not held at zero; both the field and the slider go on to -5.
    EXPECT_EQ(s.player->currentHealth, -5);
    EXPECT_EQ(s.slider->value, -5.0f);
    EXPECT_FALSE(s.controls->activeSelf());
    EXPECT_TRUE(s.youLose->activeSelf());
    EXPECT_TRUE(audio::listenerPaused());
    EXPECT_EQ(s.sounds("playerPunch"), 21);
    EXPECT_EQ(s.sounds("levelFail"), 2);
    // The pause outlives this scene, so it is lifted for the tests that follow.
    audio::setListenerPaused(false);
}

TEST(HeroHealth, OnlyEnemyVolumesHurt) {
    HeroScene s;
    s.build();
    // The last tag differs from "EPunch" only in case, so the comparison has to be exact.
    for (const char* tag : {"Punch", "Kick", "HPunch", "HKick", "Bullet", "Untagged", "epunch"}) {
        s.blow(*s.volume(tag));
        EXPECT_EQ(s.player->currentHealth, 100) << tag;
    }
    EXPECT_NE(s.anim->currentState(), "Hitimpact");
    // The slider is not filled at the start. It reads 0 although health is 100, because it is
    // written at the first loss.
    EXPECT_EQ(s.slider->value, 0.0f);
    EXPECT_EQ(s.allSounds(), 0u);
}

TEST(HeroHealth, BulletsCostAmountSilently) {
    HeroScene s;
    s.build([](PlayerScript& p) {
        // 12 health at 4 a bullet: 8, 4, then 0 with the third.
        p.startingHealth = 12;
        p.amount = 4;
    });
    GameObject* bullet = &s.volume("Bullet")->gameObject();
    GameObject* rock = &s.volume("Untagged")->gameObject();

    // A solid contact without the Bullet tag costs nothing.
    s.contact(*rock);
    EXPECT_EQ(s.player->currentHealth, 12);
    s.contact(*bullet);
    s.contact(*bullet);
    EXPECT_EQ(s.player->currentHealth, 4);
    EXPECT_EQ(s.anim->currentState(), "Hitimpact");
    s.contact(*bullet);
    EXPECT_EQ(s.player->currentHealth, 0);
    EXPECT_TRUE(s.param("Death"));
    EXPECT_FALSE(s.controls->activeSelf());
    EXPECT_TRUE(s.youLose->activeSelf());
    // Bullet deaths show the same screen as blows do but neither pause the sound nor play any.
    EXPECT_FALSE(audio::listenerPaused());
    EXPECT_EQ(s.allSounds(), 0u);
}

TEST(HeroHealth, GunfireCostsTheShotsDamage) {
    HeroScene s;
    s.build();
    // The damage comes from the call, not from `amount`, which would have cost only 5.
    s.player->takeDamage(30, {1, 2, 3});
    EXPECT_EQ(s.player->currentHealth, 70);
    EXPECT_EQ(s.slider->value, 70.0f);
    s.player->takeDamage(70, {});
    EXPECT_TRUE(s.param("Death"));
    EXPECT_FALSE(audio::listenerPaused());

    // A harmless shot after death still plays the hit and repeats the death steps.
    s.anim->play("Idle");
    s.controls->setActive(true);
    s.player->takeDamage(0, {});
    EXPECT_EQ(s.player->currentHealth, 0);
    EXPECT_EQ(s.anim->currentState(), "Hitimpact");
    EXPECT_FALSE(s.controls->activeSelf());
    EXPECT_EQ(s.allSounds(), 0u);
}

TEST(HeroHealth, MissingScreenPartsAreSkipped) {
    HeroScene s;
    s.build([](PlayerScript& p) {
        p.healthSlider = nullptr;
        p.youLose = nullptr;
        p.Controls = nullptr;
        // One blow kills, so the death steps run with every screen part missing.
        p.startingHealth = 5;
    });
    s.engine.world().destroyNow(s.engine.world().findByName("Sounds"));  // no sound manager either
    s.blow(*s.volume("EPunch"));
    EXPECT_EQ(s.player->currentHealth, 0);
    EXPECT_TRUE(s.param("Death"));  // the rest of the death still happens
    EXPECT_TRUE(audio::listenerPaused());
    EXPECT_EQ(s.allSounds(), 0u);
    audio::setListenerPaused(false);
}

TEST(HeroHealth, DestroyedPanelCountsAsMissing) {
    HeroScene s;
    s.build([](PlayerScript& p) { p.startingHealth = 5; });
    // The script's field was filled and now refers to a destroyed object, which has to be treated
    // like an empty one.
    s.engine.world().destroyNow(s.youLose);
    s.player->takeDamage(5, {});
    EXPECT_TRUE(s.param("Death"));
    EXPECT_FALSE(s.controls->activeSelf());
}

// ------------------------------------------------------------------------------ named methods

TEST(HeroMethods, HitVolumesSwitchByName) {
    HeroScene s;
    // The volumes have to exist before build(), whose callback assigns them. Both colliders start
    // enabled.
    GameObject* fist = s.engine.spawn("Fist");
    Collider* fistVolume = fist->addComponent<Collider>();
    GameObject* foot = s.engine.spawn("Foot");
    Collider* footVolume = foot->addComponent<Collider>();
    s.build([&](PlayerScript& p) {
        p.punch = fist;
        p.kick = foot;
    });
    struct Step {
        const char* method;
        bool punchOn, kickOn;
    };
    // The steps build on each other: every row lists both volumes, so it also checks that the one
    // not named keeps its state from the row before.
    for (Step st : {Step{"CollisionOff", false, true}, Step{"CollisionOffK", false, false},
                    Step{"CollisionOnK", false, true}, Step{"CollisionOn", true, true}}) {
        // callMethod reports whether it knew the name, so a misspelt method fails here and not at
        // the volume checks.
        ASSERT_TRUE(s.player->callMethod(st.method)) << st.method;
        EXPECT_EQ(fistVolume->enabled(), st.punchOn) << st.method;
        EXPECT_EQ(footVolume->enabled(), st.kickOn) << st.method;
    }
}

TEST(HeroMethods, JumpPunchKickAndEffects) {
    HeroScene s;
    GameObject* fx = s.engine.spawn("Effects");
    auto* p1 = fx->addComponent<ParticleEffect>();
    auto* p2 = fx->addComponent<ParticleEffect>();
    auto* p3 = fx->addComponent<ParticleEffect>();
    s.build([&](PlayerScript& p) {
        p.par1 = p1;
        p.par2 = p2;
        p.par3 = nullptr;  // a missing effect is skipped
    });
    s.player->callMethod("Jump");
    EXPECT_TRUE(s.param("Jump"));
    // Jumping also hides the two attack buttons.
    EXPECT_FALSE(s.punchButton->activeSelf());
    EXPECT_FALSE(s.kickButton->activeSelf());

    s.player->callMethod("Punch");
    s.player->callMethod("Kick");
    // No frame runs after the calls, so nothing has consumed the triggers and both can be seen
    // set.
    EXPECT_TRUE(s.anim->triggerSet("Punch"));
    EXPECT_TRUE(s.anim->triggerSet("Kick"));

    s.player->callMethod("particlePlay");
    s.player->callMethod("particlePlay2");
    // Between them the two methods play each assigned effect twice. The third effect exists in the
    // scene but was not assigned, so it stays at 0.
    EXPECT_EQ(p1->timesPlayed(), 2);
    EXPECT_EQ(p2->timesPlayed(), 2);
    EXPECT_EQ(p3->timesPlayed(), 0);
}

TEST(HeroMethods, DownForceNeedsABody) {
    HeroScene s;
    s.build([](PlayerScript& p) { p.jumpSpeed = 50; });
    s.player->downForce();  // no body assigned: nothing to push, nothing breaks
    auto* body = s.hero->addComponent<RigidBody>();
    // The body is added after the hero was created, so the field has to be filled by hand.
    s.player->rigi = body;
    s.player->downForce();
    s.engine.frame();
    EXPECT_LT(body->velocity().y, 0.0f);
}

TEST(HeroMethods, GroundLeavesAnImpactForFiveSeconds) {
    host::Engine engine;
    // The original impact stays at the origin, while the hero stands elsewhere and is turned by 90
    // degrees, so a copy can be told apart by position and its rotation checked.
    ASSERT_TRUE(engine.loadSceneText(R"({"objects": [
        {"name": "Impact", "active": true},
        {"name": "Hero", "tag": "Player", "position": [3, 0, 4], "rotation": [0, 90, 0],
         "components": [{"kind": "CharacterController"}, {"kind": "Animator"},
                        {"kind": "PlayerScript", "groundBreak": "/Impact"}]}
    ]})"));
    engine.frame();
    auto* player = engine.world().findByName("Hero")->getComponent<PlayerScript>();
    // Collects root objects by name; the copy keeps the original's name, so both are found.
    auto impacts = [&] {
        std::vector<GameObject*> out;
        for (GameObject* o : engine.world().roots())
            if (o->name() == "Impact") out.push_back(o);
        return out;
    };
    player->callMethod("ground");
    auto all = impacts();
    ASSERT_EQ(all.size(), 2u);
    // The original is the one at the origin, so the other is the copy, whichever order the roots
    // come in.
    GameObject* copy = all[0]->transform().position() == Vec3{} ? all[1] : all[0];
    EXPECT_EQ(copy->transform().position(), (Vec3{3, 0, 4}));
    // The copy takes the hero's position but not his rotation.
    EXPECT_EQ(copy->transform().eulerAngles(), (Vec3{0, 0, 0}));

    engine.frames(290);  // 4.83 s
    EXPECT_EQ(impacts().size(), 2u);
    // 310 frames are 5.17 s, past the copy's five seconds; the one left is the original.
    engine.frames(20);
    EXPECT_EQ(impacts().size(), 1u);

    // This method switches off the original object itself and does not destroy it.
    player->callMethod("waitG");
    EXPECT_FALSE(engine.world().findByPath("/Impact")->activeSelf());
}

// ------------------------------------------------------------------------------ scene binding

TEST(HeroScene, SceneSetsFieldsAndCreatedReadsThem) {
    host::Engine engine;
    ASSERT_TRUE(engine.loadSceneText(R"({"objects": [
        {"name": "Canvas", "children": [
            {"name": "Health", "components": [{"kind": "Slider"}]},
            {"name": "Stock", "components": [{"kind": "TextLabel"}]}]},
        {"name": "Hero", "tag": "Player",
         "components": [{"kind": "CharacterController"}, {"kind": "Animator"},
                        {"kind": "PlayerScript", "startingHealth": 40, "amount": 7, "idleTime": 2,
                         "spinnerNumber": 14.5, "currentState": 0,
                         "healthSlider": "/Canvas/Health", "spinnerText": "/Canvas/Stock"}]}
    ]})"))
        << ::testing::PrintToString(engine.recorder().logs);
    auto* player = engine.world().findByName("Hero")->getComponent<PlayerScript>();
    // No frame has run yet, so loading the scene is enough to create the script and copy
    // startingHealth.
    EXPECT_EQ(player->currentHealth, 40);
    EXPECT_EQ(player->amount, 7);
    // The fraction is kept, so 14.5 is not rounded.
    EXPECT_EQ(engine.world().findByPath("/Canvas/Stock")->getComponent<TextLabel>()->text, "14.5");
    // The slider keeps its scene value until the first loss.
    EXPECT_EQ(engine.world().findByPath("/Canvas/Health")->getComponent<Slider>()->value, 0.0f);
}

TEST(HeroScene, PrivateFieldsAreNotSceneSet) {
    host::Engine engine;
    for (const char* field : {"h", "rigi", "anim", "enemy"}) {
        // Each field is tried in a scene of its own, so one refusal cannot hide another. The load
        // as a whole has to fail, even though the value is only null.
        std::string text = std::string(R"({"objects": [{"name": "Hero", "components": [{"kind": "PlayerScript", ")") +
                           field + R"(": null}]}]})";
        EXPECT_FALSE(engine.loadSceneText(text)) << field;
    }
}

TEST(HeroScene, StockLabelShowsWholeNumbersPlainly) {
    HeroScene s;
    TextLabel* label = s.engine.spawn("Stock")->addComponent<TextLabel>();
    s.build([&](PlayerScript& p) { p.spinnerText = label; });
    // The default stock of 15 appears without a decimal point.
    EXPECT_EQ(label->text, "15");
    s.player->spinnerNumber = 0;
    // The label is rewritten while frames run, so a changed number shows after one frame.
    s.engine.frame();
    EXPECT_EQ(label->text, "0");
}

}  // namespace
}  // namespace sc::test
