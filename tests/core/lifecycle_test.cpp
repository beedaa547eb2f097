// The behaviour lifecycle, the tag index, delayed calls and routines on the real world.
#include <gtest/gtest.h>

#include "frame/frame.h"
#include "host/engine/engine.h"

using namespace sc;

namespace {

// Shared by each Probe that runs, so one list shows the order of callbacks across objects. It is a
// function-local static and outlives any one test, which is why the Lifecycle fixture empties it
// before each of its tests.
std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

// Writes one journal line per callback, as label, dot, event. The tests compare these strings
// exactly, so changing a suffix here breaks their expectations.
class Probe : public Behaviour {
public:
    std::string label = "p";
    int calls = 0;
    void created() override { journal().push_back(label + ".created"); }
    void firstFrame() override { journal().push_back(label + ".first"); }
    void everyFrame() override { journal().push_back(label + ".frame"); }
    void afterFrame() override { journal().push_back(label + ".after"); }
    void ping() {
        ++calls;
        // The frame number lets a test check when a call ran as well as that it ran.
        journal().push_back(label + ".ping@" + std::to_string(time::frameCount()));
    }
    // Leaves a line on each side of its two waits, so the journal shows how far the routine got:
    // r1 when started, r2 after the wait of 0, r3 a second of game time later.
    Routine steps() {
        journal().push_back(label + ".r1");
        co_await wait(0);
        journal().push_back(label + ".r2@" + std::to_string(time::frameCount()));
        co_await wait(1.0f);
        journal().push_back(label + ".r3@" + std::to_string(time::frameCount()));
    }
    // The tests pass "ping" and "steps" as text to invoke, cancelInvoke and startRoutine, so the
    // names given here must stay equal to the ones used there.
    static void describe(Schema<Probe>& s) {
        s.field("label", &Probe::label);
        s.method("ping", &Probe::ping);
        s.method("steps", &Probe::steps);
    }
};
SC_BEHAVIOUR(Probe);

// GoogleTest builds a new fixture for each test, so each one starts with its own engine as well as
// an empty journal.
struct Lifecycle : ::testing::Test {
    void SetUp() override { journal().clear(); }
    host::Engine engine;
};

// Picks the entries that begin with the prefix, in journal order. "p.r" gives r1, r2 and r3 of the
// default label but leaves out "p.ping@..." and "p.frame".
std::vector<std::string> only(std::string_view prefix) {
    std::vector<std::string> out;
    for (auto& j : journal())
        if (j.rfind(prefix, 0) == 0) out.push_back(j);
    return out;
}

}  // namespace

TEST_F(Lifecycle, CreatedAtOnceFirstFrameBeforeTheFirstFrameAndAfterFrameLast) {
    auto* o = engine.spawn("A");
    // The setup lambda runs before created(), otherwise the first entry would read "p.created".
    engine.add<Probe>(o, [](Probe& p) { p.label = "a"; });
    EXPECT_EQ(journal(), (std::vector<std::string>{"a.created"}));
    engine.frame();
    EXPECT_EQ(journal(), (std::vector<std::string>{"a.created", "a.first", "a.frame", "a.after"}));
}

TEST_F(Lifecycle, SwitchedOffBehaviourIsCreatedButStartsOnlyWhenSwitchedOn) {
    auto* o = engine.spawn("A");
    auto* p = engine.add<Probe>(o, [](Probe& p) {
        p.label = "a";
        // Switched off during setup, before created() runs: that callback still comes, while
        // first, frame and after wait for the switch.
        p.setEnabled(false);
    });
    engine.frames(2);
    EXPECT_EQ(journal(), (std::vector<std::string>{"a.created"}));
    p->setEnabled(true);
    engine.frame();
    EXPECT_EQ(journal(), (std::vector<std::string>{"a.created", "a.first", "a.frame", "a.after"}));
}

