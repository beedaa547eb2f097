// Spinners: the hero's stock and three-way throw, the projectiles' lifetime, and the plain thrower.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "hero/PlayerScript.h"
#include "hero/SpinnerScript.h"
#include "hero/SpinnerThrow.h"
#include "hero_fixture.h"

namespace sc::test {
namespace {

// The hero turned to face +X, with three launch points spread out to its side and above.
constexpr const char* kThrowScene = R"({"objects": [
    {"name": "Canvas", "children": [{"name": "Stock", "components": [{"kind": "TextLabel"}]}]},
    {"name": "Hero", "tag": "Player", "position": [0, 0, 0], "rotation": [0, 90, 0],
     "components": [{"kind": "CharacterController"}, {"kind": "Animator"},
                    {"kind": "PlayerScript", "spinnerNumber": 2, "shootSpeed": 100,
                     "spinner": "Spinner", "spinner2": "Spinner", "spinner3": "Spinner",
                     "spinnerShooter": "./Left", "spinnerShooter2": "./Middle", "spinnerShooter3": "./Right",
                     "spinnerText": "/Canvas/Stock"}],
     "children": [
        {"name": "Left", "position": [-1, 1, 1], "rotation": [0, -45, 0]},
        {"name": "Middle", "position": [0, 1.5, 1]},
        {"name": "Right", "position": [1, 1, 1], "rotation": [30, 45, 0]}]}
]})";

// Asks the world afresh on each call. Call it again after running frames instead of keeping an old
// list, since Spinners remove themselves. The tag is carried by the projectiles and not by the
// hero or its launch points, so the size is the number in flight.
std::vector<GameObject*> spinners(host::Engine& e) { return e.world().findAllWithTag("Spinner"); }

// Loads the scene above with the test templates available, since the scene refers to "Spinner" by
// name. One frame runs before the tests start, so the label already shows the stock.
struct ThrowScene {
    host::Engine engine{heroContent()};
    PlayerScript* player = nullptr;
    Animator* anim = nullptr;
    TextLabel* label = nullptr;

    ThrowScene() {
        // A constructor cannot use ASSERT_TRUE, which returns a value, so a failed load is
        // recorded here together with the engine's logs.
        EXPECT_TRUE(engine.loadSceneText(kThrowScene)) << ::testing::PrintToString(engine.recorder().logs);
        engine.frame();
        GameObject* hero = engine.world().findByName("Hero");
        player = hero->getComponent<PlayerScript>();
        anim = hero->getComponent<Animator>();
        label = engine.world().findByPath("/Canvas/Stock")->getComponent<TextLabel>();
    }
};

TEST(HeroSpinners, StockGatesTheThrowAnimationOnly) {
    ThrowScene s;
    EXPECT_EQ(s.label->text, "2");
    s.player->callMethod("animate");
    EXPECT_TRUE(s.anim->triggerSet("Throw"));
    // Clears the trigger by hand, so that the check for false further down cannot see this first
    // request.
    s.anim->resetTrigger("Throw");

    s.player->callMethod("Throw");
    s.player->callMethod("Throw");
    // Each call takes one from the stock, though it launches three Spinners: 2 to 1 to 0.
    EXPECT_EQ(s.player->spinnerNumber, 0.0f);
    // The label is read only after a frame has run, as the stock changes at once but its text
    // follows later.
    s.engine.frame();
    EXPECT_EQ(s.label->text, "0");
    s.player->callMethod("animate");
    EXPECT_FALSE(s.anim->triggerSet("Throw"));

    // The release itself never refuses: the stock can go below zero, and then animate works again.
    s.player->callMethod("Throw");
    s.engine.frame();
    EXPECT_EQ(s.label->text, "-1");
    s.player->callMethod("animate");
    EXPECT_TRUE(s.anim->triggerSet("Throw"));

    s.player->spinnerNumber = 0.001f;  // only exactly zero refuses
    s.anim->resetTrigger("Throw");
    s.player->callMethod("animate");
    EXPECT_TRUE(s.anim->triggerSet("Throw"));
}

