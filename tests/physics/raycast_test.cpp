// Ray casts with layer masks, and the layer table behind the names.
#include <cstdio>
#include <fstream>
#include <functional>

#include "physics/physics_fixture.h"

namespace sc::test {
namespace {

using Rays = PhysicsScene;

// The target is 0.1 thick, so its near face lies 0.05 before its centre: at 4.5 the ray of length
// 5 meets it at 4.45, at 5.5 the face is at 5.45 and out of reach.
TEST_F(Rays, ReachEndsAtTheMaximumDistance) {
    struct Case {
        float at;
        bool hit;
    };
    for (Case c : {Case{4.5f, true}, Case{5.5f, false}}) {
        GameObject* t = box("Target", {0, 0, c.at}, {1, 1, 0.1f});
        t->setTag("Target");
        auto hit = physics::raycast({0, 0, 0}, {0, 0, 1}, 5);
        ASSERT_EQ(hit.has_value(), c.hit) << c.at;
        if (hit) {
            EXPECT_EQ(hit->object, t);
            EXPECT_EQ(hit->collider, t->getComponent<Collider>());
            EXPECT_EQ(hit->collider->tag(), "Target");
            EXPECT_NEAR(hit->point.z, c.at - 0.05f, 1e-3f);
            // The ray starts at the origin along a unit +z, so the distance equals the z of the
            // point.
            EXPECT_NEAR(hit->distance, c.at - 0.05f, 1e-3f);
        }
        // Without this the target at 4.5 would still stand there in the second case and be hit
        // where a miss is expected.
        engine.world().destroyNow(t);
    }
}

TEST_F(Rays, TheNearestColliderHidesWhatIsBehindIt) {
    // Made before the wall, so an answer that went by order of creation instead of distance would
    // fail.
    box("Target", {0, 0, 4})->setTag("Target");
    box("Wall", {0, 0, 2}, {3, 3, 0.2f});
    auto hit = physics::raycast({0, 0, 0}, {0, 0, 1}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "Wall");
}

TEST_F(Rays, MasksPickTheLayersThatCount) {
    GameObject* wall = box("Wall", {0, 0, 2}, {3, 3, 0.2f});
    wall->setLayer(physics::layerNumber("Default"));
    GameObject* hero = box("Hero", {0, 0, 4});
    hero->setLayer(physics::layerNumber("Hero"));
    GameObject* hidden = box("Hidden", {0, 0, 1}, {3, 3, 0.2f});
    hidden->setLayer(physics::kIgnoreRaycastLayer);

    struct Case {
        const char* what;
        // An absent mask and a mask that matches nothing are different cases: the first falls back
        // to the default layers, the second must hit nothing.
        std::optional<LayerMask> mask;
        const char* expect;  // nullptr: nothing hit
    };
    const Case cases[] = {
        {"no mask skips the ignore layer", std::nullopt, "Wall"},
        {"a mask of Hero passes the wall", physics::layerMask({"Hero"}), "Hero"},
        {"a mask that names layer 2 sees it", LayerMask{1} << physics::kIgnoreRaycastLayer, "Hidden"},
        {"a mask of unknown names sees nothing", physics::layerMask({"NoSuchLayer"}), nullptr},
    };
    for (const Case& c : cases) {
        auto hit = physics::raycast({0, 0, 0}, {0, 0, 1}, 10, c.mask);
        if (!c.expect) {
            EXPECT_FALSE(hit) << c.what;
            continue;
        }
        ASSERT_TRUE(hit) << c.what;
        EXPECT_EQ(hit->object->name(), c.expect) << c.what;
    }
}

// A field of colliders deep enough that the walk skips most of it: whichever way a ray goes
// through a row, the first collider it meets is the one reported, triggers in the row included.
TEST_F(Rays, TheNearestOfAManyColliderFieldIsFound) {
    // 1600 colliders, 2 apart, with centres from -39 to 39 on both axes. Crates reach 0.4 and
    // zones 0.5 from their centres, so neighbours never touch.
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j) {
            const Vec3 at{i * 2.0f - 39, 0, j * 2.0f - 39};
            // Row j = 0 has zones at i = 0, 7, 14 and so on; the diagonal i = j starts with one as
            // well, since 0 + 0 is a multiple of 7.
            if ((i + j) % 7 == 0) sphere("Zone", at, 0.5f, true);
            else box("Crate", at, {0.8f, 0.8f, 0.8f});
        }
    steps(1);
    struct Case {
        Vec3 from, dir;
        Vec3 expect;  // the centre of the first collider along the ray
        bool triggers;
    };
    // Rays from the far side meet crates first: i = 39, j = 1 gives 40 and i = j = 39 gives 78,
    // neither a multiple of 7. The diagonal directions are not unit length, which is harmless here
    // as only the object hit is checked.
    const Case cases[] = {
        {{-41, 0, -39}, {1, 0, 0}, {-39, 0, -39}, true},   // row j = 0 starts with a zone
        {{-41, 0, -39}, {1, 0, 0}, {-37, 0, -39}, false},  // the crate behind it
        {{41, 0, -37}, {-1, 0, 0}, {39, 0, -37}, true},
        {{-41, 0, -41}, {1, 0, 1}, {-39, 0, -39}, true},   // the diagonal, from its far corner
        {{41, 0, 41}, {-1, 0, -1}, {39, 0, 39}, true},
    };
    for (const Case& c : cases) {
        auto hit = physics().raycast(c.from, c.dir, 200, host::kDefaultRaycastMask, c.triggers);
        ASSERT_TRUE(hit);
        // Crates share one name and zones another, so the position is what tells which collider
        // was found.
        EXPECT_NEAR(hit->object->transform().position().x, c.expect.x, 1e-4f) << c.from.x << " " << c.from.z;
        EXPECT_NEAR(hit->object->transform().position().z, c.expect.z, 1e-4f) << c.from.x << " " << c.from.z;
    }
}

// No step is run between the switches and the casts: each change must count for the very next
// query. Switching the collider off and making the whole object inactive are tried separately.
TEST_F(Rays, SwitchedOffAndInactiveCollidersAreNotHit) {
    GameObject* near = box("Near", {0, 0, 2});
    box("Far", {0, 0, 6});
    near->getComponent<Collider>()->setEnabled(false);
    EXPECT_EQ(physics::raycast({0, 0, 0}, {0, 0, 1}, 10)->object->name(), "Far");
    near->getComponent<Collider>()->setEnabled(true);
    EXPECT_EQ(physics::raycast({0, 0, 0}, {0, 0, 1}, 10)->object->name(), "Near");
    near->setActive(false);
    EXPECT_EQ(physics::raycast({0, 0, 0}, {0, 0, 1}, 10)->object->name(), "Far");
}

TEST_F(Rays, FollowsCollidersThatGameCodeMoves) {
    GameObject* door = box("Door", {0, 0, 3});
    // Steps once before the move, so that the door has already been through a physics step at its
    // old place. The cast there must then find nothing left behind.
    steps(1);
    door->transform().setPosition({10, 0, 3});
    steps(1);
    EXPECT_FALSE(physics::raycast({0, 0, 0}, {0, 0, 1}, 10));
    EXPECT_EQ(physics::raycast({10, 0, 0}, {0, 0, 1}, 10)->object, door);
}

// The ray starts at the centre of a solid sphere of radius 1 and must not report it. With triggers
// counted the zone is hit; with them left out nothing remains, so the second cast must come back
// empty rather than fall back to the sphere around its start.
TEST_F(Rays, TriggersCountButNotTheColliderTheRayStartsIn) {
    GameObject* me = sphere("Me", {0, 0, 0}, 1);
    GameObject* zone = sphere("Zone", {0, 0, 5}, 1, true);
    auto hit = physics::raycast({0, 0, 0}, {0, 0, 1}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, zone);
    EXPECT_NE(hit->object, me);
    auto solid = physics().raycast({0, 0, 0}, {0, 0, 1}, 10, host::kDefaultRaycastMask, false);
    EXPECT_FALSE(solid);
}

TEST_F(Rays, ChildCollidersMoveWithTheirParent) {
    GameObject* hero = engine.spawn("Hero");
    GameObject* hand = box("Hand", {0, 0, 0}, {0.2f, 0.2f, 0.2f});
    hand->setParent(hero);
    // Set after the parent, so that it is an offset from the hero. The quarter turn carries local
    // (0, 1, 1) to (1, 1, 0), and the hero at x = 5 brings the hand to (6, 1, 0), right in the
    // path of the ray cast below.
    hand->transform().setLocalPosition({0, 1, 1});
    hero->transform().setPosition({5, 0, 0});
    hero->transform().setEulerAngles({0, 90, 0});  // local forward now points along +x
    steps(1);
    auto hit = physics::raycast({6, 1, -5}, {0, 0, 1}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, hand);
}

TEST_F(Rays, MeetEveryKindOfShapeOnItsSurface) {
    struct Case {
        const char* what;
        // Runs after the object is placed at z = 5 and given a default collider, so a case changes
        // only what it is about.
        std::function<void(Collider&, GameObject&)> make;
        Vec3 from, dir, point;
    };
    // The expected points follow from the shapes. For the capsule cap: height 2 and radius 0.5 put
    // the cap's centre at y = 0.5, the ray passes 0.3 above it, and sqrt(0.25 - 0.09) = 0.4 gives
    // z = 5 - 0.4 = 4.6. The turned cube shows its edge, half a diagonal, sqrt(0.5), before its
    // centre.
    const Case cases[] = {
        {"sphere", [](Collider& c, GameObject&) { c.shape = ShapeKind::Sphere; c.radius = 1; },
         {0, 0, 0}, {0, 0, 1}, {0, 0, 4}},
        {"capsule side", [](Collider& c, GameObject&) { c.shape = ShapeKind::Capsule; c.radius = 0.5f; c.height = 2; },
         {0, 0, 0}, {0, 0, 1}, {0, 0, 4.5f}},
        {"capsule cap", [](Collider& c, GameObject&) { c.shape = ShapeKind::Capsule; c.radius = 0.5f; c.height = 2; },
         {0, 0.8f, 0}, {0, 0, 1}, {0, 0.8f, 4.6f}},
        {"scaled capsule", [](Collider& c, GameObject& o) {
             c.shape = ShapeKind::Capsule;
             c.radius = 0.5f;
             // Scale 2 turns the radius of 0.5 into 1, which brings the front from z = 4.5 to 4.
             o.transform().setLocalScale({2, 2, 2});
         },
         {0, 0, 0}, {0, 0, 1}, {0, 0, 4}},
        {"turned box", [](Collider&, GameObject& o) { o.transform().setEulerAngles({0, 45, 0}); },
         {0, 0, 0}, {0, 0, 1}, {0, 0, 5 - std::sqrt(0.5f)}},
        {"offset box", [](Collider& c, GameObject&) { c.center = {0, 0, -1}; },
         {0, 0, 0}, {0, 0, 1}, {0, 0, 3.5f}},
        {"mesh", [](Collider& c, GameObject&) {
             c.shape = ShapeKind::Mesh;
             // One triangle, given by its vertices alone. Their order makes its face point along
             // +z, so the ray comes from behind: it must still hit, with a normal turned towards
             // it.
             c.meshVertices = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}};
         },
         {0, 0, 0}, {0, 0, 1}, {0, 0, 5}},
        {"heightfield", [](Collider& c, GameObject&) {
             c.shape = ShapeKind::Heightfield;
             c.heightRows = 3;
             c.heightCols = 3;
             // The fifth of nine values is row 1, column 1. With the field's corner at the object,
             // (0, 0, 5), and samples 1 apart, this peak of height 2 stands at x = 1, z = 6.
             c.heights = {1, 1, 1, 1, 2, 1, 1, 1, 1};
         },
         {1, 10, 6}, {0, -1, 0}, {1, 2, 6}},  // the middle sample, a corner at the object
    };
    for (const Case& c : cases) {
        GameObject* o = engine.spawn(c.what);
        o->transform().setPosition({0, 0, 5});
        auto* col = o->addComponent<Collider>();
        c.make(*col, *o);
        auto hit = physics::raycast(c.from, c.dir, 20);
        ASSERT_TRUE(hit) << c.what;
        EXPECT_EQ(hit->object, o) << c.what;
        EXPECT_NEAR(distance(hit->point, c.point), 0, 2e-3f) << c.what << " hit at " << toString(hit->point);
        // The bound is loose because the turned box is struck on its edge, where the normal of
        // either face, 45 degrees off the ray, gives about -0.71.
        EXPECT_LT(dot(hit->normal, c.dir), -0.5f) << c.what;  // facing back along the ray
        // The shapes take turns at the same place, so one left standing could hide the next.
        engine.world().destroyNow(o);
    }
}