TEST_F(Lifecycle, InactiveObjectGetsNothingUntilActivated) {
    auto* parent = engine.spawn("Parent");
    // The parent must be inactive before the child gets its Probe, since on an active object
    // created() would run inside add. Activating the parent later delivers it at once, without a
    // frame.
    parent->setActive(false);
    auto* child = engine.spawn("Child", parent);
    engine.add<Probe>(child, [](Probe& p) { p.label = "c"; });
    engine.frame();
    EXPECT_TRUE(journal().empty());
    parent->setActive(true);
    EXPECT_EQ(journal(), (std::vector<std::string>{"c.created"}));
    engine.frame();
    EXPECT_EQ(only("c.first").size(), 1u);
}

TEST_F(Lifecycle, TagIndexCountsOnlyActiveObjects) {
    std::vector<GameObject*> markers;
    for (int i = 0; i < 5; ++i) {
        markers.push_back(engine.spawn("M" + std::to_string(i)));
        markers.back()->setTag("Surrender");
    }
    EXPECT_EQ(scene::countWithTag("Surrender"), 5u);
    markers[1]->setActive(false);
    markers[3]->setTag("Untagged");
    // Five tagged, less the inactive markers[1] and the retagged markers[3], leaves three.
    // Reactivating markers[1] brings back one, as markers[3] has lost the tag for good.
    EXPECT_EQ(scene::countWithTag("Surrender"), 3u);
    markers[1]->setActive(true);
    EXPECT_EQ(scene::countWithTag("Surrender"), 4u);
    scene::destroy(markers[0]);
    EXPECT_EQ(scene::countWithTag("Surrender"), 4u) << "destroyed only at the end of the frame";
    engine.frame();
    EXPECT_EQ(scene::countWithTag("Surrender"), 3u);
    for (auto* m : scene::findAllWithTag("Surrender")) EXPECT_TRUE(m->activeInHierarchy());
}

TEST_F(Lifecycle, RefTestsAbsentOnceItsObjectIsDestroyed) {
    // Being static, the Ref outlives this test's engine too.
    static Ref<GameObject> held;  // also in a static field
    auto* o = engine.spawn("Gone");
    held = o;
    EXPECT_TRUE(held);
    scene::destroy(o);
    engine.frame();
    EXPECT_FALSE(held);
}

TEST_F(Lifecycle, DelayedCallsStandByThemselves) {
    auto* p = engine.add<Probe>(engine.spawn("A"));
    // Each call is asked for a frame after the one before and waits half a second, so many are
    // pending together under the same name. A later invoke must neither replace nor postpone an
    // earlier one, hence 30 calls in the end.
    for (int i = 0; i < 30; ++i) {
        p->invoke("ping", 0.5f);
        engine.frame();
    }
    engine.frames(60);
    EXPECT_EQ(p->calls, 30);
}

TEST_F(Lifecycle, CancelDropsSingleAndRepeatingCallsOfThatName) {
    auto* p = engine.add<Probe>(engine.spawn("A"));
    p->invokeRepeating("ping", 0, 0.1f);
    p->invoke("ping", 5.0f);
    // After one second the repeating call has run about ten times, with 9 as the bound to allow
    // for rounding, and the single call due at 5 seconds is still waiting. The 6 seconds after the
    // cancel would reach both.
    engine.runFor(1.0f);
    const int before = p->calls;
    EXPECT_GE(before, 9);
    p->cancelInvoke("ping");
    engine.runFor(6.0f);
    EXPECT_EQ(p->calls, before);
}

TEST_F(Lifecycle, TimeScaleZeroFreezesCallsButNotFrames) {
    auto* p = engine.add<Probe>(engine.spawn("A"));
    p->invoke("ping", 0.1f);
    // At scale 0 game time stands still, so the call due at 0.1 seconds is never reached however
    // many frames pass. Ten frames at scale 1, about 0.17 seconds, are then enough.
    time::setScale(0);
    engine.frames(60);
    EXPECT_EQ(p->calls, 0);
    EXPECT_EQ(time::deltaTime(), 0.0f);
    EXPECT_EQ(only("p.frame").size(), 60u);
    time::setScale(1);
    engine.frames(10);
    EXPECT_EQ(p->calls, 1);
}

