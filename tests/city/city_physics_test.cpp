// The city behaviours fed by real overlaps and contacts rather than events handed over by the
// test: a bus parked over a stop, a bomb falling on deformable ground, a civilian on a street.
#include <algorithm>

#include "city/Bomb.h"
#include "city/CivilianForceImpact.h"
#include "city/CivilianScript.h"
#include "city/PassengerWalk.h"
#include "city/Waypoint.h"
#include "city/busparking.h"
#include "city_fixture.h"

namespace sc::test {
namespace {

class CityPhysicsTest : public CityTest {
protected:
    GameObject* slab(const char* name, Vec3 at, Vec3 size) {
        GameObject* o = engine.spawn(name);
        o->transform().setPosition(at);
        auto* c = o->addComponent<Collider>();
        c->size = size;
        return o;
    }
};

// Parked over a stop, the bus's trigger volume reports the arrival once and a stay on every
// step; the sequence then plays as the mission lays it down.
TEST_F(CityPhysicsTest, BusParkedOverAStopPlaysTheSequence) {
    GameObject* p0 = engine.spawn("P0");
    GameObject* p1 = engine.spawn("P1");
    p1->transform().setPosition({0, 0, 50});
    GameObject* pointer = engine.spawn("Pointer");
    engine.add<Waypoint>(pointer);
    GameObject* fade = engine.spawn("Fade");
    fade->setActive(false);
    GameObject* panel = engine.spawn("Panel");
    panel->setActive(false);
    GameObject* bus = engine.spawn("Bus");
    bus->transform().setPosition({0, 1, -20});
    auto* volume = bus->addComponent<Collider>();
    volume->isTrigger = true;
    volume->size = {2, 2, 6};
    auto* mission = engine.add<busparking>(bus, [&](busparking& m) {
        m.otherobj = pointer;
        m.points = {&p0->transform(), &p1->transform()};
        m.fade = fade;
        m.panel = panel;
    });
    GameObject* stop = slab("Stop", {0, 1, 0}, {1, 1, 1});
    stop->setTag(std::string(tags::Target));
    runFor(0.2);
    EXPECT_EQ(mission->i, 0);

    bus->transform().setPosition({0, 1, 0});  // the bus pulls in over the stop
    runFor(0.1);
    EXPECT_EQ(engine.recorder().countLog("hi0"), 1);
    EXPECT_EQ(engine.recorder().countLog("value of areayP0 (Transform)"), 1);
    EXPECT_EQ(mission->i, 1);
    runFor(2.1);
    EXPECT_TRUE(fade->activeSelf());
    EXPECT_TRUE(panel->activeSelf());
    // Still parked: the stays keep their routines coming, hundreds at a time.
    EXPECT_GT(world().liveRoutines(), 100u);
    bus->transform().setPosition({0, 1, 30});  // drives off; what has begun runs its course
    runFor(5.1);
    EXPECT_FALSE(fade->activeSelf());
    EXPECT_EQ(mission->i, 1);
    EXPECT_EQ(world().liveRoutines(), 0u);
}

TEST_F(CityPhysicsTest, BombFallsAndCratersTheGround) {
    GameObject* ground = slab("Ground", {0, -0.5f, 0}, {40, 1, 40});
    auto* terrain = ground->addComponent<TerrainDeformer>();
    GameObject* b = engine.spawn("Bomb");
    b->transform().setPosition({2, 6, 3});
    b->addComponent<RigidBody>();
    auto* shape = b->addComponent<Collider>();
    shape->shape = ShapeKind::Sphere;
    shape->radius = 0.3f;
    shape->isTrigger = true;
    engine.add<Bomb>(b);
    Ref<GameObject> ref(b);
    runFor(2.0);
    EXPECT_FALSE(ref.present());
    ASSERT_EQ(terrain->craters.size(), 1u);
    const TerrainDeformer::Crater& c = terrain->craters[0];
    EXPECT_NEAR(c.position.x, 2, 0.01f);
    EXPECT_NEAR(c.position.z, 3, 0.01f);
    EXPECT_LT(c.position.y, 1.0f);  // where it met the ground, not where it started
    EXPECT_EQ(c.size, 10.0f);
}

// On a street, a civilian walks at its speed; a heavy blow's volume swung into it fells it and
// the shove carries it along the hero's facing.
TEST_F(CityPhysicsTest, CivilianWalksTheStreetAndFallsToAHeavyBlow) {
    slab("Street", {0, -0.5f, 0}, {200, 1, 200});
    GameObject* hero = heroFacingX();
    hero->transform().setPosition({-50, 0, -50});
    GameObject* o = engine.spawn("Civilian");
    o->addComponent<CharacterController>();
    auto* walker = engine.add<CivilianScript>(o, [](CivilianScript& s) {
        s.speed = 2;
        s.maxHeadingChange = 0;
    });
    Animator* anim = o->addComponent<Animator>();
    engine.add<CivilianForceImpact>(o, [&](CivilianForceImpact& k) { k.anim = anim; });
    runFor(0.5);  // settles onto the street
    const Vec3 start = o->transform().position();
    runFor(2.0);
    const Vec3 moved = o->transform().position() - start;
    EXPECT_NEAR(Vec3(moved.x, 0, moved.z).length(), 4.0f, 0.3f);
    EXPECT_NEAR(moved.y, 0, 0.05f);
    EXPECT_TRUE(walker->controller->isGrounded());

    // The fist volume appears around the civilian, as an animation event would switch it on.
    GameObject* fist = engine.spawn("Fist");
    fist->setTag(std::string(tags::HPunch));
    fist->transform().setPosition(o->transform().position() + Vec3{0, 1, 0});
    auto* volume = fist->addComponent<Collider>();
    volume->isTrigger = true;
    volume->size = {1.5f, 1.5f, 1.5f};
    runFor(0.1);
    EXPECT_TRUE(anim->getBool(params::Fall));
    runFor(2.0);
    EXPECT_FALSE(o->activeSelf());
}

// The shipped civilian: its controller carries it along the street, and a heavy blow slides it
// along the hero's facing, through the controller too, before it goes.
TEST_F(CityPhysicsTest, ShippedCivilianKeepsToTheStreetAndIsShovedAlong) {
    ASSERT_TRUE(engine.loadSceneText(R"({"objects": [
        {"name": "Street", "position": [0, -0.5, 0], "components": [{"kind": "Collider", "size": [200, 1, 200]}]},
        {"name": "Hero", "tag": "Player", "position": [-50, 0, -50], "rotation": [0, 90, 0]},
        {"name": "Walker", "template": "Civilian"}
    ]})"));
    GameObject* o = scene::findByName("Walker");
    ASSERT_NE(o, nullptr);
    runFor(4.0);
    EXPECT_NEAR(o->transform().position().y, 0, 0.05f);
    EXPECT_GT(Vec3(o->transform().position().x, 0, o->transform().position().z).length(), 4.0f);

