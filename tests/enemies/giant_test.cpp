// The giant enemy on the real host: every blow hurts it, its death stops its agent, and its
// detection volume walks it after the hero and makes it punch.
#include "enemies/DiraDetectScript.h"
#include "enemies/DiraEnemyScript.h"
#include "enemies/NavFollow.h"
#include "enemies/enemy_fixture.h"

using namespace sc;

namespace {

// The giant with the parts its script and tests touch. The raw pointers stay usable after a kill,
// because a dead giant's body remains in the scene.
struct Giant : sc::testing::EnemyArena {
    GameObject* body = nullptr;
    DiraEnemyScript* giant = nullptr;
    RigidBody* rigid = nullptr;
    Animator* anim = nullptr;
    NavAgent* agent = nullptr;
    NavFollow* follow = nullptr;
    MinimapMarker* mapMarker = nullptr;
    GameObject* surrender = nullptr;
    GameObject* knockTarget = nullptr;
    GameObject* mainCam = nullptr;

    // The base set-up comes first because it spawns the hero, which is handed to the script below
    // as its character. The closing frame runs the new objects once before a test sends its first
    // blow.
    void SetUp() override {
        EnemyArena::SetUp();
        surrender = marker("GiantSurrender");
        knockTarget = engine.spawn("KnockTarget");
        knockTarget->transform().setEulerAngles({0, 180, 0});  // pushes along -z
        mainCam = engine.spawn("MainCamera");
        // Starts inactive, so the kill test can tell that a death did not switch it on.
        mainCam->setActive(false);
        body = engine.spawn("Giant");
        rigid = body->addComponent<RigidBody>();
        rigid->useGravity = false;
        anim = body->addComponent<Animator>();
        agent = body->addComponent<NavAgent>();
        mapMarker = body->addComponent<MinimapMarker>();
        follow = engine.add<NavFollow>(body);
        giant = engine.add<DiraEnemyScript>(body, [&](DiraEnemyScript& g) {
            g.target = &knockTarget->transform();
            g.Surrender = surrender;
            g.character = hero;
        });
        engine.frame();
    }
    // A push reaches the velocity only when physics steps, so two frames pass before it is read.
    // Calling this therefore also advances the world.
    Vec3 velocityAfterAStep() {
        engine.frames(2);
        return rigid->velocity();
    }
    // Joins the signs of death into one answer, so a single missing sign makes it false. The map
    // marker must be removed by the ordinary route, not the immediate one.
    bool dead() const {
        return giant->death && anim->getBool(params::Death) && !surrender->activeSelf() &&
               !agent->enabled() && !follow->enabled() && mapMarker->removed() &&
               !mapMarker->removedImmediately_;
    }
};

TEST_F(Giant, EveryHeroBlowCostsHealthAndOthersNothing) {
    struct Case {
        std::string_view tag;
        float cost;
    };
    const Case cases[] = {{tags::Punch, 10}, {tags::Kick, 10}, {tags::HPunch, 10}, {tags::HKick, 10},
                          {tags::EPunch, 0}, {tags::Spinner, 0}, {tags::Untagged, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        // Clears the GotHit state left by the previous case; without it the harmless EPunch would
        // still read as a hit after HKick.
        anim->play("Idle");
        // Health carries over from case to case, so each cost is measured from the value just
        // before its own blow.
        const float before = giant->EnemyHealth;
        blow(body, c.tag);
        EXPECT_FLOAT_EQ(before - giant->EnemyHealth, c.cost);
        EXPECT_EQ(anim->currentState() == states::GotHit, c.cost > 0);
    }
    EXPECT_NEAR(velocityAfterAStep().length(), 0, 1e-4f) << "blows push no giant";
}

TEST_F(Giant, TwentiethBlowKillsItQuietlyAndStopsItsAgent) {
    // Even turns send HPunch and odd ones Kick, so heavy and light blows both count. Nineteen
    // blows of 10 take 190 and leave 10, which puts the starting health at 200.
    for (int i = 0; i < 19; ++i) blow(body, i % 2 ? tags::Kick : tags::HPunch);
    EXPECT_FLOAT_EQ(giant->EnemyHealth, 10);
    EXPECT_FALSE(giant->death);
    EXPECT_TRUE(agent->enabled());

    const auto before = scene::countWithTag(tags::Surrender);
    // A scale that is neither normal speed nor a pause, so any write to it during the death shows
    // up at the end.
    time::setScale(0.7f);
    blow(body, tags::HKick);
    EXPECT_FLOAT_EQ(giant->EnemyHealth, 0);
    EXPECT_TRUE(dead()) << "health exactly 0 counts as dead";
    EXPECT_EQ(scene::countWithTag(tags::Surrender), before - 1);
    // The knock target faces -z while the hero faces +x, so a negative z with almost no x shows
    // whose forward is used.
    const Vec3 v = velocityAfterAStep();
    EXPECT_LT(v.z, -0.1f) << "knocked back along the target's forward";
    EXPECT_NEAR(v.x, 0, 1e-3f);

    // Three seconds give a delayed effect, such as a return to normal speed or a camera switch,
    // time to appear before the checks.
    engine.runFor(3.0f);
    EXPECT_FLOAT_EQ(time::scale(), 0.7f) << "no slow motion and no return to normal speed";
    EXPECT_FALSE(mainCam->activeSelf());
    EXPECT_TRUE(body->activeSelf()) << "the body stays in the scene";
}

TEST_F(Giant, LightBlowsRepeatTheDeathOfADeadGiantAndHeavyOnesDoNothing) {
    // One punch of 10 now brings health to exactly 0, which already counts as dead.
    giant->EnemyHealth = 10;
    blow(body, tags::Punch);
    ASSERT_TRUE(dead());
    const Vec3 first = velocityAfterAStep();

    for (auto tag : {tags::HPunch, tags::HKick}) {
        // Puts the animator in a known state, so a reaction to the blow would be seen as a change
        // away from it.
        anim->play("Dead");
        blow(body, tag);
        EXPECT_EQ(anim->currentState(), "Dead");
        EXPECT_FLOAT_EQ(giant->EnemyHealth, 0);
    }
    for (auto tag : {tags::Punch, tags::Kick}) {
        SCOPED_TRACE(tag);
        anim->play("Dead");
        // The death had switched both off; turning them on again proves that this blow does the
        // switching itself.
        agent->setEnabled(true);
        follow->setEnabled(true);
        const float before = giant->EnemyHealth;
        blow(body, tag);
        EXPECT_EQ(anim->currentState(), states::GotHit);
        // Health has no floor at zero for light blows: Punch takes it from 0 to -10 and Kick on to
        // -20.
        EXPECT_FLOAT_EQ(giant->EnemyHealth, before - 10);
        EXPECT_FALSE(agent->enabled());
        EXPECT_FALSE(follow->enabled());
    }
    // The first velocity is already negative along z, so further knock-backs must make it smaller
    // still.
    EXPECT_LT(velocityAfterAStep().z, first.z - 0.1f) << "a new knock-back each time";
}

TEST_F(Giant, DisableTakesTheGiantOutOfTheScene) {
    ASSERT_TRUE(giant->callMethod("disable"));
    EXPECT_FALSE(body->activeSelf());
}

// Stands for the physics overlap of the hero with the giant's detection volume.
class HeroNearGiant : public Behaviour {
public:
    Ref<GameObject> volume;
    Ref<Collider> heroCollider;
    // Sends one stay event per physics step while both references are set, so a test can change
    // the collider midway and the next step uses the new one.
    void physicsStep() override {
        if (volume && heroCollider)
            host::Engine::current().world().sendTrigger(*volume, *heroCollider, kTriggerStays);
    }
    static void describe(Schema<HeroNearGiant>&) {}
};
SC_BEHAVIOUR(HeroNearGiant);

// Adds the detection volume as a child of the giant, and an overlap object that feeds it stay
// events from the start. Tests steer the pursuit by moving the hero.
struct GiantPursuit : Giant {
    GameObject* volume = nullptr;
    DiraDetectScript* detect = nullptr;
    HeroNearGiant* overlap = nullptr;

    void SetUp() override {
        Giant::SetUp();
        agent->setEnabled(false);  // waiting as the scene gives it
        follow->setEnabled(false);
        volume = engine.spawn("Detection", body);
        detect = engine.add<DiraDetectScript>(volume, [&](DiraDetectScript& d) {
            d.enemy = &body->transform();
            d.distancemin = 3;
        });
        overlap = engine.add<HeroNearGiant>(engine.spawn("Overlap"), [&](HeroNearGiant& h) {
            h.volume = volume;
            h.heroCollider = hero->getComponent<Collider>();
        });
        engine.frame();
    }
    // The dot product of two unit vectors above 0.999 allows about 2.5 degrees of error. Height
    // counts too: for a hero at (0, 4, 8) a level gaze gives only about 0.894 and fails. The hero
    // must not stand at the giant's own position, where there is no direction to compare.
    bool facesHero() const {
        const Vec3 want = (hero->transform().position() - body->transform().position()).normalized();
        return dot(body->transform().forward(), want) > 0.999f;
    }
    bool walking() const { return anim->getBool(params::Run) && agent->enabled() && follow->enabled(); }
    // Not the opposite of walking(): when the flag, agent and follower disagree, both answers are
    // false. The walking test checks both for that reason.
    bool standing() const { return !anim->getBool(params::Run) && !agent->enabled() && !follow->enabled(); }
};

TEST_F(GiantPursuit, FindsItsPartsOnTheGiant) {
    EXPECT_EQ(detect->anim.get(), anim);
    EXPECT_EQ(detect->nav.get(), agent);
    EXPECT_EQ(detect->navFollow.get(), follow);
    EXPECT_EQ(detect->enemyScript.get(), giant);
}

TEST_F(GiantPursuit, WalksAfterAFarHeroAndStandsToPunchACloseOne) {
    struct Case {
        Vec3 hero;
        bool walks, punches;
    };
    const Case cases[] = {
        {{0, 0, 10}, true, false},
        {{2, 0, 0}, false, true},
        {{0, 0, 3}, true, false},  // exactly at the attack distance: keeps walking
        {{0, 4, 8}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(toString(c.hero));
        // A set trigger would outlive its case: the punch at (2, 0, 0) would otherwise be counted
        // again at (0, 0, 3).
        anim->resetTrigger(params::Punch);
        hero->transform().setPosition(c.hero);
        engine.frames(3);
        EXPECT_EQ(walking(), c.walks);
        EXPECT_EQ(standing(), !c.walks);
        EXPECT_EQ(anim->triggerSet(params::Punch), c.punches);
        EXPECT_TRUE(facesHero());
        // The distance is a straight line from the giant at the origin, height included, so (0, 4,
        // 8) gives about 8.94.
        EXPECT_NEAR(detect->distance, distance(c.hero, Vec3{}), 1e-4f);
    }
}

TEST_F(GiantPursuit, ADeadGiantAndOtherCollidersStartNoPursuit) {
    overlap->heroCollider = striker(tags::Enemy)->getComponent<Collider>();
    // At distance 1, well inside the limit of 3, the hero would be punched if the stranger's
    // collider were taken for his.
    hero->transform().setPosition({0, 0, 1});
    engine.frames(3);
    EXPECT_FALSE(anim->getBool(params::Run));
    EXPECT_FALSE(anim->triggerSet(params::Punch));

    overlap->heroCollider = hero->getComponent<Collider>();
    // Set directly, without a blow, so the agent is still off from the set-up and the check below
    // shows that detection does not wake it.
    giant->death = true;
    engine.frames(3);
    EXPECT_FALSE(anim->getBool(params::Run));
    EXPECT_FALSE(agent->enabled());
    EXPECT_FALSE(anim->triggerSet(params::Punch));
}

}  // namespace
