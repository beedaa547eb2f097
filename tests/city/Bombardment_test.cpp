/*
 * Lets a Bombardment run for a while and checks when, where and at what angle its bombs appear.
 * bombardment() places one, watch() runs frames and logs each new bomb in drops, and the tests
 * read that log. A drop can only happen on a frame, so the time limits allow for one frame of
 * delay.
 */
#include "city/Bombardment.h"

#include <set>
#include <vector>

#include "city/Bomb.h"
#include "city_fixture.h"
#include "host/scene/content.h"

namespace sc::test {
namespace {

struct Drop {
    double time;
    Vec3 position;
    Quat rotation;
};

class BombardmentTest : public CityTest {
protected:
    // yaw is in degrees; width runs along X and depth along Z, both centred on the given point.
    Bombardment* bombardment(Vec3 at, float yaw, float width, float depth, bool withShell = true) {
        GameObject* o = engine.spawn("Bombardment");
        o->transform().setPosition(at);
        o->transform().setEulerAngles({0, yaw, 0});
        TemplateRef shell;
        if (withShell) shell.asset = engine.content().findTemplate("Bomb");
        EXPECT_TRUE(!withShell || shell);
        // rate keeps its default, and the interval limits of 0.5 and 1.75 s in the next test
        // depend on it.
        return engine.add<Bombardment>(o, [&](Bombardment& b) {
            b.shell = shell;
            b.width = width;
            b.depth = depth;
        });
    }

    // Runs frames and notes every bomb on the frame it appears, before it has moved.
    void watch(int frames) {
        for (int f = 0; f < frames; ++f) {
            engine.frame();
            for (GameObject* o : world().roots()) {
                // insert runs only for objects that carry a Bomb, and its second is false for an
                // id already noted. A bomb still in flight is therefore logged once.
                if (!o->getComponent<Bomb>() || !seen_.insert(o->id()).second) continue;
                drops.push_back({now(), o->transform().position(), o->transform().rotation()});
            }
        }
    }
    std::vector<Drop> drops;

private:
    // Not emptied along with drops, so bombs left over from one case are not logged again in the
    // next.
    std::set<ObjectId> seen_;
};

// A drop falls due strictly after `nextLaunch`, and the next one comes rate + [0, 1.25] s later.
TEST_F(BombardmentTest, DropsAtRandomIntervalsFromTheFirstFrame) {
    Bombardment* b = bombardment({0, 50, 0}, 0, 0, 0);
    watch(1);
    ASSERT_EQ(drops.size(), 1u);
    // 40 s at 60 frames a second. Even at the longest gap, about 1.77 s, that gives more than 20
    // drops.
    watch(60 * 40);
    ASSERT_GT(drops.size(), 20u);
    const double frame = 1.0 / 60;
    double shortest = 1e9, longest = 0;
    for (std::size_t k = 1; k < drops.size(); ++k) {
        const double gap = drops[k].time - drops[k - 1].time;
        shortest = std::min(shortest, gap);
        longest = std::max(longest, gap);
    }
    EXPECT_GE(shortest, 0.5);
    // A drop that falls due just after a frame waits for the next one, so a gap can reach 1.75 +
    // 1/60, about 1.767 s.
    EXPECT_LE(longest, 1.75 + frame + 1e-6);
    EXPECT_LT(shortest, 0.7);  // the random part is really drawn
    EXPECT_GT(longest, 1.5);
    EXPECT_GT(b->nextLaunch, now());
}

// The rectangle runs along world X and Z; turning the bombardment object does not turn it.
TEST_F(BombardmentTest, SpreadsAlongWorldAxesWhateverItsRotation) {
    struct Case {
        float yaw, width, depth;
    };
    // At yaw 90 with width 10 and depth 2, an area that turned with the object would spread about
    // 5 either way along Z, well past the limit of 1. Zero sizes shrink the area to a line or a
    // point.
    const Case cases[] = {{0, 10, 2}, {90, 10, 2}, {45, 0, 6}, {90, 0, 0}};
    const Vec3 centre{3, 40, -2};
    for (const Case& k : cases) {
        SCOPED_TRACE("yaw " + std::to_string(k.yaw));
        drops.clear();
        Bombardment* b = bombardment(centre, k.yaw, k.width, k.depth);
        watch(60 * 30);
        // Otherwise this one would go on dropping bombs into the next case's log.
        world().destroyNow(&b->gameObject());
        ASSERT_GT(drops.size(), 15u);
        float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
        for (const Drop& d : drops) {
            const Vec3 off = d.position - centre;
            EXPECT_NEAR(off.y, 0, 1e-4f);
            minX = std::min(minX, off.x), maxX = std::max(maxX, off.x);
            minZ = std::min(minZ, off.z), maxZ = std::max(maxZ, off.z);
            // The bombs do take the object's heading, although the area ignores it.
            EXPECT_TRUE(near(d.rotation * Vec3::forward(), Quat::euler(0, k.yaw, 0) * Vec3::forward()));
        }
        EXPECT_GE(minX, -k.width / 2 - 1e-4f);
        EXPECT_LE(maxX, k.width / 2 + 1e-4f);
        EXPECT_GE(minZ, -k.depth / 2 - 1e-4f);
        EXPECT_LE(maxZ, k.depth / 2 + 1e-4f);
        // For width 10 the offsets must stay within 5 either way and span at least 6, so drops
        // bunched at the centre fail. For width 0 this holds trivially and the limits above do the
        // work.
        EXPECT_GE(maxX - minX, k.width * 0.6f);
        EXPECT_GE(maxZ - minZ, k.depth * 0.6f);
    }
}

TEST_F(BombardmentTest, NothingFallsWhileTimeStandsStill) {
    // With the clock stopped, the time never gets strictly past the first due moment, however many
    // frames run.
    time::setScale(0);
    Bombardment* b = bombardment({0, 50, 0}, 0, 4, 4);
    watch(300);
    EXPECT_TRUE(drops.empty());
    time::setScale(1);
    watch(1);
    ASSERT_EQ(drops.size(), 1u);
    // Paused again between drops: the next one waits, then comes on the first frame past it.
    const float due = b->nextLaunch;
    time::setScale(0);
    watch(600);
    EXPECT_EQ(drops.size(), 1u);
    time::setScale(1);
    while (drops.size() == 1 && now() < due + 1) watch(1);
    ASSERT_EQ(drops.size(), 2u);
    EXPECT_GT(drops[1].time, due);
    // One frame earlier the drop was not yet due, so it came on the first frame possible. The
    // small margin absorbs rounding, since due is a float and the logged time a double.
    EXPECT_LE(drops[1].time - world().deltaTime(), due + 1e-5);
}

TEST_F(BombardmentTest, WithoutAShellItKeepsItsClockAndDropsNothing) {
    Bombardment* b = bombardment({0, 50, 0}, 0, 4, 4, /*withShell=*/false);
    watch(120);
    EXPECT_TRUE(drops.empty());
    // The due time has moved on past its starting value although there was nothing to drop.
    EXPECT_GT(b->nextLaunch, 0.5f);
}

}  // namespace
}  // namespace sc::test
