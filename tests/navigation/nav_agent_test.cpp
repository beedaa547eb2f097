// Navigation agents on the real host: meshes built from a scene's static colliders, agents that
// walk around walls, stop short of their goal, switch off, and follow moving targets.
#include "support/content_dir.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "frame/frame.h"
#include "host/engine/engine.h"
#include "host/navigation/navigation.h"

using namespace sc;
namespace fs = std::filesystem;

namespace {

// Re-targets its agent on another object every frame, like the game's followers do.
class Chaser : public Behaviour {
public:
    Ref<GameObject> quarry;
    int retargets = 0;
    void everyFrame() override {
        auto* agent = getComponent<NavAgent>();
        if (!agent || !quarry) return;
        agent->setDestination(quarry->transform().position());
        ++retargets;
    }
    static void describe(Schema<Chaser>& s) {
        s.field("quarry", &Chaser::quarry);
        s.field("retargets", &Chaser::retargets, sc::Private);
    }
};
SC_BEHAVIOUR(Chaser);

// Walks along +x at a steady pace.
class Stroller : public Behaviour {
public:
    float pace = 2;
    void everyFrame() override { transform().translateWorld({pace * time::deltaTime(), 0, 0}); }
    static void describe(Schema<Stroller>& s) { s.field("pace", &Stroller::pace); }
};
SC_BEHAVIOUR(Stroller);

using sc::test::ContentDir;

// A 30 x 30 floor whose top is at y = 0, and whatever else the test puts on it.
std::string floorScene(const std::string& extra, const std::string& settings = "") {
    // Both arguments are raw scene text. extra holds whole objects, joined by commas but without
    // one at either end; with none given the floor is alone in the scene. settings, if given, goes
    // in as a value ahead of "objects".
    return R"({)" + (settings.empty() ? std::string() : R"("settings": )" + settings + ",") + R"( "objects": [
        {"name": "Floor", "layer": "Ground", "position": [0, -0.5, 0],
         "components": [{"kind": "Collider", "size": [30, 1, 30]}]})" +
           (extra.empty() ? "" : ",\n" + extra) + "]}";
}

// Covers x from -8 to 8 and z from -0.5 to 0.5, standing on the floor. The floor reaches 15 m each
// way, so there is a way round at both ends.
const char* kWall = R"({"name": "Wall", "position": [0, 1.5, 0], "components": [{"kind": "Collider", "size": [16, 3, 1]}]})";

// The text in more lands inside the components array after the NavAgent, so it must start with a
// comma and hold whole components.
std::string walker(float stopping, Vec3 at = {0, 0, -6}, const std::string& more = "") {
    return R"({"name": "Walker", "position": [)" + std::to_string(at.x) + "," + std::to_string(at.y) + "," +
           std::to_string(at.z) + R"(], "components": [{"kind": "NavAgent", "speed": 3.5, "acceleration": 8,
           "stoppingDistance": )" + std::to_string(stopping) + "}" + more + "]}";
}

struct NavTest : ::testing::Test {
    // Declared before the engine, so it's destroyed after it and outlasts the engine that reads
    // from its directory.
    ContentDir content;
    std::unique_ptr<host::Engine> engine;

    // Sets up a new engine each time, so pointers into the scene of an earlier call are void. A
    // failed ASSERT in here ends just this function, and the test goes on after it.
    void start(const std::string& sceneText) {
        host::EngineOptions o;
        o.contentDir = content.dir.string();
        engine = std::make_unique<host::Engine>(o);
        ASSERT_TRUE(engine->loadSceneText(sceneText)) << (engine->recorder().logs.empty() ? "" : engine->recorder().logs.front());
    }
    host::Navigation& nav() { return *engine->world().subsystem<host::Navigation>(); }
    NavAgent& agent(const char* name = "Walker") { return *scene::findByName(name)->getComponent<NavAgent>(); }
    Vec3 pos(const char* name = "Walker") { return scene::findByName(name)->transform().position(); }
    float flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
};

}  // namespace

