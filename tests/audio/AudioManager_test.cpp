/*
 * Checks how sound requests turn into played clips, which manager serves the shared instance, and
 * how the music is switched. The tests set a manager's fields, run a frame so that it starts, call
 * its methods directly or by name, and then read the engine's recorder or the state of the scene's
 * objects. The shared AudioManager::_Instance is filled when a manager starts and emptied when its
 * scene goes, so those checks depend on a frame having run first.
 */
#include "audio/AudioManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/engine/engine.h"
#include "support/named_clip.h"

namespace sc {
namespace {

// Every one-shot request with the clip field it plays.
struct RequestRow {
    const char* method;
    // A pointer to member, so one loop can set or test a different field for each row through
    // m.*row.clip.
    ClipRef AudioManager::*clip;
};

// The strings go to callMethod and must match the names it knows, odd spellings included.
// OnHuntingFishSound has no row because it is given its clip as an argument.
const std::vector<RequestRow> kRequests = {
    {"buttonSound", &AudioManager::ButtonClick},
    {"buttonSound1", &AudioManager::ButtonClick1},
    {"levelFailSound", &AudioManager::LevelFialSound},
    {"levelCompleteSound", &AudioManager::LevelCompleteSound},
    {"txtWriteeSound", &AudioManager::textSound},
    {"EnemyDeath", &AudioManager::enemyDiedSound},
    {"OnPlayerPunchSound", &AudioManager::playerPunch},
    {"OnEnemyPunchSound", &AudioManager::enemyPunch},
    {"OnShootingSound", &AudioManager::Shoot},
};

struct Sounds {
    host::Engine engine;
    GameObject* object = nullptr;
    AudioManager* manager = nullptr;

