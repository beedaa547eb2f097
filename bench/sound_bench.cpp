// The mix's cost on the device's thread: a second of 48 kHz stereo with a fight's worth of voices
// (music, a dozen blows panned about, the whirrs of a throw) through the groups, the ducking and
// the limiter; and what it puts out, as counters: its peak and the samples at full scale (none).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "host/sound/loudness.h"
#include "host/sound/mix.h"

using namespace sc::host;

namespace {

constexpr int kRate = 48000;

std::vector<float> tone(float frequency, float amplitude, float seconds) {
    std::vector<float> s(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = amplitude * std::sin(2 * 3.14159265f * frequency * static_cast<float>(i) / kRate);
    return s;
}

void BM_MixASecondOfAFight(benchmark::State& state) {
    const int blows = static_cast<int>(state.range(0));
    const auto music = tone(110, 0.5f, 4), blow = tone(180, 0.9f, 0.5f), whirr = tone(240, 0.6f, 1);
    std::vector<MixVoice> voices;
    auto add = [&](int id, const std::vector<float>& pcm, SoundGroup g, bool loop, float pan) {
        MixVoice v;
        v.id = id, v.pcm = pcm.data(), v.frames = pcm.size(), v.group = g, v.loop = loop, v.pan = pan;
        voices.push_back(v);
    };
    add(1, music, SoundGroup::Music, true, 0);
    add(2, whirr, SoundGroup::Effects, true, 0.3f);
    for (int i = 0; i < blows; ++i) add(10 + i, blow, SoundGroup::Effects, true, -0.8f + 1.6f * i / std::max(1, blows - 1));
    Mixdown mix(kRate);
    mix.update(voices, {}, {});
    std::vector<float> out(static_cast<std::size_t>(kRate) * 2);
    LoudnessReport last;
    for (auto _ : state) {
        mix.render(out.data(), kRate);
        benchmark::DoNotOptimize(out.data());
    }
    last = measureLoudness(out, kRate);
    state.counters["voices"] = static_cast<double>(voices.size());
    state.counters["peak_dBFS"] = 20 * std::log10(std::max(last.peak, 1e-9f));
    state.counters["full_scale"] = static_cast<double>(last.fullScale);
    state.SetItemsProcessed(state.iterations() * kRate);
}
BENCHMARK(BM_MixASecondOfAFight)->Arg(0)->Arg(12)->Arg(40)->Unit(benchmark::kMillisecond);

void BM_MeasureAMinuteOfLoudness(benchmark::State& state) {
    std::vector<float> s;
    const auto t = tone(997, 0.1f, 60);
    for (float x : t) s.push_back(x), s.push_back(x);
    // A volatile keeps the work: DoNotOptimize on a double loses its value in this library's
    // release build.
    volatile double lufs = 0;
    for (auto _ : state) lufs = measureLoudness(s, kRate).integrated;
    state.counters["LUFS"] = lufs;
}
BENCHMARK(BM_MeasureAMinuteOfLoudness)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
