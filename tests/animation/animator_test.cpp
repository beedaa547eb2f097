// Animation controllers on the real host: parameters, transitions, clip events, state hooks and
// scaled time, on a small controller written per test.
#include "support/content_dir.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "frame/frame.h"
#include "host/animation/animation.h"
#include "host/engine/engine.h"

using namespace sc;
namespace fs = std::filesystem;

namespace {

// Checks an animation controller by driving a real engine frame by frame and reading what its
// callbacks wrote down. Clip events and state hooks append lines to one journal shared by the
// whole process, which the tests count or compare in order. The fixture writes the controller to a
// content directory, starts an engine on it and keeps a pointer to the fighter's animator, so
// start() must come before a test uses that pointer. A test then sets parameters or plays a state
// and runs frames, since transitions are taken only as frames pass. The last tests use no fixture
// and look at controller files alone.
std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

// Receives clip events: one public and one private method.
class Listener : public Behaviour {
public:
    std::string label = "a";
    // The frame number makes entries from different frames differ, so tests match Hit by its
    // prefix; secretStep has a fixed text and can be matched whole.
    void Hit() { journal().push_back(label + ".Hit@" + std::to_string(time::frameCount())); }
    void secretStep() { journal().push_back(label + ".secretStep"); }
    static void describe(Schema<Listener>& s) {
        s.field("label", &Listener::label);
        s.method("Hit", &Listener::Hit);
        // Registered as private, so that a test can show that clip events reach methods whatever
        // their access.
        s.method("secretStep", &Listener::secretStep, sc::Private);
    }
};
SC_BEHAVIOUR(Listener);

// Has none of the event methods: it must simply be skipped.
class Bystander : public Behaviour {
public:
    static void describe(Schema<Bystander>&) {}
};
SC_BEHAVIOUR(Bystander);

// Notes each entry into a state with the object's name and the state's name. The mark comes from
// the hook's fields in the controller (0 on Idle, 7 on Hurt), so an entry also proves that the
// fields were filled in.
class MarkHook : public StateHook {
public:
    int mark = 0;
    void stateEntered(Animator& a) override {
        journal().push_back("hook " + std::to_string(mark) + " on " + a.gameObject().name() + " in " + a.currentState());
    }
    static void describe(Schema<MarkHook>& s) { s.field("mark", &MarkHook::mark); }
};
SC_STATE_HOOK(MarkHook);

constexpr const char* kFighter = R"({
  "parameters": [
    {"name": "Run", "type": "bool"},
    {"name": "Death", "type": "bool"},
    {"name": "Punch", "type": "trigger"},
    {"name": "Speed", "type": "float", "default": 0}
  ],
  "defaultState": "Idle",
  "states": [
    {"name": "Idle", "length": 1, "loop": true, "hooks": [{"class": "MarkHook", "fields": {"mark": 0}}]},
    {"name": "Run", "length": 0.8, "loop": true, "rootMotion": {"forward": 6, "turn": 0}},
    {"name": "Walk", "length": 1, "loop": true, "rootMotion": {"forward": 2, "turn": 45}},
    {"name": "Punch", "length": 0.5, "events": [{"time": 0.2, "method": "Hit"}]},
    {"name": "Death", "length": 2},
    {"name": "Hurt", "length": 0.4, "hooks": [{"class": "MarkHook", "fields": {"mark": 7}}]},
    {"name": "Swing", "length": 1, "loop": true,
     "events": [{"time": 0.3, "method": "Hit"}, {"time": 0.6, "method": "secretStep"}]}
  ],
  "transitions": [
    {"from": "*", "to": "Death", "when": [{"parameter": "Death", "equals": true}]},
    {"from": "Idle", "to": "Punch", "when": [{"parameter": "Punch"}]},
    {"from": "Idle", "to": "Run", "when": [{"parameter": "Run", "equals": true}]},
    {"from": "Idle", "to": "Walk", "when": [{"parameter": "Speed", "greater": 0.1}]},
    {"from": "Walk", "to": "Idle", "when": [{"parameter": "Speed", "less": 0.1}]},
    {"from": "Run", "to": "Idle", "when": [{"parameter": "Run", "equals": false}]},
    {"from": "Punch", "to": "Idle", "exitTime": 1},
    {"from": "Hurt", "to": "Idle", "exitTime": 1}
  ]
})";

