/*
 * Runs the same tests on both watcher classes: touching an object with the watched tag shows the
 * Fade object for three seconds, and nothing else does. The class is chosen by name at run time,
 * so SetUp creates it through ClassRegistry and fills its Fade field by reflection. It ends with a
 * frame, so the watcher has started before bump sends it anything.
 */
#include "city/AnimatorController.h"

#include "city/AnimatorController1.h"
#include "city_fixture.h"

namespace sc::test {
namespace {

// Both contact watchers: the same rule, each for its own tag.
struct Watcher {
    const char* cls;
    const char* watched;
    const char* ignored;
};

class ContactWatcherTest : public CityTest, public ::testing::WithParamInterface<Watcher> {
protected:
    void SetUp() override {
        fade = engine.spawn("Fade");
        fade->setActive(false);
        watcher = apart("Bus");
        watcher->addComponent<Collider>();
        const ClassInfo* cls = ClassRegistry::instance().find(GetParam().cls);
        ASSERT_NE(cls, nullptr);
        const Ref<GameObject> f(fade);
        // An object field is set through the object's id, which the Ref supplies.
        FieldValue v;
        v.ref = f.id();
        world().addBehaviour(watcher, *cls, [&](Behaviour& b) { cls->field("Fade")->set(&b, v); });
        engine.frame();
    }
    void bump(const char* tag, bool contact = true) {
        // The last argument makes the bumper a trigger when no contact is wanted, so the collider
        // agrees with the callback sent below.
        GameObject* o = tagged("Bumper", tag, !contact);
        contact ? touch(watcher, o) : enter(watcher, o);
    }
    GameObject* fade = nullptr;
    GameObject* watcher = nullptr;
};

TEST_P(ContactWatcherTest, ShowsTheFadeForThreeSecondsPerContact) {
    const double t = now();
    bump(GetParam().watched);
    EXPECT_TRUE(fade->activeSelf());
    runUntil(t + 1.0);
    // This contact starts its own routine, due at t + 4, while the first still hides the fade at t
    // + 3.
    bump(GetParam().watched);  // does not stretch the first one's three seconds
    runUntil(t + 2.95);
    EXPECT_TRUE(fade->activeSelf());
    runUntil(t + 3.05);
    EXPECT_FALSE(fade->activeSelf());
    runUntil(t + 4.05);  // the second routine hides it again
    EXPECT_FALSE(fade->activeSelf());
    // Both routines are over by now. A contact at t + 3.5 would have been cut short at t + 4 by
    // the second one.
    runUntil(t + 5.0);
    bump(GetParam().watched);
    EXPECT_TRUE(fade->activeSelf());
    runUntil(t + 7.95);
    EXPECT_TRUE(fade->activeSelf());
    runUntil(t + 8.05);
    EXPECT_FALSE(fade->activeSelf());
}

TEST_P(ContactWatcherTest, IgnoresOtherTagsAndTriggers) {
    bump(GetParam().ignored);
    bump("Untagged");
    bump(GetParam().watched, /*contact=*/false);
    EXPECT_FALSE(fade->activeSelf());
    // A hidden fade alone would not show that a routine had been started for nothing.
    EXPECT_EQ(world().liveRoutines(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Watchers, ContactWatcherTest,
                         ::testing::Values(Watcher{"AnimatorController", "Enemy", "Passenger"},
                                           Watcher{"AnimatorController1", "Passenger", "Enemy"}),
                         [](const auto& info) { return std::string(info.param.cls); });

}  // namespace
}  // namespace sc::test
