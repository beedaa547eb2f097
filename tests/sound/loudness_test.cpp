// The loudness meter against figures the broadcasting standard fixes: a 1 kHz tone at -20 dBFS
// in both channels reads -20 LUFS at any rate; silence and passages more than 10 LU under the
// rest are gated out; full-scale samples are counted.
#include <gtest/gtest.h>

#include <cmath>

#include "host/sound/loudness.h"

using namespace sc::host;

namespace {

void addTone(std::vector<float>& s, int rate, float seconds, float amplitude, float pan = 0) {
    const std::size_t n = static_cast<std::size_t>(seconds * rate);
    for (std::size_t i = 0; i < n; ++i) {
        const float v = amplitude * std::sin(2 * 3.14159265f * 997.0f * static_cast<float>(i) / rate);
        s.push_back(v * (1 - pan));
        s.push_back(v * (1 + pan));
    }
}

}  // namespace

TEST(Loudness, ReadsTheStandardsFiguresAndGatesOutSilenceAndQuietPassages) {
    struct Case {
        const char* what;
        int rate;
        std::vector<std::pair<float, float>> parts;  // seconds, amplitude
        double lufs;
    };
    const Case cases[] = {
        {"-20 dBFS at 48 kHz", 48000, {{5, 0.1f}}, -20.0},
        {"-20 dBFS at 44.1 kHz", 44100, {{5, 0.1f}}, -20.0},
        {"-30 dBFS", 48000, {{5, 0.0316228f}}, -30.0},
        {"with silence after", 48000, {{20, 0.1f}, {10, 0}}, -20.0},  // long: the blocks across the edge count too
        {"with a passage 20 dB under", 48000, {{20, 0.1f}, {5, 0.01f}}, -20.0},
    };
    for (auto& c : cases) {
        std::vector<float> s;
        for (auto [seconds, amplitude] : c.parts) addTone(s, c.rate, seconds, amplitude);
        const LoudnessReport r = measureLoudness(s, c.rate);
        EXPECT_NEAR(r.integrated, c.lufs, 0.1) << c.what;
        EXPECT_EQ(r.fullScale, 0u) << c.what;
    }
    std::vector<float> silence(48000 * 2, 0.0f);
    EXPECT_EQ(measureLoudness(silence, 48000).integrated, -70);
}

TEST(Loudness, CountsFullScaleSamplesAndTellsLeftFromRight) {
    std::vector<float> s;
    addTone(s, 48000, 1, 0.5f, 0.5f);
    LoudnessReport r = measureLoudness(s, 48000);
    EXPECT_EQ(r.fullScale, 0u);
    EXPECT_GT(r.rmsRight, r.rmsLeft * 2.5);
    EXPECT_GT(r.rmsSide, 0.1);
    s[100] = 1.0f, s[201] = -1.0f, s[300] = 0.99f;
    r = measureLoudness(s, 48000);
    EXPECT_EQ(r.fullScale, 2u);
    EXPECT_FLOAT_EQ(r.peak, 1.0f);
}
