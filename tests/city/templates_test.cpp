// The city templates as shipped: each builds into an object whose behaviours are wired to its
// own parts and react as the game needs.
#include <functional>

#include "city/Bomb.h"
#include "city/CivilianForceImpact.h"
#include "city/CivilianScript.h"
#include "city/ForceImpact.h"
#include "city_fixture.h"

namespace sc::test {
namespace {

using CityTemplatesTest = CityTest;

TEST_F(CityTemplatesTest, ShippedTemplatesBuildWorkingObjects) {
    ASSERT_TRUE(engine.loadSceneText(R"({"objects": [
        {"name": "Hero", "tag": "Player", "rotation": [0, 90, 0]},
        {"name": "Walker", "template": "Civilian", "position": [0, 0, 0]},
        {"name": "Car", "template": "Prop", "position": [30, 0, 0]},
        {"name": "Crate", "template": "BreakableCube", "position": [-30, 0, 0]},
        {"name": "Raid", "position": [0, 80, 40], "components": [{"kind": "Bombardment", "shell": "Bomb"}]}
    ]})"));
    engine.frame();

    GameObject* walker = scene::findByName("Walker");
    ASSERT_NE(walker, nullptr);
    auto* knock = walker->getComponent<CivilianForceImpact>();
    Animator* model = walker->findChild("Model")->getComponent<Animator>();
    ASSERT_TRUE(knock && model);
    // Identity is compared, not mere presence: a reference that led to some other Animator would
    // fail here even though it is set.
    EXPECT_EQ(knock->anim.get(), model);
    EXPECT_TRUE(walker->getComponent<CivilianScript>()->controller.present());
    enter(walker, tagged("Fist", tags::HKick));
    engine.frames(3);
    EXPECT_EQ(model->currentState(), "Fall");

    GameObject* car = scene::findByName("Car");
    ASSERT_NE(car, nullptr);
    Renderer* paint = car->findChild("Body")->getComponent<Renderer>();
    // The colour is read before the blow, because the blow paints the car black and the last check
    // needs the original to compare with.
    const Color own = paint->color();
    enter(car, tagged("Fist", tags::Punch));
    EXPECT_EQ(paint->color(), Color::black());
    // After this run the car is only switched off, not destroyed, so `paint` can still be read to
    // see that the colour was put back.
    runFor(3.1);
    EXPECT_FALSE(car->activeSelf());
    EXPECT_EQ(paint->color(), own);

    // A Ref is held here instead of a plain pointer because the crate is expected to be destroyed:
    // the Ref then tests absent, where a plain pointer would dangle.
    Ref<GameObject> crate(scene::findByName("Crate"));
    touch(crate.get(), tagged("Spinner", tags::Spinner, false));
    // Destroyed objects leave the world at the end of the frame, so the crate is only gone once
    // one has run.
    engine.frame();
    EXPECT_FALSE(crate.present());

    // The raid has been dropping bombs that carry their explosion.
    int bombs = 0;
    // Only root objects are looked at, and each Bomb adds 1 if its explosion reference is set and
    // 0 if not.
    for (GameObject* o : world().roots())
        if (auto* b = o->getComponent<Bomb>()) bombs += static_cast<bool>(b->explosion);
    EXPECT_GT(bombs, 0);
}

// Every shipped level that has civilians: they set off walking, each along its own heading.
TEST_F(CityTemplatesTest, CiviliansWalkInTheShippedLevels) {
    // Counts the levels in which civilians were found. Levels without them are skipped, so without
    // the final check the test would pass even if no level had a single walker.
    int levels = 0;
    for (std::string_view level : scenes::Levels) {
        ASSERT_TRUE(engine.loadScene(level));
        engine.frame();
        std::vector<std::pair<CivilianScript*, Vec3>> walkers;
        // A std::function gives the lambda a name it can call on itself, so that civilians at any
        // depth of the hierarchy are found, not just those at the root.
        std::function<void(GameObject*)> collect = [&](GameObject* o) {
            // Civilians under an inactive object are left out: they get no frames, so they could
            // not walk.
            if (auto* c = o->getComponent<CivilianScript>(); c && o->activeInHierarchy())
                walkers.push_back({c, o->transform().position()});
            for (GameObject* child : o->children()) collect(child);
        };
        for (GameObject* o : world().roots()) collect(o);
        if (walkers.empty()) continue;
        ++levels;
        runFor(2.0);
        // The pointers were taken before the two seconds of play, so this relies on the civilians
        // still existing afterwards.
        for (auto& [c, start] : walkers) {
            SCOPED_TRACE(std::string(level) + " " + c->name());
            const Vec3 moved = c->transform().position() - start;
            // Height is dropped so that falling does not pass for walking. A steady walk of
            // `speed` units a second would cover 2 × speed in this time, so half of `speed` asks
            // for a quarter of that.
            EXPECT_GT(Vec3(moved.x, 0, moved.z).length(), 0.5f * c->speed);
            EXPECT_GE(c->heading, 0.0f);
            EXPECT_LE(c->heading, 360.0f);
        }
    }
    EXPECT_GT(levels, 0);
}

}  // namespace
}  // namespace sc::test