TEST(HeroSpinners, ThrowLaunchesThreeParallelSpinnersOnce) {
    ThrowScene s;
    s.player->callMethod("Throw");
    // Taken before any frame runs, so the Spinners still stand exactly at their launch points.
    auto launched = spinners(s.engine);
    ASSERT_EQ(launched.size(), 3u);

    // The hero's 90 degree turn maps its local +Z to world +X and its local +X to world -Z. Left
    // at (-1, 1, 1) therefore lands at (1, 1, 1), and Right at (1, 1, 1) at (1, 1, -1).
    std::vector<Vec3> expected = {{1, 1, 1}, {1, 1.5f, 0}, {1, 1, -1}};  // the launch points in world space
    const Vec3 heroForward = s.player->transform().forward();
    EXPECT_NEAR(heroForward.x, 1, 1e-5);
    for (GameObject* sp : launched) {
        const Vec3 p = sp->transform().position();
        bool matched = false;
        // Compared with every launch point, because the order of the found Spinners is not part of
        // the test.
        for (Vec3 e : expected) matched |= distance(p, e) < 1e-4f;
        EXPECT_TRUE(matched) << toString(p);
        // The hero's rotation, not the launch point's.
        const Vec3 f = sp->transform().forward();
        // Both are unit vectors, so a dot product of 1 means parallel. Left and Right are turned
        // 45 degrees to either side, so using their rotation would give about 0.7 or less.
        EXPECT_NEAR(dot(f, heroForward), 1, 1e-5) << toString(f);
    }

    s.engine.frames(5);
    for (GameObject* sp : spinners(s.engine)) {
        const Vec3 v = sp->getComponent<RigidBody>()->velocity();
        // One step of 100 N on 2 kg, along the hero's facing, and no more after that.
        EXPECT_NEAR(v.x, 100.0f / 2 * time::fixedStep(), 1e-3) << toString(v);
        EXPECT_NEAR(v.y, 0, 1e-4);
        // Sideways speed would mean the Spinners fan out along their launch points instead of
        // flying parallel.
        EXPECT_NEAR(v.z, 0, 1e-4);
    }
}

// The middle Spinner loses its template and the right one its launch point, which leaves only the
// left. The throw still costs one from the stock, 2 to 1, however many Spinners come out.
TEST(HeroSpinners, MissingTemplateOrLaunchPointSkipsThatSpinner) {
    ThrowScene s;
    s.player->spinner2 = TemplateRef{};
    s.player->spinnerShooter3 = nullptr;
    s.player->callMethod("Throw");
    EXPECT_EQ(spinners(s.engine).size(), 1u);
    EXPECT_EQ(s.player->spinnerNumber, 1.0f);
}

// ------------------------------------------------------------------------------ projectile

struct LifetimeCase {
    const char* name;
    float timeScale;
    // Both counts start at the throw: all three Spinners must still exist after framesAlive and
    // none after framesGone.
    int framesAlive, framesGone;  // at 60 frames a second of real time
};

class SpinnerLifetime : public ::testing::TestWithParam<LifetimeCase> {};

TEST_P(SpinnerLifetime, GoneAfterThreeSecondsOfGameTime) {
    const LifetimeCase& c = GetParam();
    ThrowScene s;
    // Set before the throw, so the whole lifetime runs at this scale.
    time::setScale(c.timeScale);
    s.player->callMethod("Throw");
    s.engine.frames(c.framesAlive);
    EXPECT_EQ(spinners(s.engine).size(), 3u);
    // Runs only the remainder, as the frames above already count: 185 - 175 = 10 in the normal
    // case.
    s.engine.frames(c.framesGone - c.framesAlive);
    EXPECT_EQ(spinners(s.engine).size(), 0u);
}

// Three seconds at 60 frames a second are 180 frames, bracketed by 175 and 185. At scale 0.2 the
// same game time takes 3 / 0.2 = 15 real seconds, or 900 frames, bracketed by 890 and 910.
INSTANTIATE_TEST_SUITE_P(Cases, SpinnerLifetime,
                         ::testing::Values(LifetimeCase{"Normal", 1, 175, 185},
                                           LifetimeCase{"SlowMotion", 0.2f, 890, 910}),  // 15 s real
                         [](const auto& info) { return std::string(info.param.name); });