    GameObject* fist = engine.spawn("Fist");
    fist->setTag(std::string(tags::HPunch));
    fist->transform().setPosition(o->transform().position() + Vec3{0, 1, 0});
    auto* volume = fist->addComponent<Collider>();
    volume->isTrigger = true;
    volume->size = {1.5f, 1.5f, 1.5f};
    const float before = o->transform().position().x;
    runFor(0.5);
    EXPECT_GT(o->transform().position().x - before, 0.5f);
    runFor(0.6);
    EXPECT_NEAR(o->transform().position().y, 0, 0.05f);
    runFor(1.0);
    EXPECT_FALSE(o->activeSelf());
}

// The shipped prop rests on the street until a light blow's volume reaches it, then flies up and
// along the hero's facing, and is gone 3 s later in its own colour.
TEST_F(CityPhysicsTest, ShippedPropFliesOffAtALightBlow) {
    ASSERT_TRUE(engine.loadSceneText(R"({"objects": [
        {"name": "Street", "position": [0, -0.5, 0], "components": [{"kind": "Collider", "size": [200, 1, 200]}]},
        {"name": "Hero", "tag": "Player", "position": [-50, 0, -50], "rotation": [0, 90, 0]},
        {"name": "Car", "template": "Prop", "position": [0, 0.05, 0]}
    ]})"));
    GameObject* car = scene::findByName("Car");
    ASSERT_NE(car, nullptr);
    runFor(1.0);
    const Vec3 rest = car->transform().position();
    EXPECT_NEAR(rest.y, 0, 0.1f);
    const Color own = car->findChild("Body")->getComponent<Renderer>()->color();

    GameObject* foot = engine.spawn("Foot");
    foot->setTag(std::string(tags::Kick));
    foot->transform().setPosition(rest + Vec3{-1.2f, 0.6f, 0});
    auto* volume = foot->addComponent<Collider>();
    volume->isTrigger = true;
    volume->size = {1, 1, 1};
    float highest = rest.y;
    for (int f = 0; f < 30; ++f) {
        engine.frame();
        highest = std::max(highest, car->transform().position().y);
    }
    foot->setActive(false);  // the blow is over
    EXPECT_GT(highest, rest.y + 0.5f);
    EXPECT_GT(car->transform().position().x, rest.x + 1.0f);
    EXPECT_EQ(car->findChild("Body")->getComponent<Renderer>()->color(), Color::black());
    runFor(3.0);
    EXPECT_FALSE(car->activeSelf());
    EXPECT_EQ(car->findChild("Body")->getComponent<Renderer>()->color(), own);
}

// Told where to go, the passenger walks there over the ground's navigation mesh.
TEST_F(CityPhysicsTest, PassengerWalksToTheSpotOnTheMesh) {
    ASSERT_TRUE(engine.loadSceneText(R"({"objects": [
        {"name": "Pavement", "position": [0, -0.5, 0], "components": [{"kind": "Collider", "size": [40, 1, 40]}]},
        {"name": "Passenger", "position": [-8, 0, -8], "components": [
            {"kind": "NavAgent", "speed": 3},
            {"kind": "Animator", "controller": "passenger"},
            {"kind": "PassengerWalk"}]},
        {"name": "Spot", "position": [6, 0, 5]}
    ]})"));
    engine.frame();
    GameObject* passenger = scene::findByName("Passenger");
    GameObject* spot = scene::findByName("Spot");
    ASSERT_TRUE(passenger && spot);
    passenger->getComponent<PassengerWalk>()->_Destination(spot);
    runFor(1.0);
    EXPECT_EQ(passenger->getComponent<Animator>()->currentState(), "Walk");
    runFor(9.0);
    const Vec3 at = passenger->transform().position();
    EXPECT_LT(Vec3(at.x - 6, 0, at.z - 5).length(), 0.6f);
    // Nothing turns the walk off once there.
    EXPECT_EQ(passenger->getComponent<Animator>()->currentState(), "Walk");
}

}  // namespace
}  // namespace sc::test