TEST_F(NavTest, AnAgentWalksAroundAWallAndStopsWithinItsStoppingDistance) {
    for (float stopping : {0.0f, 1.0f, 2.5f}) {
        SCOPED_TRACE(stopping);
        start(floorScene(std::string(kWall) + ",\n" + walker(stopping)));
        const Vec3 goal{0, 0, 6};
        agent().setDestination(goal);
        EXPECT_TRUE(agent().hasPath());
        bool crossedTheWall = false, wentAround = false;
        // Frames are 1/60 s, so this allows 20 s; losing the path means arrival here, and ends the
        // loop early.
        for (int i = 0; i < 20 * 60 && agent().hasPath(); ++i) {
            engine->frame();
            const Vec3 p = pos();
            // The wall's own footprint: half its 16 m width and half its 1 m depth. Going past 8 m
            // sideways means the agent went round an end.
            crossedTheWall |= std::fabs(p.z) < 0.5f && std::fabs(p.x) < 8.0f;
            wentAround |= std::fabs(p.x) > 8.0f;
        }
        EXPECT_FALSE(agent().hasPath()) << "arrived";
        EXPECT_FALSE(crossedTheWall);
        EXPECT_TRUE(wentAround);
        engine->frames(60);  // settles
        const float left = flat(pos(), goal);
        EXPECT_LE(left, stopping + 0.2f);
        // For 2.5 the agent must end between 2.2 and 2.7 m from the goal. For 0 and 1 the upper
        // limit alone is checked.
        if (stopping > 1) {
            EXPECT_GE(left, stopping - 0.3f) << "stops short, not at the goal";
        }
        EXPECT_NEAR(pos().y, 0.0f, 0.25f) << "on the floor";
        EXPECT_LT(agent().velocity().length(), 0.3f);
    }
}

TEST_F(NavTest, AnAgentMovesAtItsSpeedAndFacesItsWay) {
    start(floorScene(walker(0, {-10, 0, 0})));
    agent().setDestination({10, 0, 0});
    // Three seconds at 3.5 m/s are 10.5 m at most, short of the 20 m to the goal, so the agent is
    // still under way. The lower limit of 8.4 m leaves room for speeding up.
    engine->frames(3 * 60);
    const float travelled = pos().x + 10;
    EXPECT_GT(travelled, 3.5f * 3 * 0.8f);
    EXPECT_LT(travelled, 3.5f * 3 + 0.1f) << "never faster than its speed";
    const Vec3 f = scene::findByName("Walker")->transform().forward();
    EXPECT_GT(f.x, 0.95f) << "turned towards +x";
}

TEST_F(NavTest, ASwitchedOffAgentStaysWhereItIs) {
    start(floorScene(walker(0, {-10, 0, 0})));
    agent().setDestination({10, 0, 0});
    engine->frames(30);
    agent().setEnabled(false);
    const Vec3 stopped = pos();
    engine->frames(120);
    EXPECT_EQ(pos(), stopped);
    EXPECT_FALSE(agent().hasPath());
    EXPECT_EQ(agent().velocity(), Vec3{});

    // No destination is set again: the old one outlasts the switch-off, although hasPath() was
    // false meanwhile.
    agent().setEnabled(true);
    engine->frames(10 * 60);
    EXPECT_LT(flat(pos(), {10, 0, 0}), 0.3f) << "carries on once switched on again";
}

TEST_F(NavTest, AnInactiveObjectsAgentDoesNotSteerEither) {
    start(floorScene(walker(0, {-10, 0, 0})));
    agent().setDestination({10, 0, 0});
    engine->frames(10);
    auto* o = scene::findByName("Walker");
    const Vec3 stopped = o->transform().position();
    o->setActive(false);
    engine->frames(60);
    EXPECT_EQ(o->transform().position(), stopped);
}

TEST_F(NavTest, NothingMovesAtTimeScaleZero) {
    start(floorScene(walker(0, {-10, 0, 0})));
    agent().setDestination({10, 0, 0});
    engine->frames(10);
    const Vec3 at = pos();
    // Frames still run, but they take no game time. The destination stays, which is why the agent
    // goes on at scale 1 without being told again.
    time::setScale(0);
    engine->frames(60);
    EXPECT_EQ(pos(), at);
    time::setScale(1);
    engine->frames(10);
    EXPECT_GT(pos().x, at.x);
}