using sc::test::ContentDir;

struct AnimatorTest : ::testing::Test {
    // Declared before the engine, so it is destroyed after it: the directory outlives the engine
    // that reads from it.
    ContentDir content;
    std::unique_ptr<host::Engine> engine;
    // Owned by the engine's scene. Every start() replaces the engine, so a pointer taken before
    // that call must not be kept.
    Animator* anim = nullptr;

    // The journal is static and outlives each test, so without this the counts would include
    // entries of earlier tests.
    void SetUp() override { journal().clear(); }

    // One fighter object with the controller, a listener and a bystander.
    void start(float frameTime = 1.0f / 60.0f, const std::string& controller = kFighter) {
        // Written before the scene loads, because the scene names this file as its controller
        // "fighter".
        content.write("animators/fighter.json", controller);
        host::EngineOptions o;
        o.contentDir = content.dir.string();
        o.frameTime = frameTime;
        engine = std::make_unique<host::Engine>(o);
        // The first Listener keeps the default label "a" and the second is "b"; tests of event
        // order rely on this sequence. A failed ASSERT here returns from start() only, not from
        // the test that called it.
        ASSERT_TRUE(engine->loadSceneText(R"({"objects": [{"name": "Fighter", "components": [
            {"kind": "Animator", "controller": "fighter"}, {"kind": "Listener"}, {"kind": "Bystander"},
            {"kind": "Listener", "label": "b"}]}]})"))
            << (engine->recorder().logs.empty() ? "" : engine->recorder().logs.front());
        anim = scene::findByName("Fighter")->getComponent<Animator>();
    }
    int count(std::string_view entry) const {
        return static_cast<int>(std::count(journal().begin(), journal().end(), entry));
    }
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test that doesn't scan the rest of the entry.
    int countPrefix(std::string_view prefix) const {
        return static_cast<int>(std::count_if(journal().begin(), journal().end(),
                                              [&](auto& j) { return j.rfind(prefix, 0) == 0; }));
    }
    int logsContaining(std::string_view part) const {
        auto& logs = engine->recorder().logs;
        return static_cast<int>(std::count_if(logs.begin(), logs.end(), [&](auto& l) { return l.find(part) != std::string::npos; }));
    }
};

}  // namespace

TEST_F(AnimatorTest, ATriggerIsConsumedByExactlyOneTransition) {
    start();
    engine->frame();
    anim->setTrigger("Punch");
    EXPECT_TRUE(anim->triggerSet("Punch"));
    engine->frame();
    EXPECT_EQ(anim->currentState(), "Punch");
    EXPECT_FALSE(anim->triggerSet("Punch")) << "the transition that fired consumed it";
    engine->frames(40);  // the 0.5 s punch is over
    EXPECT_EQ(anim->currentState(), "Idle");
    engine->frames(40);
    EXPECT_EQ(anim->currentState(), "Idle") << "one trigger makes one punch";
    EXPECT_EQ(countPrefix("a.Hit"), 1);

    // A trigger that no transition of the current state takes stays set until one does.
    anim->setBool("Run", true);
    engine->frame();
    ASSERT_EQ(anim->currentState(), "Run");
    // Run has no transition that asks for Punch, so ten frames pass with the trigger still set.
    anim->setTrigger("Punch");
    engine->frames(10);
    EXPECT_TRUE(anim->triggerSet("Punch"));
    anim->setBool("Run", false);
    // Two transitions are needed, Run to Idle and then Idle to Punch, so the test allows a frame
    // for each.
    engine->frames(2);
    EXPECT_EQ(anim->currentState(), "Punch");
    EXPECT_FALSE(anim->triggerSet("Punch"));
}

