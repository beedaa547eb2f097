/*
 * Checks that a bomb is pushed down once, and that any touch makes it leave an explosion, dent
 * terrain and vanish. bomb() builds one and explosions() finds the copies it left among the
 * scene's roots. The touch tests run a frame so that the bomb starts, send the touch with enter,
 * and run another frame before looking at the result.
 */
#include "city/Bomb.h"

#include "city_fixture.h"
#include "host/scene/content.h"

namespace sc::test {
namespace {

class BombTest : public CityTest {
protected:
    // Gravity is off, so the starting push alone changes the velocity. body points to the latest
    // bomb's body and is of no use once that bomb has gone.
    GameObject* bomb(bool withExplosion = true) {
        GameObject* o = apart("Bomb");
        o->transform().translateWorld({0, 30, 0});
        body = o->addComponent<RigidBody>();
        body->mass = 2;
        body->useGravity = false;
        o->addComponent<Collider>()->isTrigger = true;
        TemplateRef boom;
        if (withExplosion) boom.asset = engine.content().findTemplate("Explosion");
        // Without this check a missing template would quietly turn the test into the case without
        // an explosion.
        EXPECT_TRUE(!withExplosion || boom);
        engine.add<Bomb>(o, [&](Bomb& b) { b.explosion = boom; });
        return o;
    }
    std::vector<GameObject*> explosions() {
        std::vector<GameObject*> out;
        // Objects already marked as destroyed may still be listed, so alive() filters them out.
        for (GameObject* o : world().roots())
            if (o->name() == "Explosion" && world().alive(o)) out.push_back(o);
        return out;
    }
    RigidBody* body = nullptr;
};

TEST_F(BombTest, PushedDownOnceWhenItAppears) {
    bomb();
    runFor(0.2);
    // A force of 1000 over one fixed step, divided by the mass. With mass 2 and a step of 0.02 s
    // that would be 1000 * 0.02 / 2 = 10 downwards.
    const Vec3 once = Vec3::down() * (1000 * time::fixedStep() / body->mass);
    EXPECT_TRUE(near(body->velocity(), once));
    runFor(0.5);
    // Still the same after half a second more, so the push is not repeated on later steps.
    EXPECT_TRUE(near(body->velocity(), once));
}

// It goes off at anything, but only deformable terrain gets a crater.
TEST_F(BombTest, GoesOffAtAnyTouchAndCratersOnlyTerrain) {
    struct Case {
        const char* what;
        const char* tag;
        bool terrain;
    };
    const Case cases[] = {{"Terrain", "Untagged", true},
                          {"Hero", "Player", false},
                          {"OtherBomb", "Untagged", false},
                          {"Wall", "Floor", false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        GameObject* b = bomb();
        engine.frame();
        GameObject* other = tagged(k.what, k.tag, false);
        auto* ground = k.terrain ? other->addComponent<TerrainDeformer>() : nullptr;
        // Explosions from earlier cases may still be there, so the count is compared with the one
        // before the touch.
        const std::size_t before = explosions().size();
        // Read now, because the bomb is gone after the next frame. From then on only the Ref may
        // be asked about it, not the raw pointer.
        const Vec3 at = b->transform().position();
        Ref<GameObject> ref(b);
        enter(b, other);
        engine.frame();
        EXPECT_FALSE(ref.present());
        auto booms = explosions();
        ASSERT_EQ(booms.size(), before + 1);
        // Takes the last root as the newest explosion, which relies on roots() listing objects in
        // the order they were spawned.
        EXPECT_TRUE(near(booms.back()->transform().position(), at, 0.05f));
        if (ground) {
            ASSERT_EQ(ground->craters.size(), 1u);
            EXPECT_TRUE(near(ground->craters[0].position, at, 0.05f));
            EXPECT_EQ(ground->craters[0].size, 10.0f);
        }
    }
}

TEST_F(BombTest, WithoutAnExplosionItStillCratersAndGoes) {
    GameObject* b = bomb(/*withExplosion=*/false);
    engine.frame();
    GameObject* land = tagged("Terrain", tags::Untagged, false);
    auto* ground = land->addComponent<TerrainDeformer>();
    Ref<GameObject> ref(b);
    enter(b, land);
    engine.frame();
    EXPECT_FALSE(ref.present());
    EXPECT_EQ(ground->craters.size(), 1u);
    EXPECT_TRUE(explosions().empty());
}

// Meeting two things in one step, a bomb still goes off once.
TEST_F(BombTest, GoesOffOnlyOnce) {
    GameObject* b = bomb();
    engine.frame();
    GameObject* land = tagged("Terrain", tags::Untagged, false);
    auto* ground = land->addComponent<TerrainDeformer>();
    // All three touches arrive before a frame can remove the bomb. Acting on each of them would
    // leave two craters and three explosions.
    enter(b, land);
    enter(b, tagged("Hero", tags::Player, false));
    enter(b, land);
    engine.frame();
    EXPECT_EQ(ground->craters.size(), 1u);
    EXPECT_EQ(explosions().size(), 1u);
}

}  // namespace
}  // namespace sc::test