TEST_F(NavTest, AnAgentReTargetedEveryFrameFollowsAMovingTarget) {
    // The Chaser names /Hare before the text has defined it, so the reference has to be resolved
    // once the objects exist.
    start(floorScene(walker(1, {-12, 0, -8}, R"(, {"kind": "Chaser", "quarry": "/Hare"})") + R"(,
        {"name": "Hare", "position": [-10, 0, 5], "components": [{"kind": "Stroller", "pace": 2}]})"));
    auto* chaser = scene::findByName("Walker")->getComponent<Chaser>();
    engine->frames(10 * 60);  // the hare walks 20 m along x
    EXPECT_EQ(chaser->retargets, 600);
    EXPECT_GT(pos("Hare").x, 9.0f);
    EXPECT_LT(flat(pos(), pos("Hare")), 2.0f) << "kept up with a target slower than itself";
}

TEST_F(NavTest, TheSameDestinationEveryFrameDoesNotHoldTheAgentBack) {
    // A hare that stands still: the chaser sets the same destination on every frame.
    start(floorScene(std::string(kWall) + ",\n" + walker(0, {0, 0, -6}, R"(, {"kind": "Chaser", "quarry": "/Hare"})") +
                     R"(, {"name": "Hare", "position": [0, 0, 6]})"));
    int frames = 0;
    // The cap of 1200 frames ends the loop if the walker doesn't get there, and then fails the
    // limit of 840 below. The way is about 28 m, or 8 s at full speed, so the limit of 14 s leaves
    // 6 s of slack.
    while (flat(pos(), pos("Hare")) > 0.3f && frames < 20 * 60) {
        engine->frame();
        ++frames;
    }
    // Around the 16 m wall: about 8 + 8 + 6 + 6 m at 3.5 m/s.
    EXPECT_LT(frames, 14 * 60);
}

TEST_F(NavTest, OnlySolidStillCollidersOnWalkableLayersBlockTheWay) {
    struct Case {
        const char* name;
        const char* wall;
        bool blocks;
    } cases[] = {
        {"a solid wall", R"({"name": "Wall", "position": [0, 1.5, 0], "components": [{"kind": "Collider", "size": [16, 3, 1]}]})", true},
        {"a trigger", R"({"name": "Wall", "position": [0, 1.5, 0], "components": [{"kind": "Collider", "isTrigger": true, "size": [16, 3, 1]}]})", false},
        {"a body that physics moves", R"({"name": "Wall", "position": [0, 1.5, 0], "components": [{"kind": "Collider", "size": [16, 3, 1]}, {"kind": "RigidBody"}]})", false},
        {"a switched-off object", R"({"name": "Wall", "active": false, "position": [0, 1.5, 0], "components": [{"kind": "Collider", "size": [16, 3, 1]}]})", false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(floorScene(std::string(c.wall) + ",\n" + walker(0)));
        agent().setDestination({0, 0, 6});
        float widest = 0;
        for (int i = 0; i < 10 * 60; ++i) {
            engine->frame();
            // Straight ahead x stays near 0, and round the wall it must pass 8, so 4 separates the
            // two clearly.
            widest = std::max(widest, std::fabs(pos().x));
        }
        EXPECT_EQ(widest > 4, c.blocks);
        EXPECT_LT(flat(pos(), {0, 0, 6}), 0.3f);
    }
}

TEST_F(NavTest, WalkableLayersComeFromTheScenesSettings) {
    start(floorScene(walker(0), R"({"navigation": {"walkableLayers": ["Default"]}})"));
    agent().setDestination({0, 0, 6});
    engine->frames(60);
    EXPECT_EQ(nav().mesh(), nullptr) << "the floor is on Ground (10), which this scene does not walk on";
    EXPECT_FALSE(agent().hasPath());
    EXPECT_EQ(pos(), (Vec3{0, 0, -6}));

    start(floorScene(walker(0), R"({"navigation": {"walkableLayers": ["Ground"], "agentRadius": 0.4}})"));
    // There before any frame has run: loading the scene builds the mesh.
    ASSERT_NE(nav().mesh(), nullptr);
    EXPECT_FLOAT_EQ(nav().mesh()->settings.agentRadius, 0.4f);
    agent().setDestination({0, 0, 6});
    engine->frames(5 * 60);
    EXPECT_LT(flat(pos(), {0, 0, 6}), 0.3f);
}

TEST_F(NavTest, ADestinationFarOffTheMeshGivesNoPath) {
    start(floorScene(walker(0)));
    // The floor ends at 15 m, so the goal is 85 m beyond it on both axes; the agent isn't sent to
    // the nearest edge instead.
    agent().setDestination({100, 0, 100});
    engine->frames(60);
    EXPECT_FALSE(agent().hasPath());
    EXPECT_LT(flat(pos(), {0, 0, -6}), 0.1f);
}

TEST_F(NavTest, TemplatesAndHeightfieldsBecomeGround) {
    // A gentle slope rising 1 m every 10 m along z, from a heightfield in a template.
    std::string heights;
    // Rows run along z, so r alone sets the height: 0.3 m for every 3 m cell. Eleven samples span
    // ten cells, 30 m, and the object's position puts them from -15 to 15.
    for (int r = 0; r < 11; ++r)
        for (int c = 0; c < 11; ++c) heights += (heights.empty() ? "" : ",") + std::to_string(r * 0.3f);
    content.write("templates/Hill.json", R"({"name": "Hill", "components": [{"kind": "Collider", "shape": "Heightfield",
        "heightRows": 11, "heightCols": 11, "heightCellSize": 3, "heights": [)" + heights + "]}]}");
    start(R"({"objects": [{"name": "Ground", "template": "Hill", "position": [-15, 0, -15]},
        {"name": "Walker", "position": [0, 0, -12], "components": [{"kind": "NavAgent"}]}]})");
    ASSERT_NE(nav().mesh(), nullptr);
    agent().setDestination({0, 0, 12});
    engine->frames(12 * 60);
    EXPECT_LT(flat(pos(), {0, 0, 12}), 0.3f);
    // The goal at z = 12 is 27 m from the first row, or 9 rows in: 9 x 0.3 = 2.7 m.
    EXPECT_NEAR(pos().y, 2.7f, 0.35f) << "the hill is 2.7 m high where it stops";
}