// A plain TEST runs once, without the fixture's cases; the parameterized runs are registered under
// "Cases/SpinnerLifetime" instead.
TEST(SpinnerLifetime, GoneHalfASecondAfterItsFirstStrike) {
    ThrowScene s;
    s.player->callMethod("Throw");
    s.engine.frame();  // the Spinners' first frame
    GameObject* sp = spinners(s.engine).front();
    auto* fx = sp->getComponent<ParticleEffect>();
    GameObject* wall = s.engine.spawn("Wall");
    Contact c;
    c.other = wall;
    s.engine.world().sendContact(*sp, c, kContactBegins);
    EXPECT_EQ(fx->timesPlayed(), 1);
    s.engine.frames(12);
    s.engine.world().sendContact(*sp, c, kContactBegins);  // a second strike asks again
    EXPECT_EQ(fx->timesPlayed(), 2);
    // 12 + 16 = 28 frames, just short of the 30 that make half a second.
    s.engine.frames(16);  // 0.47 s after the first
    EXPECT_EQ(spinners(s.engine).size(), 3u);
    s.engine.frames(4);
    // At 32 frames the struck Spinner is gone and the two others fly on. Had the second strike
    // restarted the delay, it would have lasted until frame 12 + 30 = 42.
    EXPECT_EQ(spinners(s.engine).size(), 2u);
    // Keep the total short of the normal three seconds: 1 + 28 + 4 + 120 = 153 frames since the
    // throw, under 180, so the two others must still be there.
    s.engine.frames(120);  // the later calls find nothing left to remove
    EXPECT_EQ(spinners(s.engine).size(), 2u);
}

TEST(SpinnerLifetime, CamShowsTheMainCamera) {
    host::Engine engine;
    GameObject* main = engine.spawn("Main Camera");
    main->setActive(false);
    GameObject* sp = engine.spawn("Spinner");
    // The script sits on a bare object and no frame is run, so the call to "cam" alone must switch
    // the camera's object on.
    auto* script = engine.add<SpinnerScript>(sp, [&](SpinnerScript& s) { s.MainCamera = main; });
    script->callMethod("cam");
    EXPECT_TRUE(main->activeSelf());
    engine.add<SpinnerScript>(engine.spawn("Loose"))->callMethod("cam");  // no camera set: nothing
}

// ------------------------------------------------------------------------------ plain thrower

TEST(SpinnerThrowTest, OneSpinnerFromTheCaptainAlongItsFacing) {
    host::Engine engine(heroContent());
    ASSERT_TRUE(engine.loadSceneText(R"({"objects": [
        {"name": "Captain", "position": [2, 1, 0], "rotation": [0, 180, 0], "components": [{"kind": "Animator"},
            {"kind": "SpinnerThrow", "spinner": "Spinner", "Captain": ".", "anim": "."}]}
    ]})")) << ::testing::PrintToString(engine.recorder().logs);
    engine.frame();
    GameObject* captain = engine.world().findByName("Captain");
    auto* thrower = captain->getComponent<SpinnerThrow>();
    // The scene text gives no shootSpeed, so this is the component's own default.
    EXPECT_EQ(thrower->shootSpeed, 50.0f);

    thrower->callMethod("animate");
    EXPECT_TRUE(captain->getComponent<Animator>()->triggerSet("Throw"));
    // Only writes the log line "Throw"; the empty list below shows that it launches nothing.
    thrower->callMethod("Throw2");
    EXPECT_EQ(engine.recorder().countLog("Throw"), 1);
    EXPECT_TRUE(spinners(engine).empty());

    thrower->callMethod("Throw");
    ASSERT_EQ(spinners(engine).size(), 1u);
    engine.frames(3);
    GameObject* sp = spinners(engine).front();
    // The allowance of 0.1 covers the short way flown in three frames.
    EXPECT_LT(distance(sp->transform().position(), {2, 1, 0}), 0.1f);
    const Vec3 v = sp->getComponent<RigidBody>()->velocity();
    // Turned by 180 degrees, the Captain faces -Z, so one fixed step of 50 N on 2 kg gives -25
    // times the step length.
    EXPECT_NEAR(v.z, -50.0f / 2 * time::fixedStep(), 1e-3) << toString(v);
    EXPECT_NEAR(v.x, 0, 1e-4);
}

}  // namespace
}  // namespace sc::test