TEST_F(AnimatorTest, ConditionsChooseTheTransitionAndAnyStateComesFirst) {
    // The threshold case needs both sides compared as the same type: 0.1f widened to double is
    // slightly above 0.1 and would pass a strict "greater", giving Walk instead of Idle.
    struct Case {
        const char* name;
        std::function<void(Animator&)> set;
        const char* expected;
    } cases[] = {
        {"bool", [](Animator& a) { a.setBool("Run", true); }, "Run"},
        {"float above", [](Animator& a) { a.setFloat("Speed", 0.5f); }, "Walk"},
        {"float at the threshold", [](Animator& a) { a.setFloat("Speed", 0.1f); }, "Idle"},
        {"first listed wins", [](Animator& a) { a.setBool("Run", true); a.setFloat("Speed", 1); }, "Run"},
        {"any state before the state's own", [](Animator& a) { a.setBool("Run", true); a.setBool("Death", true); }, "Death"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh engine for each case, so that no parameter or state carries over from the one
        // before.
        start();
        c.set(*anim);
        engine->frame();
        EXPECT_EQ(anim->currentState(), c.expected);
    }
}

TEST_F(AnimatorTest, AnAnyStateTransitionDoesNotRestartItsOwnState) {
    start();
    anim->setBool("Death", true);
    engine->frame();
    ASSERT_EQ(anim->currentState(), "Death");
    engine->frames(30);  // 0.5 s into the 2 s death clip
    // Death is still true, so the next frame's any-state transition takes the animator back from
    // Hurt, long before Hurt's own exit after 0.4 s.
    anim->play("Hurt");
    engine->frame();
    EXPECT_EQ(anim->currentState(), "Death") << "leaves any other state for Death";
}

TEST_F(AnimatorTest, AnEventFiresOncePerPassThroughItsTime) {
    // The Swing clip is 1 s long with an event at 0.3 s; big frames wrap the loop within a frame.
    struct Case {
        float frameTime;
        int frames;
    } cases[] = {{1.0f / 60.0f, 180}, {0.25f, 12}, {0.7f, 4}, {2.5f, 1}, {0.1f, 4}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.frameTime);
        // SetUp runs once per test, not once per case, so the journal is emptied here too.
        journal().clear();
        start(c.frameTime);
        anim->play("Swing");
        engine->frames(c.frames);
        const double played = c.frameTime * c.frames;
        // One pass at 0.3 s and one more for every full second after it. Four frames of 0.7 s play
        // 2.8 s: floor(2.5) + 1 = 3 passes, at 0.3, 1.3 and 2.3. The small term keeps a difference
        // that rounds to just under a whole number from losing a pass.
        const int expected = played <= 0.3 ? 0 : static_cast<int>(std::floor(played - 0.3 + 1e-6)) + 1;
        EXPECT_EQ(countPrefix("a.Hit"), expected);
        EXPECT_EQ(countPrefix("b.Hit"), expected) << "every behaviour with the method hears it";
        // The same sum for the event at 0.6 s: four frames of 0.1 s reach only 0.4 s, so Hit is
        // heard once and secretStep not at all.
        EXPECT_EQ(count("a.secretStep"), played <= 0.6 ? 0 : static_cast<int>(std::floor(played - 0.6 + 1e-6)) + 1)
            << "private methods count too";
    }
}

TEST_F(AnimatorTest, EventsComeInClipOrderWithinOneFrame) {
    start(0.7f);
    // Played before the first frame, so Idle is never entered: its hook would otherwise put an
    // entry ahead of a.Hit.
    anim->play("Swing");
    engine->frame();  // 0 .. 0.7: both events
    // An ASSERT, because the lines below index the journal. Two events heard by two listeners make
    // four entries, grouped by event and then by listener.
    ASSERT_GE(journal().size(), 4u);
    EXPECT_EQ(journal()[0].rfind("a.Hit", 0), 0u);
    EXPECT_EQ(journal()[1].rfind("b.Hit", 0), 0u);
    EXPECT_EQ(journal()[2], "a.secretStep");
}

TEST_F(AnimatorTest, AnimationFollowsScaledTime) {
    start();
    anim->play("Swing");
    time::setScale(0);
    engine->frames(120);
    EXPECT_EQ(countPrefix("a.Hit"), 0) << "frozen at time scale 0";
    anim->setBool("Death", true);
    engine->frames(10);
    EXPECT_EQ(anim->currentState(), "Swing") << "no transitions while frozen either";
    // Cleared before time moves again, or the any-state transition would leave Swing for Death and
    // no Hit would come.
    anim->setBool("Death", false);

    time::setScale(0.2f);
    engine->frames(84);  // 1.4 s of real time is 0.28 s of clip
    EXPECT_EQ(countPrefix("a.Hit"), 0);
    engine->frames(6);  // 1.5 s: 0.3 s of clip
    // Ninety frames end right at 0.3 s, where rounding could fall on either side; one more frame
    // puts the clip clearly past the event.
    engine->frame();
    EXPECT_EQ(countPrefix("a.Hit"), 1) << "five times slower at 0.2";
    time::setScale(1);
}