TEST_F(NavTest, ObjectsBuiltInCodeGetTheirMeshWhenAnAgentNeedsIt) {
    // No scene is loaded, so there was no load to build a mesh; the agent's need has to bring it
    // about. The fixture's own engine is left unset, so its helpers can't be used here.
    host::Engine e;
    auto* floor = e.spawn("Floor");
    floor->transform().setPosition({0, -0.5f, 0});
    floor->addComponent<Collider>()->size = {20, 1, 20};
    auto* walkerObject = e.spawn("Walker");
    walkerObject->transform().setPosition({-5, 0, 0});
    auto* a = walkerObject->addComponent<NavAgent>();
    a->setDestination({5, 0, 0});
    e.frames(5 * 60);
    EXPECT_LT(std::fabs(walkerObject->transform().position().x - 5), 0.3f);
}

TEST_F(NavTest, ABackgroundLoadBringsItsMeshWithIt) {
    content.write("scenes/Yard.json", floorScene(std::string(kWall) + ",\n" + walker(0)));
    host::EngineOptions o;
    o.contentDir = content.dir.string();
    engine = std::make_unique<host::Engine>(o);
    auto op = engine->loadInBackground("Yard");
    ASSERT_NE(op, nullptr);
    op->setAllowActivation(true);
    for (int i = 0; i < 600 && !op->isDone(); ++i) engine->frame();
    ASSERT_TRUE(op->isDone());
    ASSERT_NE(nav().mesh(), nullptr) << "built while the scene was prepared";
    EXPECT_TRUE(nav().nearestPoint({0, 0, 6}).has_value());
    agent().setDestination({0, 0, 6});
    engine->frames(15 * 60);
    EXPECT_LT(flat(pos(), {0, 0, 6}), 0.3f);
}

