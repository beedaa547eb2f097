// The engine's contracts stop a dev build at once when code breaks them, naming what went wrong:
// a reference to an object that is gone dereferenced, the world changed from inside a parallel
// job or from another thread than the game's.
#include <gtest/gtest.h>

#include <thread>

#include "frame/frame.h"
#include "host/engine/engine.h"
#include "host/physics/workers.h"

namespace {

#if defined(SC_ASSERTS) && SC_ASSERTS

struct Contracts : ::testing::Test {
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(Contracts, AStaleRefDereferencedStopsTheGame) {
    sc::host::Engine engine;
    sc::GameObject* o = engine.spawn("Doomed");
    const sc::Ref<sc::Transform> ref(&o->transform());
    EXPECT_EQ(&*ref, &o->transform()) << "a present reference dereferences as ever";
    sc::scene::destroy(o);
    engine.frame();
    ASSERT_FALSE(ref);
    EXPECT_DEATH(static_cast<void>(ref->position()), "a Ref to an object that is gone");
    const sc::Ref<sc::Transform> never;
    EXPECT_DEATH(static_cast<void>(*never), "a Ref to an object that is gone");
}

TEST_F(Contracts, TheWorldChangedFromAParallelJobStopsTheGame) {
    sc::host::Engine engine;
    sc::host::WorkerPool pool(2);
    // Reading is what jobs are for.
    std::vector<int> found(4);
    pool.forEach(found.size(), [&](std::size_t i) { found[i] = engine.world().findByName("Nobody") ? 1 : 0; });
    EXPECT_EQ(found, std::vector<int>(4, 0));
    EXPECT_DEATH(pool.forEach(4, [&](std::size_t) { engine.world().createObject("FromAJob"); }), "inside a parallel job");
}

TEST_F(Contracts, TheWorldChangedOffTheGameThreadStopsTheGame) {
    sc::host::Engine engine;
    EXPECT_DEATH(
        {
            std::thread t([&] { engine.world().createObject("Elsewhere"); });
            t.join();
        },
        "off the game thread");
    EXPECT_DEATH(
        {
            std::thread t([&] { engine.frame(); });
            t.join();
        },
        "off the game thread");
}

#else

TEST(Contracts, AreCheckedInDevBuildsOnly) { GTEST_SKIP() << "SC_ASSERT is compiled out of this build"; }

#endif

}  // namespace
