/*
 * Plays a mission point through on a small engine and checks its steps against game time. Mission
 * builds the scene without running a frame; a test then reports the hero's entry, runs frames and
 * looks at which objects are on. An entry starts a cut-away of 4 s, after which the enemies wake
 * and the active surrender markers in the scene are counted. At zero the completion runs, and 4 s
 * later the point goes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "host/engine/engine.h"
#include "missions/GameManager.h"
#include "missions/LastMissionScript.h"
#include "missions/MissionPointScript.h"

namespace sc {

// Records the order in which enemies come to life.
class WakeProbe : public Behaviour {
public:
    static std::vector<std::string> woken;
    static void describe(Schema<WakeProbe>&) {}
    // Runs when an enemy is first switched on, not when the probe is added to a hidden one, and
    // not again on later switches; the tests count on one entry for each enemy.
    void created() override { woken.push_back(name()); }
};
std::vector<std::string> WakeProbe::woken;
SC_BEHAVIOUR(WakeProbe);

namespace {

constexpr float kFrame = 0.25f;  // exact in binary: the timetable can be checked to the frame

template <class Point>
struct Mission {
    host::Engine engine{host::EngineOptions{.frameTime = kFrame}};
    GameObject *mainCam, *npcCam, *image, *youWin, *civi, *civi2, *capsule, *hero, *point;
    Collider* heroBody;
    MinimapMarker* civiMarker;
    std::vector<GameObject*> enemies, markers;
    // Tells whether the point is still there once it may be gone; the raw pointer could no longer
    // be used for that.
    Ref<GameObject> pointRef;
    Point* mp;

    explicit Mission(const std::function<void(Point&)>& configure = {}) {
        // The list is static and outlives each Mission, so names from an earlier test would
        // otherwise stand in front of this one's.
        WakeProbe::woken.clear();
        mainCam = engine.spawn("MainCamera");
        npcCam = hidden("NpcCamera");
        image = hidden("Image");
        youWin = hidden("YouWin");
        civi = engine.spawn("Civi");
        civiMarker = civi->addComponent<MinimapMarker>();
        civi2 = hidden("Civi2");
        capsule = hidden("Capsule");
        for (const char* name : {"Enemy1", "Enemy2"}) {
            // Order counts: the enemy is hidden first and gets its probe afterwards, so created()
            // holds off until the point wakes it and the list stays empty during set-up.
            auto* enemy = hidden(name);
            engine.add<WakeProbe>(enemy);
            // The marker itself is on, but under a sleeping enemy it isn't active in the scene, so
            // it starts to count when the enemy wakes.
            auto* marker = engine.spawn("Surrender", enemy);
            marker->setTag(std::string(tags::Surrender));
            enemies.push_back(enemy);
            markers.push_back(marker);
        }
        hero = engine.spawn("Hero");
        hero->setTag(std::string(tags::Player));
        heroBody = hero->addComponent<Collider>();
        point = engine.spawn("MissionPoint");
        // Away from everything else: these tests hand over the entries themselves, and real
        // ones from the physics would mix in.
        point->transform().setPosition({100, 0, 0});
        point->addComponent<Collider>()->isTrigger = true;
        pointRef = point;
        mp = engine.add<Point>(point, [&](Point& p) {
            p.mainCam = mainCam;
            p.npcCam = npcCam;
            p.Image = image;
            p.youWin = youWin;
            p.Civi = civi;
            p.Civi2 = civi2;
            p.Capsule = capsule;
            // Woken in array order, which here is the reverse of the order they were made in.
            p.enemies = {enemies[1], enemies[0]};
            // Comes last so that a test can override the wiring above, and before the first frame,
            // in which the point may already act on enemyCount and Check.
            if (configure) configure(p);
        });
    }

    GameObject* hidden(const char* name) {
        auto* o = engine.spawn(name);
        o->setActive(false);
        return o;
    }
    // Tells the point of the entry directly, without moving the hero, so it can be repeated with
    // no exit in between.
    void heroEnters() { engine.world().sendTrigger(*point, *heroBody, kTriggerEntered); }
    void heroEnters(Collider& who) { engine.world().sendTrigger(*point, who, kTriggerEntered); }
    double now() { return engine.world().now(); }
    // Frames until `done` holds; the game time then, or -1.
    double until(const std::function<bool()>& done, int maxFrames = 80) {
        // The condition is looked at after a frame, so at least one frame passes. The 80 frames
        // are 20 s of game time, far beyond the 4 s waits, and a timeout gives -1, which no
        // expected time equals.
        for (int i = 0; i < maxFrames; ++i) {
            engine.frame();
            if (done()) return now();
        }
        return -1;
    }
    void killAll() {
        for (auto* m : markers) m->setActive(false);
    }
};

template <class Point>
class MissionPointKinds : public testing::Test {};
using Kinds = testing::Types<MissionPointScript, LastMissionScript>;
TYPED_TEST_SUITE(MissionPointKinds, Kinds);

// The kinds differ in what they leave showing: the last one hides its image after the cut-away and
// leaves Civi2 and Capsule hidden on completion.
template <class Point>
constexpr bool kIsLast = std::is_same_v<Point, LastMissionScript>;

TYPED_TEST(MissionPointKinds, FollowsTheTimetableFromArrivalToRemoval) {
    Mission<TypeParam> m;
    m.engine.frame();
    m.heroEnters();
    const double entered = m.now();
    EXPECT_FALSE(m.mainCam->activeSelf());
    EXPECT_TRUE(m.npcCam->activeSelf());
    EXPECT_TRUE(m.image->activeSelf());

    // The cut-away lasts 4 s; then the enemies wake, in array order.
    EXPECT_DOUBLE_EQ(m.until([&] { return m.mainCam->activeSelf(); }), entered + 4.0);
    EXPECT_FALSE(m.npcCam->activeSelf());
    EXPECT_EQ(m.image->activeSelf(), !kIsLast<TypeParam>) << "the last mission point hides its image";
    EXPECT_TRUE(m.mp->Check);
    EXPECT_EQ(WakeProbe::woken, (std::vector<std::string>{"Enemy2", "Enemy1"}));
    m.engine.frame();
    EXPECT_EQ(m.mp->enemyCount, 2);

    m.markers[0]->setActive(false);
    m.engine.frames(4);
    EXPECT_EQ(m.mp->enemyCount, 1);
    EXPECT_FALSE(m.civiMarker->removed());

    // The frame that finds no active marker also begins the completion, so its time is the start
    // for the waits of 2 and 4 s.
    m.markers[1]->setActive(false);
    m.engine.frame();
    const double completed = m.now();
    EXPECT_EQ(m.mp->enemyCount, 0);
    EXPECT_EQ(m.civi2->activeSelf(), !kIsLast<TypeParam>);
    EXPECT_EQ(m.capsule->activeSelf(), !kIsLast<TypeParam>);
    EXPECT_TRUE(m.civiMarker->removed());
    EXPECT_FALSE(m.civiMarker->removedImmediately_);
    EXPECT_FALSE(m.youWin->activeSelf());

    // The completion object shows from 2 to 4 s after completion began; then the point is gone.
    EXPECT_DOUBLE_EQ(m.until([&] { return m.youWin->activeSelf(); }), completed + 2.0);
    EXPECT_DOUBLE_EQ(m.until([&] { return !m.youWin->activeSelf(); }), completed + 4.0);
    m.engine.frame();
    EXPECT_FALSE(m.pointRef.present());
}

TYPED_TEST(MissionPointKinds, HeroWalkingInStartsTheCutAway) {
    Mission<TypeParam> m;
    m.engine.frames(2);
    EXPECT_TRUE(m.mainCam->activeSelf()) << "the hero is still far away";
    // No entry is handed over here: the two colliders now share a place, and the world has to
    // notice the overlap by itself.
    m.hero->transform().setPosition(m.point->transform().position());
    m.engine.frame();
    EXPECT_FALSE(m.mainCam->activeSelf());
    EXPECT_TRUE(m.npcCam->activeSelf());
    EXPECT_TRUE(m.image->activeSelf());
}

TYPED_TEST(MissionPointKinds, OnlyTheHeroStartsTheCutAway) {
    Mission<TypeParam> m;
    // Has a collider but no Player tag, which is what sets it apart from the hero.
    auto* passerBy = m.engine.spawn("Civilian")->template addComponent<Collider>();
    m.engine.frame();
    m.heroEnters(*passerBy);
    // 20 frames are 5 s, past the 4 s at which a cut-away would have woken the enemies and set
    // Check.
    m.engine.frames(20);
    EXPECT_TRUE(m.mainCam->activeSelf());
    EXPECT_FALSE(m.npcCam->activeSelf());
    EXPECT_FALSE(m.mp->Check);
}

TYPED_TEST(MissionPointKinds, CountsEveryMarkerInTheSceneNotOnlyItsOwnEnemies) {
    Mission<TypeParam> m;
    auto* elsewhere = m.engine.spawn("OtherEnemyMarker");
    elsewhere->setTag(std::string(tags::Surrender));
    m.engine.frame();
    m.heroEnters();
    m.engine.frames(16);
    ASSERT_TRUE(m.mp->Check);
    m.killAll();
    // Three markers were active and killAll turned off two. In these 5 s a count of the point's
    // own enemies alone would have reached 0 and completed; this one stays at 1.
    m.engine.frames(20);
    EXPECT_EQ(m.mp->enemyCount, 1);
    EXPECT_FALSE(m.civiMarker->removed());

    elsewhere->setActive(false);
    m.engine.frame();
    EXPECT_TRUE(m.civiMarker->removed());
}

TYPED_TEST(MissionPointKinds, EnteringAgainReplaysTheCutAwayAndEnemiesStayAwake) {
    Mission<TypeParam> m;
    m.engine.frame();
    m.heroEnters();
    m.engine.frames(4);  // 1 s later
    // Entries at 0 s and 1 s give two ends, at 4 s and 5 s: 4 + 12 frames reach the first, and the
    // 4 after that the second.
    m.heroEnters();
    m.engine.frames(12);  // the first cut-away ends
    EXPECT_TRUE(m.mainCam->activeSelf());
    EXPECT_TRUE(m.enemies[0]->activeSelf());
    EXPECT_TRUE(m.enemies[1]->activeSelf());
    m.engine.frames(4);  // the second call: switched on again, they simply stay on
    EXPECT_TRUE(m.mainCam->activeSelf());
    EXPECT_TRUE(m.enemies[0]->activeSelf());
    EXPECT_EQ(WakeProbe::woken.size(), 2u) << "each enemy comes to life once";

    m.engine.frames(4);
    // Six seconds after the first entry. The markers are still on, so the point hasn't completed
    // and can replay the cut-away.
    m.heroEnters();  // back during the fight: the cut-away comes back, for 4 s
    const double entered = m.now();
    EXPECT_FALSE(m.mainCam->activeSelf());
    EXPECT_TRUE(m.npcCam->activeSelf());
    EXPECT_DOUBLE_EQ(m.until([&] { return m.mainCam->activeSelf(); }), entered + 4.0);
    EXPECT_FALSE(m.npcCam->activeSelf());
}

TYPED_TEST(MissionPointKinds, CompletionRunsOnceWhateverTheCountDoesAfterwards) {
    Mission<TypeParam> m;
    m.engine.frame();
    m.heroEnters();
    m.engine.frames(16);
    m.killAll();
    m.engine.frame();
    const double completed = m.now();
    // The count goes 0, 1 and back to 0 within half a second, while the times below are still
    // measured from the first 0.
    m.markers[0]->setActive(true);  // an enemy marker comes back during the 4 s
    m.engine.frames(2);
    m.markers[0]->setActive(false);  // and goes again: nothing is scheduled twice
    EXPECT_DOUBLE_EQ(m.until([&] { return m.youWin->activeSelf(); }), completed + 2.0);
    EXPECT_DOUBLE_EQ(m.until([&] { return !m.youWin->activeSelf(); }), completed + 4.0);
    m.engine.frame();
    EXPECT_FALSE(m.pointRef.present());
}

// Before the enemies wake the scene's number stands in for the count; once counting, markers decide.
struct FirstFrameRow {
    int enemyCount;
    bool check;
    bool markerElsewhere;
    bool completes;
};

class MissionPointFirstFrame : public testing::TestWithParam<FirstFrameRow> {};

TEST_P(MissionPointFirstFrame, CompletesWithoutTheHeroOnlyWhenTheValueIsZero) {
    const FirstFrameRow& row = GetParam();
    Mission<MissionPointScript> m([&](MissionPointScript& p) {
        p.enemyCount = row.enemyCount;
        p.Check = row.check;
    });
    if (row.markerElsewhere) m.engine.spawn("Marker")->setTag(std::string(tags::Surrender));
    m.engine.frame();
    EXPECT_EQ(m.civiMarker->removed(), row.completes);
    EXPECT_EQ(m.civi2->activeSelf(), row.completes);
    EXPECT_TRUE(m.mainCam->activeSelf()) << "no cut-away without the hero";
}

// Both enemies sleep, so their markers count for nothing. With Check on, 3 is replaced by the
// markers found: 0 in the fourth row, which completes, and 1 in the fifth, which doesn't. With
// Check off the number stands, so 0 completes even with a marker about.
INSTANTIATE_TEST_SUITE_P(Rows, MissionPointFirstFrame,
                         testing::Values(FirstFrameRow{0, false, false, true},
                                         FirstFrameRow{0, false, true, true},  // not recounted
                                         FirstFrameRow{3, false, false, false},
                                         FirstFrameRow{3, true, false, true},  // counting at once
                                         FirstFrameRow{3, true, true, false}));

TEST(MissionPointAndLevel, LevelIsWonWhileTheMissionPointStillWaits) {
    Mission<MissionPointScript> m;
    auto* youWinLevel = m.hidden("LevelWon");
    m.engine.add<GameManager>(m.engine.spawn("GameManager"), [&](GameManager& g) {
        g.youWin = youWinLevel;
        g.time = 100;
    });
    // Nine frames are 2.25 s, so the 100 s on the clock can't have run out.
    m.engine.frames(9);
    EXPECT_TRUE(youWinLevel->activeSelf()) << "inactive enemies hold up nothing";
    EXPECT_FALSE(m.mp->Check);
    EXPECT_FALSE(m.civiMarker->removed());
    EXPECT_FALSE(m.youWin->activeSelf());
}

TEST(MissionPointMissingReferences, RaiseNothing) {
    host::Engine engine{host::EngineOptions{.frameTime = kFrame}};
    auto* hero = engine.spawn("Hero");
    hero->setTag(std::string(tags::Player));
    auto* body = hero->addComponent<Collider>();
    auto* point = engine.spawn("Point");
    auto* mp = engine.add<LastMissionScript>(point, [](LastMissionScript& p) { p.enemies.resize(2); });
    engine.frame();
    engine.world().sendTrigger(*point, *body, kTriggerEntered);
    // 4.25 s, just past the end of the cut-away, so the waking has met the two empty entries.
    engine.frames(17);
    EXPECT_TRUE(mp->Check);
    for (const char* method : {"cam", "Win", "enemyActivate"}) EXPECT_TRUE(mp->callMethod(method)) << method;
    // No marker exists, so the count is 0 once Check is on; 5 s more cover the 4 s from completion
    // to removal.
    engine.frames(20);
    EXPECT_EQ(engine.world().findByName("Point"), nullptr);
}

}  // namespace
}  // namespace sc