TEST_F(NavTest, AnAgentKeptAcrossLoadsWalksOnTheNextScenesMesh) {
    start(floorScene(walker(0)));
    auto* w = scene::findByName("Walker");
    // Must come before the next load, which would otherwise take the walker away with its scene.
    // That load goes through the same engine and not through start(), which would replace the
    // engine and the walker with it.
    scene::keepAcrossLoads(w);
    engine->frames(2);
    // The next yard has its floor 3 m higher and a wall across the way.
    ASSERT_TRUE(engine->loadSceneText(R"({"objects": [
        {"name": "Floor", "position": [0, 2.5, 0], "components": [{"kind": "Collider", "size": [30, 1, 30]}]},
        {"name": "Wall", "position": [0, 4.5, 0], "components": [{"kind": "Collider", "size": [16, 3, 1]}]}]})"));
    ASSERT_EQ(scene::findByName("Walker"), w);
    // The new floor's top is at 2.5 + 0.5 = 3, so the walker, left at y = 0, begins 3 m under it
    // and has to end on top.
    w->getComponent<NavAgent>()->setDestination({0, 3, 6});
    bool crossedTheWall = false;
    for (int i = 0; i < 15 * 60; ++i) {
        engine->frame();
        const Vec3 p = w->transform().position();
        // The first scene had no wall: on its mesh the walker would go straight through here.
        crossedTheWall |= std::fabs(p.z) < 0.5f && std::fabs(p.x) < 8.0f;
    }
    EXPECT_FALSE(crossedTheWall) << "the old scene's mesh is gone";
    EXPECT_LT(flat(w->transform().position(), {0, 3, 6}), 0.3f);
    EXPECT_NEAR(w->transform().position().y, 3.0f, 0.25f);
}

TEST_F(NavTest, ASceneWhoseOnlyGroundIsThinnerThanACellStillLoads) {
    // Standing upright, the board is 2 m high and 2 cm deep, so its top is a strip 2 cm wide.
    // Where the agent ends up isn't checked; getting through the frames is the test.
    start(R"({"objects": [{"name": "Board", "components": [{"kind": "Collider", "size": [2, 2, 0.02]}]},
        {"name": "Walker", "position": [0, 1, 0], "components": [{"kind": "NavAgent"}]}]})");
    agent().setDestination({0.5f, 1, 0});
    engine->frames(10);
    SUCCEED() << "no crash on an empty navigation grid";
}

namespace {

// A crater dents the ground: once the mesh has been built again, a walker crossing it goes down
// into the bowl and up again instead of walking over thin air; until then the old mesh serves.
TEST_F(NavTest, AWalkerCrossingACraterGoesDownIntoItOnceTheMeshIsBuiltAgain) {
    start(R"({"objects": [
        {"name": "Ground", "layer": "Ground", "position": [0, -0.5, 0],
         "components": [{"kind": "Collider", "size": [30, 1, 30]}, {"kind": "TerrainDeformer", "heightCellSize": 0.5}]},
        )" + walker(0.2f, {0, 0, -8}) + "]}");
    engine->frame();
    ASSERT_NE(nav().mesh(), nullptr);
    scene::findByName("Ground")->getComponent<TerrainDeformer>()->crater({0, 0, 0}, 12);  // 3.6 m across, 1.2 m deep
    engine->frame();
    ASSERT_TRUE(nav().nearestPoint({0, 0, 0}).has_value());
    EXPECT_NEAR(nav().nearestPoint({0, 0, 0})->y, 0, 0.2f) << "the old mesh until the new one takes over";
    // The new mesh is due after a set number of frames, not on the next one, so the wait is taken
    // from the constant and follows it if it changes.
    engine->frames(host::Navigation::kRebuildFrames);
    ASSERT_TRUE(nav().nearestPoint({0, 0, 0}).has_value());
    // Half of the crater's 1.2 m: enough to tell the bowl from the old flat mesh without asking
    // the mesh for the exact depth.
    EXPECT_LT(nav().nearestPoint({0, 0, 0})->y, -0.6f) << "the mesh follows the crater's floor";

    agent().setDestination({0, 0, 8});
    float lowest = 0;
    // 300 frames are 5 s. Ending 0.5 m short leaves 15.5 m, 4.4 s at full speed before the time to
    // speed up is counted, so a longer way or a slower walker needs more frames.
    for (int i = 0; i < 300 && flat(pos(), {0, 0, 8}) > 0.5f; ++i) {
        engine->frame();
        lowest = std::min(lowest, pos().y);
    }
    EXPECT_LT(flat(pos(), {0, 0, 8}), 0.5f) << "it crossed";
    EXPECT_LT(lowest, -0.6f) << "down into the bowl";
    EXPECT_NEAR(pos().y, 0, 0.2f) << "and up again";
}

}  // namespace