    // The configure callback fills the fields before the frame below, in which the manager starts.
    // With withSource false the object has no AudioSource at all.
    explicit Sounds(bool withSource = true, const std::function<void(AudioManager&)>& configure = {}) {
        object = engine.spawn("Sounds");
        if (withSource) object->addComponent<AudioSource>();
        manager = engine.add<AudioManager>(object, configure);
        engine.frame();
    }
    // Returns the recorder's own list, so later requests show up in it without another call.
    const std::vector<host::Recorder::Sound>& played() { return engine.recorder().sounds; }
};

TEST(AudioManagerRequests, EachRequestPlaysItsOwnClipOnce) {
    for (const RequestRow& row : kRequests) {
        // Declared before the fixture so that it outlives the manager that holds its address. The
        // method name serves as the clip name, which ties the recorded sound to the request.
        test::NamedClip clip(row.method);
        // Only this row's field is set, in a new engine each time. A method that read some other
        // field would find it null and play nothing, failing the count of one.
        Sounds s(true, [&](AudioManager& m) { m.*row.clip = &clip; });
        ASSERT_TRUE(s.manager->callMethod(row.method)) << row.method;
        ASSERT_EQ(s.played().size(), 1u) << row.method;
        EXPECT_EQ(s.played()[0].clip, row.method);
    }
}

TEST(AudioManagerRequests, AbsentClipOrMissingSourceIsSilent) {
    test::NamedClip clip("click");
    for (bool withSource : {true, false}) {
        // With a source but no clips, or with every clip but no source.
        Sounds s(withSource, [&](AudioManager& m) {
            if (!withSource)
                for (const RequestRow& row : kRequests) m.*row.clip = &clip;
        });
        // The call must still be found and return true: silence is a normal result here, not a
        // failed call.
        for (const RequestRow& row : kRequests) EXPECT_TRUE(s.manager->callMethod(row.method)) << row.method;
        EXPECT_TRUE(s.manager->callMethod("OnHuntingFishSound"));
        EXPECT_TRUE(s.played().empty());
    }
}

TEST(AudioManagerRequests, TwoDeathsInOneFrameOverlap) {
    test::NamedClip death("enemy died", 1.0f);
    Sounds s(true, [&](AudioManager& m) { m.enemyDiedSound = &death; });
    s.manager->EnemyDeath();
    s.manager->EnemyDeath();
    ASSERT_EQ(s.engine.recorder().countSound("enemy died"), 2);
    // No frame runs between the two requests, so equal times show that the second was neither put
    // off nor dropped in favour of the first.
    EXPECT_EQ(s.played()[0].time, s.played()[1].time);
}

TEST(AudioManagerRequests, TheClipFormPlaysWhatItIsGiven) {
    test::NamedClip fish("fish");
    Sounds s;
    s.manager->OnHuntingFishSound(&fish);
    s.manager->OnHuntingFishSound(nullptr);
    EXPECT_EQ(s.engine.recorder().countSound("fish"), 1);
    // The total is checked as well as the fish count, so the null clip must leave no entry under
    // another name either.
    EXPECT_EQ(s.played().size(), 1u);
}

TEST(AudioManagerRegistration, FirstToStartServesUntilItsSceneEnds) {
    host::Engine engine;
    auto* first = engine.add<AudioManager>(engine.spawn("First"));
    auto* second = engine.add<AudioManager>(engine.spawn("Second"));
    // Both managers start in this one frame, and the one added first wins the registration.
    engine.frame();
    EXPECT_EQ(AudioManager::_Instance.get(), first);

    auto* later = engine.add<AudioManager>(engine.spawn("Later"));
    engine.frame();
    EXPECT_EQ(AudioManager::_Instance.get(), first) << "registered only when absent";
    (void)second;
    (void)later;

    // A scene without a manager after one that had it: nothing to serve the requests.
    ASSERT_TRUE(engine.loadSceneText(R"({"objects":[{"name":"Quiet"}]})"));
    engine.frame();
    // The manager went with its scene, so present() has to be asked before the instance is used.
    EXPECT_FALSE(AudioManager::_Instance.present());

    // The next scene's manager takes over at its first frame.
    ASSERT_TRUE(
        engine.loadSceneText(R"({"objects":[{"name":"Sounds","components":[{"kind":"AudioManager"}]}]})"));
    engine.frame();
    ASSERT_TRUE(AudioManager::_Instance.present());
    EXPECT_EQ(AudioManager::_Instance->name(), "Sounds");
}

TEST(AudioManagerMusic, SwitchesEntryOneOfTheSourcesOnlyWhenItExists) {
    host::Engine engine;
    auto* music = engine.spawn("Music");
    auto* musicSource = music->addComponent<AudioSource>();
    // Starts switched off, so that a wrong switch-on by the incomplete managers would show.
    music->setActive(false);
    auto* effects = engine.spawn("Effects")->addComponent<AudioSource>();

    auto* two = engine.add<AudioManager>(engine.spawn("Two"), [&](AudioManager& m) {
        m.adSource = {effects, musicSource};
    });
    auto* one =
        engine.add<AudioManager>(engine.spawn("One"), [&](AudioManager& m) { m.adSource = {musicSource}; });
    // Two ways to lack entry 1: "One" has a list of one, where the music sits at entry 0 and must
    // not be taken instead, and "Hole" has the entry but it is null.
    auto* hole = engine.add<AudioManager>(engine.spawn("Hole"), [&](AudioManager& m) {
        m.adSource = {effects, nullptr};
    });
    engine.frame();

    one->PlayBgMusic();
    hole->PlayBgMusic();
    EXPECT_FALSE(music->activeSelf()) << "entry 1 missing: nothing happens";
    ASSERT_TRUE(two->callMethod("PlayBgMusic"));
    EXPECT_TRUE(music->activeSelf());
    // Tried again now that the music is on, since a wrong switch-off could not be seen while it
    // was off.
    one->stopBgMusic();
    hole->stopBgMusic();
    EXPECT_TRUE(music->activeSelf());
    ASSERT_TRUE(two->callMethod("stopBgMusic"));
    EXPECT_FALSE(music->activeSelf());
    EXPECT_TRUE(effects->gameObject().activeSelf()) << "entry 0 is the scene's business";
}

}  // namespace
}  // namespace sc