TEST_F(Rays, SphereCastAndOverlapFindSolidNeighbours) {
    box("Pillar", {0, 0, 5}, {1, 4, 1});
    sphere("Zone", {0, 0, 2}, 0.5f, true);
    // The sphere also passes through the zone on its way: their centres come within 0.9 of each
    // other, less than the radii's sum of 1. Getting the pillar shows that the sweep, called like
    // this, passes over triggers.
    auto sweep = physics().sphereCast({0.9f, 0, 0}, 0.5f, {0, 0, 1}, 10);
    ASSERT_TRUE(sweep);  // a ray from x = 0.9 would pass the pillar; the sphere grazes it
    EXPECT_EQ(sweep->object->name(), "Pillar");
    EXPECT_FALSE(physics::raycast({0.9f, 0, 0}, {0, 0, 1}, 10));

    // The overlap does count triggers. It reaches from z = 1.8 to 4.2, into the zone, which ends
    // at 2.5, but short of the pillar's face at 4.5.
    auto near = physics().overlapSphere({0, 0, 3}, 1.2f);
    ASSERT_EQ(near.size(), 1u);
    EXPECT_EQ(near[0]->gameObject().name(), "Zone");
}

// Needs no scene: names and numbers are looked up without an engine being built.
TEST(Layers, NamesAndNumbersFromTheContent) {
    EXPECT_EQ(physics::layerNumber("Ground"), 10);
    EXPECT_GE(physics::layerNumber("Hero"), 0);
    EXPECT_EQ(physics::layerName(physics::kIgnoreRaycastLayer), "Ignore Raycast");
    EXPECT_EQ(physics::layerNumber("ground"), -1);  // exact case
    EXPECT_EQ(physics::layerNumber(""), -1);
    // Layers run from 0 to 31, so 32 is the first number past the end; -1 is what a failed name
    // lookup returns. Both give an empty name.
    EXPECT_EQ(physics::layerName(32), "");
    EXPECT_EQ(physics::layerName(-1), "");
    EXPECT_EQ(physics::layerMask({"Ground", "Hero"}),
              (LayerMask{1} << 10) | (LayerMask{1} << physics::layerNumber("Hero")));
    EXPECT_TRUE(host::checkLayerFile(SC_CONTENT_DIR "/layers.json").empty());
}

