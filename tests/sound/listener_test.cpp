// Sounds of the world heard from the camera: a sound to the camera's right pans right, a far one
// is softer, one beyond hearing never starts, a sound that follows something moves with it, and
// the listener is whichever camera the player sees through.
#include <gtest/gtest.h>

#include "frame/frame.h"
#include "host/engine/engine.h"
#include "host/sound/sound.h"

using namespace sc;

namespace {

// Two cameras at the origin looking along +z (right is +x); the close-up one, of the greater
// depth, starts switched off. A crate to carry a sound.
constexpr const char* kScene = R"({"objects": [
    {"name": "Hero", "tag": "Player", "position": [0, 0, 40]},
    {"name": "Main", "components": [{"kind": "Camera", "depth": 0}]},
    {"name": "CloseUp", "position": [100, 0, 0], "rotation": [0, 180, 0], "components": [
        {"kind": "Camera", "depth": 5, "enabled": false}]},
    {"name": "Crate", "position": [3, 0, 10]}
]})";

struct Heard : ::testing::Test {
    host::Engine engine;
    host::SoundSystem* sound = nullptr;
    void SetUp() override {
        ASSERT_TRUE(engine.loadSceneText(kScene));
        engine.frame();
        sound = host::SoundSystem::current();
        ASSERT_NE(sound, nullptr);
    }
    const host::Voice* voice(int id) {
        for (auto& v : sound->voices())
            if (v.id == id) return &v;
        return nullptr;
    }
};

}  // namespace

TEST_F(Heard, PanAndLoudnessFollowWhereTheSoundIsFromTheCamera) {
    struct Case {
        Vec3 at;
        int side;            // -1 left, 0 centre, 1 right
        bool full;           // within the near distance: full volume
    };
    const Case cases[] = {
        {{0, 0, 4}, 0, true},
        {{4, 0, 4}, 1, true},
        {{-4, 0, 4}, -1, true},
        {{12, 0, 20}, 1, false},
        {{0, 0, -20}, 0, false},  // behind: as far, as soft, no side
    };
    for (auto& c : cases) {
        engine.frame();
        const int id = sound->startAt(audio::clip("hit"), c.at, 1, false);
        const host::Voice* v = voice(id);
        ASSERT_NE(v, nullptr);
        if (c.side == 0) EXPECT_NEAR(v->pan, 0, 1e-4);
        else EXPECT_GT(v->pan * c.side, 0.3f) << c.at.x << "," << c.at.z;
        EXPECT_LT(std::abs(v->pan), 0.9f) << "never in one ear only";
        if (c.full) EXPECT_EQ(v->attenuation, 1.0f);
        else EXPECT_LT(v->attenuation, 0.5f);
    }
    // Farther is softer all the way to the edge of hearing, where nothing is started or told.
    float last = 2;
    for (float d = 1; d < host::kHearingDistance; d += 2) {
        const float a = host::attenuationAt(d);
        EXPECT_LE(a, last) << d;
        last = a;
    }
    const std::size_t told = engine.recorder().sounds.size();
    EXPECT_EQ(sound->startAt(audio::clip("hit"), {0, 0, host::kHearingDistance + 1}, 1, false), -1);
    EXPECT_EQ(engine.recorder().sounds.size(), told);
}

TEST_F(Heard, ASoundThatFollowsMovesAndTheListenerIsTheCameraShown) {
    GameObject* crate = scene::findByPath("/Crate");
    const int id = sound->startAt(audio::clip("whirr"), crate->transform().position(), 1, true, crate->id());
    engine.frame();
    ASSERT_NE(voice(id), nullptr);
    EXPECT_GT(voice(id)->pan, 0.1f) << "to the main camera's right";
    crate->transform().setPosition({-3, 0, 10});
    engine.frame();
    EXPECT_LT(voice(id)->pan, -0.1f) << "moved to its left";

    // The close-up looks back the other way from far off: the crate is out of hearing there.
    scene::findByPath("/CloseUp")->getComponent<Camera>()->setEnabled(true);
    engine.frames(20);
    EXPECT_EQ(voice(id)->attenuation, 0.0f);
    scene::findByPath("/CloseUp")->getComponent<Camera>()->setEnabled(false);
    engine.frame();
    EXPECT_GT(voice(id)->attenuation, 0.0f) << "back to the main camera as soon as the close-up goes";
}

// The pause menu's own buttons are heard through the listener pause; the rest of the game is not,
// and the master mute silences the interface too.
TEST_F(Heard, TheInterfaceSpeaksThroughThePauseButNotThroughTheMute) {
    audio::setListenerPaused(true);
    audio::play("click");
    EXPECT_TRUE(engine.recorder().sounds.back().audible);
    audio::playAt("hit", {0, 0, 3});
    EXPECT_FALSE(engine.recorder().sounds.back().audible);
    ASSERT_EQ(sound->voices().size(), 1u);
    EXPECT_EQ(sound->voices().front().group, host::SoundGroup::Interface);
    engine.runFor(1);
    EXPECT_TRUE(sound->voices().empty()) << "the click plays out during the pause";

    audio::setMasterMuted(true);
    audio::play("click");
    EXPECT_FALSE(engine.recorder().sounds.back().audible);
}
