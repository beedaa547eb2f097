// The city templates as shipped: each builds into an object whose behaviours are wired to its
// own parts and react as the game needs.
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
    EXPECT_EQ(knock->anim.get(), model);
    EXPECT_TRUE(walker->getComponent<CivilianScript>()->controller.present());
    enter(walker, tagged("Fist", tags::HKick));
    engine.frames(3);
    EXPECT_EQ(model->currentState(), "Fall");

    GameObject* car = scene::findByName("Car");
    ASSERT_NE(car, nullptr);
    Renderer* paint = car->findChild("Body")->getComponent<Renderer>();
    const Color own = paint->color();
    enter(car, tagged("Fist", tags::Punch));
    EXPECT_EQ(paint->color(), Color::black());
    runFor(3.1);
    EXPECT_FALSE(car->activeSelf());
    EXPECT_EQ(paint->color(), own);

    Ref<GameObject> crate(scene::findByName("Crate"));
    touch(crate.get(), tagged("Spinner", tags::Spinner, false));
    engine.frame();
    EXPECT_FALSE(crate.present());

    // The raid has been dropping bombs that carry their explosion.
    int bombs = 0;
    for (GameObject* o : world().roots())
        if (auto* b = o->getComponent<Bomb>()) bombs += static_cast<bool>(b->explosion);
    EXPECT_GT(bombs, 0);
}

}  // namespace
}  // namespace sc::test