TEST(Layers, BrokenFilesAreReportedWithTheirPlace) {
    const std::string file = ::testing::TempDir() + "layers_broken.json";
    struct Case {
        const char* text;
        const char* problem;
    };
    const Case cases[] = {
        {"[1, 2]", "/layers: expected an array of 32"},
        {R"({"layers": ["Default"]})", "/layers: expected an array of 32"},
        {R"({"layers": ["A", 3, "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""]})",
         "/layers/1: expected a layer name"},
        {R"({"layers": ["A", "A", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""]})",
         "/layers/1: expected a name not used before"},
        {"{ nope", "expected valid JSON"},
    };
    for (const Case& c : cases) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the check reads it. Opening it again empties the file of the case before.
        std::ofstream(file) << c.text;
        auto problems = host::checkLayerFile(file);
        // One fault must give one report, with no others following from it.
        ASSERT_EQ(problems.size(), 1u) << c.text;
        EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
        // rfind from position 0 finds only a match at the very start: the message has to begin
        // with the file's path.
        EXPECT_EQ(problems[0].rfind(file, 0), 0u) << problems[0];
        // Loading must refuse the same files that the check complains about.
        EXPECT_FALSE(host::loadLayerTable(file));
    }
    EXPECT_EQ(physics::layerNumber("Ground"), 10);  // the table in use is untouched
    std::remove(file.c_str());
}

}  // namespace
}  // namespace sc::test
