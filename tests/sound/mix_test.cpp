// The mix on its own, fed plain tones: nothing it puts out reaches full scale however much
// plays at once, quiet sound passes untouched, pan puts a sound in one ear more than the other,
// the music ducks under the effects, pauses hold and stops fade.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "host/sound/mix.h"

using namespace sc::host;

namespace {

constexpr int kRate = 48000;

std::vector<float> tone(float frequency, float amplitude, float seconds, bool square = false) {
    std::vector<float> s(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float v = std::sin(2 * 3.14159265f * frequency * static_cast<float>(i) / kRate);
        s[i] = amplitude * (square ? (v >= 0 ? 1.0f : -1.0f) : v);
    }
    return s;
}

MixVoice voiceOf(int id, const std::vector<float>& pcm, SoundGroup group = SoundGroup::Effects, bool loop = false) {
    MixVoice v;
    v.id = id;
    v.pcm = pcm.data();
    v.frames = pcm.size();
    v.group = group;
    v.loop = loop;
    return v;
}

struct Take {
    std::vector<float> s;  // interleaved stereo
    float peak() const {
        float p = 0;
        for (float x : s) p = std::max(p, std::abs(x));
        return p;
    }
    // Root mean square of one channel over [from, to) seconds.
    float rms(int channel, float from, float to) const {
        double sum = 0;
        std::size_t n = 0;
        for (std::size_t f = static_cast<std::size_t>(from * kRate); f < static_cast<std::size_t>(to * kRate) && f * 2 < s.size(); ++f, ++n)
            sum += static_cast<double>(s[f * 2 + channel]) * s[f * 2 + channel];
        return n ? static_cast<float>(std::sqrt(sum / n)) : 0.0f;
    }
};

Take render(Mixdown& mix, float seconds) {
    Take t;
    t.s.resize(static_cast<std::size_t>(seconds * kRate) * 2);
    mix.render(t.s.data(), t.s.size() / 2);
    return t;
}

}  // namespace

TEST(Mix, NothingReachesFullScaleAndQuietSoundPassesUntouched) {
    struct Case {
        const char* what;
        int voices;
        float amplitude;
        bool square;
    };
    const Case cases[] = {
        {"one loud square", 1, 0.95f, true},
        {"hit, death and hurt at once", 3, 0.9f, false},
        {"a brawl of twelve", 12, 0.9f, true},
    };
    for (auto& c : cases) {
        Mixdown mix(kRate);
        std::vector<std::vector<float>> pcm;
        std::vector<MixVoice> voices;
        for (int i = 0; i < c.voices; ++i) pcm.push_back(tone(110.0f * (i + 1), c.amplitude, 0.5f, c.square));
        for (int i = 0; i < c.voices; ++i) voices.push_back(voiceOf(i + 1, pcm[static_cast<std::size_t>(i)]));
        mix.update(voices, {}, {});
        const Take t = render(mix, 0.6f);
        EXPECT_LE(t.peak(), kMixCeiling) << c.what;
        EXPECT_GT(t.peak(), kLimiterThreshold * 0.9f) << c.what << ": limited, not silenced";
    }
    // Well under the threshold the limiter does nothing: out equals in, sample for sample.
    Mixdown mix(kRate);
    const auto quiet = tone(440, 0.2f, 0.3f);
    mix.update({voiceOf(1, quiet)}, {}, {});
    const Take t = render(mix, 0.25f);
    const std::size_t delay = static_cast<std::size_t>(0.002f * kRate);
    for (std::size_t f = 2000; f < 4000; ++f) ASSERT_NEAR(t.s[f * 2], quiet[f - delay], 1e-5f) << f;
    EXPECT_FLOAT_EQ(mix.limiterGain(), 1.0f);
}

TEST(Mix, PanPutsASoundInOneEarMoreThanTheOther) {
    const auto pcm = tone(440, 0.2f, 1);
    for (float pan : {-0.7f, 0.0f, 0.7f}) {
        Mixdown mix(kRate);
        MixVoice v = voiceOf(1, pcm);
        v.pan = pan;
        mix.update({v}, {}, {});
        const Take t = render(mix, 0.5f);
        const float l = t.rms(0, 0.1f, 0.4f), r = t.rms(1, 0.1f, 0.4f);
        if (pan == 0) EXPECT_NEAR(l, r, 1e-4f);
        else EXPECT_GT((r - l) * pan, 0.05f) << pan;
        // Constant power: the pan moves a sound, it does not make it louder or softer.
        EXPECT_NEAR(l * l + r * r, 2 * 0.2f * 0.2f / 2, 2e-3f) << pan;
    }
}