TEST_F(AnimatorTest, PlayingAStateSwitchesAtOnceAndRunsItsHook) {
    start();
    engine->frame();
    EXPECT_EQ(count("hook 0 on Fighter in Idle"), 1) << "the default state's hook runs on the first frame";
    anim->play("Hurt");
    // No frame runs between play() and these checks, so both the switch and the hook must happen
    // inside the call.
    EXPECT_EQ(anim->currentState(), "Hurt");
    EXPECT_EQ(count("hook 7 on Fighter in Hurt"), 1);
    engine->frames(30);  // 0.4 s clip, then back to Idle through its exit time
    EXPECT_EQ(anim->currentState(), "Idle");
    EXPECT_EQ(count("hook 0 on Fighter in Idle"), 2) << "entered again";
    anim->play("Hurt");
    anim->play("Hurt");
    // One entry from the first play() above and two from these calls make three.
    EXPECT_EQ(count("hook 7 on Fighter in Hurt"), 3) << "every entry counts, also of the same state";
}

TEST_F(AnimatorTest, NamesTheControllerLacksAreIgnoredWithOneWarningEach) {
    start();
    engine->frame();
    // Repeated three times so that a warning given per call would show as a count of 3 rather than
    // 1.
    for (int i = 0; i < 3; ++i) {
        anim->setBool("Fly", true);
        anim->setTrigger("Throw");
        anim->play("Attack7");
    }
    EXPECT_FALSE(anim->getBool("Fly"));
    EXPECT_EQ(anim->currentState(), "Idle");
    EXPECT_EQ(logsContaining("\"Fly\""), 1);
    EXPECT_EQ(logsContaining("\"Throw\""), 1);
    EXPECT_EQ(logsContaining("\"Attack7\""), 1);
    engine->frames(5);
    EXPECT_EQ(anim->currentState(), "Idle");
}

TEST_F(AnimatorTest, RootMotionIsTheCurrentStates) {
    start();
    // Idle has no rootMotion in the controller, which must read as a speed of zero.
    EXPECT_EQ(anim->rootForwardSpeed(), 0.0f);
    anim->setBool("Run", true);
    engine->frame();
    EXPECT_EQ(anim->rootForwardSpeed(), 6.0f);
    anim->setBool("Run", false);
    anim->setFloat("Speed", 1);
    // There is no transition from Run to Walk, so the way leads through Idle and takes two.
    engine->frames(2);
    EXPECT_EQ(anim->currentState(), "Walk");
    EXPECT_EQ(anim->rootForwardSpeed(), 2.0f);
    EXPECT_EQ(anim->rootTurnRate(), 45.0f);
}

TEST_F(AnimatorTest, EachAnimatedObjectHasItsOwnPlayback) {
    start();
    auto* other = engine->spawn("Other");
    auto* a2 = other->addComponent<Animator>();
    a2->controller = "fighter";
    engine->frame();
    anim->setBool("Run", true);
    a2->play("Hurt");
    engine->frame();
    EXPECT_EQ(anim->currentState(), "Run");
    EXPECT_EQ(a2->currentState(), "Hurt");
    EXPECT_FALSE(a2->getBool("Run"));
    // The hook's entry carries the object's name, which is what tells the two animators' entries
    // apart.
    EXPECT_EQ(count("hook 7 on Other in Hurt"), 1);
    EXPECT_EQ(count("hook 7 on Fighter in Hurt"), 0);
}

