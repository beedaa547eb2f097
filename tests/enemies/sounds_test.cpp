// What an enemy fight sounds like, through the scene's sound manager, on the real host.
#include "audio/AudioManager.h"
#include "enemies/AnimationEvents.h"
#include "enemies/DiraEnemyScript.h"
#include "enemies/EnemyScript.h"
#include "enemies/enemy_fixture.h"

using namespace sc;

namespace {

// Checks which clips an enemy fight plays by comparing the host's record of sounds with an
// expected list. SetUp puts a sound manager with its three clips into the arena and runs a frame,
// so it is in place before a test spawns an enemy. Each test then runs another frame, acts on the
// enemy and reads the clip names back through heard(). Where the recorder is cleared just before
// the act, the list holds only what the act caused. The manager is shared through
// AudioManager::_Instance, which the last test empties to see enemies manage without it.
struct EnemySounds : sc::testing::EnemyArena {
    void SetUp() override {
        EnemyArena::SetUp();
        auto* managerObject = engine.spawn("Sounds");
        managerObject->addComponent<AudioSource>();
        engine.add<AudioManager>(managerObject, [](AudioManager& a) {
            a.enemyDiedSound = audio::clip("death");
            a.enemyPunch = audio::clip("punch");
            a.Shoot = audio::clip("shot");
            // A failed assertion returns from this lambda only; SetUp carries on to its frame with
            // the failure recorded.
            ASSERT_TRUE(a.enemyDiedSound && a.enemyPunch && a.Shoot);
        });
        engine.frame();
    }
    // Keeps the order of playing and any repeats, so comparing with a list checks sequence and
    // count as well as names.
    std::vector<std::string> heard() {
        std::vector<std::string> out;
        for (auto& s : engine.recorder().sounds) out.push_back(s.clip);
        return out;
    }
    template <class T> GameObject* enemyWith() {
        auto* o = engine.spawn("Enemy");
        engine.add<T>(o);
        return o;
    }
    using Clips = std::vector<std::string>;
};

TEST_F(EnemySounds, EachWayOfBeingStruckHasItsOwnSounds) {
    struct Case {
        const char* what;
        // The lambdas capture nothing, so the fixture is handed in for them to reach blow, touch
        // and striker.
        std::function<void(EnemySounds&, GameObject*)> act;
        Clips clips;
    };
    const Case cases[] = {
        {"one heavy punch", [](EnemySounds& t, GameObject* e) { t.blow(e, tags::HPunch); }, {"punch"}},
        {"one heavy kick", [](EnemySounds& t, GameObject* e) { t.blow(e, tags::HKick); }, {}},
        {"punch fells", [](EnemySounds& t, GameObject* e) { t.blow(e, tags::Punch); }, {}},
        {"kick fells", [](EnemySounds& t, GameObject* e) { t.blow(e, tags::Kick); }, {}},
        {"Spinner", [](EnemySounds& t, GameObject* e) { t.touch(e, t.striker(tags::Spinner, false)); },
         {"death"}},
        {"magic", [](EnemySounds&, GameObject* e) { e->getComponent<EnemyScript>()->MagicDeath(); },
         {"death"}},
        {"killing heavy punch",
         [](EnemySounds& t, GameObject* e) {
             // With only 10 health left, the same heavy punch that merely sounds "punch" in the
             // first case now kills, and "death" is expected ahead of "punch".
             e->getComponent<EnemyScript>()->EnemyHealth = 10;
             t.blow(e, tags::HPunch);
         },
         {"death", "punch"}},
        {"killing heavy kick",
         [](EnemySounds& t, GameObject* e) {
             // A heavy kick has no sound of its own, so a killing one leaves the death clip alone.
             e->getComponent<EnemyScript>()->EnemyHealth = 10;
             t.blow(e, tags::HKick);
         },
         {"death"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets a new enemy, because most of them leave theirs dead.
        auto* e = enemyWith<EnemyScript>();
        engine.frame();
        engine.recorder().clear();
        c.act(*this, e);
        EXPECT_EQ(heard(), c.clips);
        // The time scale is global and a kill can slow it, so it is put back before the next case.
        time::setScale(1);
    }
}

TEST_F(EnemySounds, OnlyTheEnemyItselfIsHeardShooting) {
    auto* enemy = enemyWith<EnemyScript>();
    // The model is a child of the enemy and carries its own AnimationEvents, whose Shoot must stay
    // silent; otherwise one shot could be heard twice.
    auto* model = engine.spawn("Model", enemy);
    auto* events = engine.add<AnimationEvents>(model);
    engine.frame();
    engine.recorder().clear();
    events->Shoot();
    EXPECT_TRUE(heard().empty());
    enemy->getComponent<EnemyScript>()->FinalShoot();
    EXPECT_EQ(heard(), Clips{"shot"});
}

TEST_F(EnemySounds, TheGiantDiesInSilence) {
    auto* giant = enemyWith<DiraEnemyScript>();
    engine.frame();
    engine.recorder().clear();
    // Even turns are ordinary punches and odd ones heavy, eleven of each. The giant in the level
    // test is dead after twenty blows, so 22 leaves a margin.
    for (int i = 0; i < 22; ++i) blow(giant, i % 2 ? tags::HPunch : tags::Punch);
    EXPECT_TRUE(giant->getComponent<DiraEnemyScript>()->death);
    EXPECT_TRUE(heard().empty());
}

TEST_F(EnemySounds, WithoutASoundManagerEnemiesStillDie) {
    // SetUp has already made a manager, so the shared pointer is emptied here, before the enemy
    // exists.
    AudioManager::_Instance.reset();
    auto* e = enemyWith<EnemyScript>();
    engine.frame();
    e->getComponent<EnemyScript>()->EnemyHealth = 10;
    blow(e, tags::HPunch);
    EXPECT_TRUE(e->getComponent<EnemyScript>()->death);
    EXPECT_TRUE(heard().empty());
}

}  // namespace