TEST(Mix, TheMusicDucksUnderTheEffectsAndComesBackAfter) {
    Mixdown mix(kRate);
    const auto music = tone(220, 0.2f, 10);
    const auto blast = tone(880, 0.6f, 0.5f);
    mix.update({voiceOf(1, music, SoundGroup::Music, true)}, {}, {});
    const Take before = render(mix, 1.5f);  // faded in by now
    EXPECT_NEAR(mix.duckGain(), 1.0f, 1e-3f);
    mix.update({voiceOf(1, music, SoundGroup::Music, true), voiceOf(2, blast)}, {}, {});
    render(mix, 0.3f);
    const float ducked = mix.duckGain();
    EXPECT_LT(ducked, 0.65f);
    EXPECT_GT(ducked, 0.5f) << "a few dB, not gone";
    mix.update({voiceOf(1, music, SoundGroup::Music, true)}, {}, {});
    render(mix, 3);
    EXPECT_GT(mix.duckGain(), 0.97f);
    EXPECT_GT(before.rms(0, 1.2f, 1.5f), 0.13f) << "the music on its own plays at its own level";
}

TEST(Mix, APauseHoldsAllButTheInterfaceAndTheMuteSilencesAll) {
    Mixdown mix(kRate);
    const auto effect = tone(300, 0.3f, 2), click = tone(1000, 0.3f, 2);
    const std::vector<MixVoice> both{voiceOf(1, effect), voiceOf(2, click, SoundGroup::Interface)};
    MixState paused;
    paused.held = true;
    paused.volume = {1, 0, 1, 1};  // effects down: what is heard is the interface alone
    mix.update(both, {}, paused);
    const Take held = render(mix, 0.3f);
    EXPECT_GT(held.rms(0, 0.1f, 0.3f), 0.15f) << "the click plays through the pause";
    paused.volume = {1, 1, 0, 1};
    mix.update(both, {}, paused);
    render(mix, 0.05f);
    const Take still = render(mix, 0.2f);
    EXPECT_LT(still.peak(), 1e-6f) << "the effect holds, silent";
    MixState muted;
    muted.muted = true;
    mix.update(both, {}, muted);
    render(mix, 0.05f);
    EXPECT_LT(render(mix, 0.2f).peak(), 1e-6f);
    EXPECT_EQ(mix.playingCount(), 2u) << "a mute silences, it does not stop";
}

TEST(Mix, StoppedSoundsFadeAndRunOutOnesPlayToTheirEnd) {
    Mixdown mix(kRate);
    const auto a = tone(300, 0.3f, 1), b = tone(500, 0.3f, 1);
    mix.update({voiceOf(1, a), voiceOf(2, b)}, {}, {});
    render(mix, 0.1f);
    // Both gone from the game's list; only the first was stopped.
    mix.update({}, {1}, {});
    const Take t = render(mix, 0.05f);
    EXPECT_TRUE(mix.playing(2));
    EXPECT_FALSE(mix.playing(1)) << "gone within 15 ms";
    EXPECT_GT(t.peak(), 0.2f);
    render(mix, 1);
    EXPECT_EQ(mix.playingCount(), 0u);
    // A voice the mix finished does not start again from a list made before it ended.
    mix.update({voiceOf(2, b)}, {}, {});
    EXPECT_EQ(mix.playingCount(), 0u);
}

TEST(Mix, OnePieceOfMusicCrossfadesIntoTheNext) {
    Mixdown mix(kRate);
    const auto menu = tone(220, 0.2f, 10), level = tone(330, 0.2f, 10);
    mix.update({voiceOf(1, menu, SoundGroup::Music, true)}, {}, {});
    render(mix, 2);
    mix.update({voiceOf(2, level, SoundGroup::Music, true)}, {1}, {});
    render(mix, 0.5f);
    EXPECT_TRUE(mix.playing(1) && mix.playing(2)) << "both heard through the crossfade";
    render(mix, kMusicFadeOut);
    EXPECT_FALSE(mix.playing(1));
    EXPECT_TRUE(mix.playing(2));
    // The next scene starts the same piece while it fades: it comes back up where it was, one
    // voice, never twice over itself.
    render(mix, 2);
    const float was = render(mix, 0.5f).rms(0, 0, 0.5f);
    mix.update({voiceOf(3, level, SoundGroup::Music, true)}, {2}, {});
    EXPECT_EQ(mix.playingCount(), 1u);
    EXPECT_TRUE(mix.playing(3));
    EXPECT_GT(render(mix, 0.5f).rms(0, 0, 0.5f), 0.7f * was);
}