TEST_F(AnimatorTest, AnInactiveObjectDoesNotAnimate) {
    start();
    anim->play("Swing");
    anim->gameObject().setActive(false);
    // Two seconds of Swing would pass the event twice if the object were animating.
    engine->frames(120);
    EXPECT_EQ(countPrefix("a.Hit"), 0);
    anim->gameObject().setActive(true);
    // One second is exactly one loop, so one Hit is due wherever in the clip playback resumes;
    // time made up for the inactive spell would add more.
    engine->frames(60);
    EXPECT_EQ(countPrefix("a.Hit"), 1);
}

TEST_F(AnimatorTest, WithoutAControllerParametersAreKeptAsSet) {
    start();
    auto* loose = engine->spawn("Loose")->addComponent<Animator>();
    loose->setBool("Run", true);
    loose->setFloat("Speed", -1);
    loose->setTrigger("Punch");
    // With no controller there is no list of states to check against, so any name is taken as the
    // current state, without the warning an unknown name gets elsewhere.
    loose->play("Hitimpact");
    engine->frames(3);
    EXPECT_TRUE(loose->getBool("Run"));
    EXPECT_EQ(loose->getFloat("Speed"), -1.0f);
    EXPECT_TRUE(loose->triggerSet("Punch"));
    EXPECT_EQ(loose->currentState(), "Hitimpact");
    EXPECT_EQ(logsContaining("animator"), 0);
}

TEST(ControllerFiles, ProblemsAreReportedWithTheirPlace) {
    std::vector<std::string> problems;
    // One text holds many mistakes, so the parser has to carry on past the first and collect them
    // all. Each is reported with the path of the offending value.
    auto c = host::parseController(nlohmann::json::parse(R"({
      "parameters": [{"name": "Run", "type": "boolean"}, {"name": "Speed", "type": "float"}],
      "defaultState": "Nowhere",
      "states": [{"name": "Idle", "length": 0, "events": [{"time": 3, "method": "Hit"}]},
                 {"name": "Hurt", "hooks": [{"class": "NoSuchHook"}, {"class": "MarkHook", "fields": {"mark": "x"}}]}],
      "transitions": [{"from": "Idle", "to": "Gone"}, {"from": "Idle", "to": "Hurt", "when": [{"parameter": "Speed"}]}],
      "extra": 1
    })"), "bad", "animators/bad.json", problems);
    // Any problem means no controller at all, rather than a partly filled one.
    EXPECT_EQ(c, nullptr);
    auto has = [&](const std::string& s) {
        return std::any_of(problems.begin(), problems.end(), [&](auto& p) { return p.find(s) != std::string::npos; });
    };
    EXPECT_TRUE(has("animators/bad.json: /parameters/0/type: expected"));
    EXPECT_TRUE(has("/defaultState: expected the name of a state"));
    EXPECT_TRUE(has("/states/0/length: expected a length above 0"));
    EXPECT_TRUE(has("/states/0/events/0/time: expected a time within the clip's length"));
    EXPECT_TRUE(has("/states/1/hooks/0/class"));
    // The hook class exists, but its mark is an int and the file gives it a string.
    EXPECT_TRUE(has("/states/1/hooks/1/fields/mark"));
    EXPECT_TRUE(has("/transitions/0/to"));
    // Speed is a float, so naming it is not enough: unlike a trigger, it needs something to be
    // compared with.
    EXPECT_TRUE(has("/transitions/1/when/0"));
    EXPECT_TRUE(has("/extra"));
}

TEST(ControllerFiles, AMissingControllerIsLoggedAndTheAnimatorKeepsItsParameters) {
    host::Engine engine;
    auto* a = engine.spawn("A")->addComponent<Animator>();
    a->controller = "no_such_controller";
    a->setBool("Run", true);
    engine.frames(2);
    EXPECT_TRUE(a->getBool("Run"));
    int lines = 0;
    // The comparison adds 0 or 1 per log line. Two frames have run, so a total of 1 shows that the
    // missing file isn't reported again on each frame.
    for (auto& l : engine.recorder().logs) lines += l.find("no_such_controller") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

TEST(ControllerFiles, TheShippedControllersAreSound) {
    host::Engine engine;  // registers the game's hook classes
    auto problems = host::checkControllers(SC_CONTENT_DIR);
    // Each problem is its own failure, so one run lists everything wrong in the shipped files.
    for (auto& p : problems) ADD_FAILURE() << p;
}