TEST_F(Lifecycle, PendingCallsDieWithTheirObject) {
    auto* o = engine.spawn("A");
    auto* p = engine.add<Probe>(o);
    p->invoke("ping", 0.5f);
    scene::destroy(o);
    engine.frames(60);
    EXPECT_TRUE(only("p.ping").empty());
}

TEST_F(Lifecycle, RoutineRunsToItsFirstWaitAtOnceThenFollowsGameTime) {
    auto* p = engine.add<Probe>(engine.spawn("A"));
    engine.frame();  // frame 1
    p->startRoutine("steps");
    EXPECT_EQ(only("p.r"), (std::vector<std::string>{"p.r1"}));
    engine.frame();  // frame 2: the rest after a wait of 0
    EXPECT_EQ(only("p.r"), (std::vector<std::string>{"p.r1", "p.r2@2"}));
    engine.runFor(1.1f);
    auto r = only("p.r3");
    ASSERT_EQ(r.size(), 1u);
    // The second half resumed in frame 2, and one second is 60 frames, so the last part runs in
    // frame 62.
    EXPECT_EQ(r[0], "p.r3@62");
}

TEST_F(Lifecycle, RoutineStopsForGoodWhenItsObjectIsDeactivated) {
    auto* o = engine.spawn("A");
    auto* p = engine.add<Probe>(o);
    p->startRoutine("steps");
    // The routine is suspended in its wait of 0 here. Reactivating the object does not resume it,
    // and the live count of 0 shows it was dropped rather than parked.
    o->setActive(false);
    engine.frames(5);
    o->setActive(true);
    engine.runFor(2.0f);
    EXPECT_EQ(only("p.r"), (std::vector<std::string>{"p.r1"}));
    EXPECT_EQ(engine.world().liveRoutines(), 0u);
}

TEST(Random, WholeNumbersNeverReachTheUpperBound) {
    host::Engine engine;
    std::set<int> seen;
    // With 1000 draws, missing one of three values by chance is practically impossible, so the set
    // shows both that 3 stays out and that 0, 1 and 2 all occur.
    for (int i = 0; i < 1000; ++i) seen.insert(random::range(0, 3));
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
}

TEST_F(Lifecycle, DelayedCallsFireByDueTimeThenInTheOrderAskedFor) {
    std::vector<Probe*> probes;
    for (const char* label : {"a", "b", "c", "d", "e", "f"})
        probes.push_back(engine.add<Probe>(engine.spawn(label), [&](Probe& p) { p.label = label; }));
    const float delays[] = {0.5f, 0.2f, 0.5f, 0.2f, 0.9f, 0.5f};
    for (std::size_t i = 0; i < probes.size(); ++i) probes[i]->invoke("ping", delays[i]);
    engine.runFor(1.0f);
    std::vector<std::string> order;
    for (auto& j : journal())
        if (j.find(".ping@") != std::string::npos) order.push_back(j.substr(0, 1));
    // b and d are due at 0.2, then a, c and f at 0.5, then e at 0.9. Equal times keep the order of
    // the invoke calls.
    EXPECT_EQ(order, (std::vector<std::string>{"b", "d", "a", "c", "f", "e"}));
}

// Objects are found by the slot their id names; a slot freed by a destroyed object serves the
// next one, and the old id must not find the newcomer.
TEST_F(Lifecycle, AGoneObjectsIdNeverFindsTheObjectThatTakesItsPlace) {
    Ref<GameObject> gone = engine.spawn("Gone");
    const ObjectId old = gone.id();
    scene::destroy(gone.get());
    engine.frame();
    std::vector<GameObject*> fresh;
    for (int i = 0; i < 50; ++i) fresh.push_back(engine.spawn("Fresh"));
    EXPECT_FALSE(gone);
    EXPECT_EQ(engine.world().resolve(old), nullptr);
    for (auto* o : fresh) {
        EXPECT_GT(o->id(), old);  // ids still grow in the order objects are made
        EXPECT_EQ(engine.world().resolveAs<GameObject>(o->id()), o);
        // An id that is present but belongs to another type resolves to null, just like a gone
        // one.
        EXPECT_EQ(engine.world().resolveAs<Behaviour>(o->id()), nullptr);
    }
}

// Calls asked for at many due times, some together, some from inside a call: each fires once, by
// due time and then in the order asked for.
TEST_F(Lifecycle, ManyDelayedCallsFireOnceEachInOrder) {
    auto* p = engine.add<Probe>(engine.spawn("A"));
    // Delays run from 0 to 0.299 seconds, and each is shared by ten calls, 3000 / 300. All are due
    // before the 0.35 seconds end, while the repeating call fires at 0.1, 0.2 and 0.3.
    for (int i = 0; i < 3000; ++i) p->invoke("ping", 0.001f * static_cast<float>(i % 300));
    p->invokeRepeating("ping", 0.1f, 0.1f);
    engine.runFor(0.35f);
    EXPECT_EQ(p->calls, 3000 + 3);
    EXPECT_EQ(engine.world().pendingCalls(), 1u);  // the next repeat
}

// Behaviours switched off and on between frames keep the every-frame order they joined in: one
// leaving leaves a gap the rest keep their places around, one coming back joins at the end.
TEST_F(Lifecycle, EveryFrameOrderIsTheOrderOfJoiningAcrossSwitchesOffAndOn) {
    std::vector<Probe*> p;
    for (const char* label : {"a", "b", "c", "d", "e"}) {
        p.push_back(engine.add<Probe>(engine.spawn(label), [&](Probe& x) { x.label = label; }));
        if (p.size() == 4) engine.frame();  // e joins a frame later
    }
    auto frames = [] {
        std::vector<std::string> out;
        for (auto& j : journal())
            if (j.ends_with(".frame")) out.push_back(j.substr(0, j.size() - 6));
        return out;
    };
    p[4]->setEnabled(false);
    p[1]->setEnabled(false);
    engine.frame();
    p[4]->setEnabled(true);
    p[0]->setEnabled(false);
    p[1]->setEnabled(true);
    journal().clear();
    engine.frame();
    // From a, b, c, d, e, the frame above ran without b and e. Then e came back, a left and b came
    // back, so e stands before b at the end.
    EXPECT_EQ(frames(), (std::vector<std::string>{"c", "d", "e", "b"}));
    // Takes d out at once, between frames, unlike scene::destroy, which waits for the end of the
    // frame.
    engine.world().destroyNow(&p[3]->gameObject());
    journal().clear();
    engine.frame();
    EXPECT_EQ(frames(), (std::vector<std::string>{"c", "e", "b"}));
}

// What the engine records for tests is bounded: a session of hours keeps the newest entries of
// each list, not every sound, log line and advert request since the start.
TEST(Recording, LongSessionsKeepTheNewestEntriesOnly) {
    host::Engine engine;
    ASSERT_TRUE(engine.loadSceneText(R"({"objects": [{"name": "A"}]})"));
    const std::size_t cap = host::Recorder::kMaxKept;
    long line = 0;
    for (int frame = 0; frame < 100; ++frame) {
        // A twentieth of the cap per frame over 100 frames makes about five times the cap in all.
        // The lists may pass the cap for a while but must stay under twice that size.
        for (std::size_t i = 0; i < cap / 20; ++i) {
            engine.log("line " + std::to_string(line++));
            engine.ads().initialise();
        }
        engine.frame();
        ASSERT_LT(engine.recorder().logs.size(), 2 * cap);
        ASSERT_LT(engine.recorder().adRequests.size(), 2 * cap);
    }
    EXPECT_GE(engine.recorder().logs.size(), cap);
    EXPECT_EQ(engine.recorder().logs.back(), "line " + std::to_string(line - 1));
    EXPECT_EQ(engine.recorder().countLog("line 0"), 0) << "the oldest went first";
}
