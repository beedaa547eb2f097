/*
 * Measures a finished stereo buffer in one pass, then gates the result. Each sample feeds the
 * peak, full-scale and RMS figures unweighted, and passes through its channel's shelf and
 * high-pass filters into a running energy sum. That sum is cut into 100 ms steps, which are joined
 * into overlapping blocks, and two gates choose the blocks that count towards the integrated
 * figure.
 */
#include "host/sound/loudness.h"

#include <algorithm>
#include <cmath>

namespace sc::host {

namespace {

// One second-order section, direct form I.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    // The last two inputs and outputs carry over between samples, so each channel needs its own
    // pair of sections.
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double step(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

// The K-weighting's two stages for any rate: a high shelf of about +4 dB above 1.5 kHz (the
// head), and a high pass at 38 Hz; at 48 kHz they are the standard's own coefficients.
void kWeighting(int rate, Biquad& shelf, Biquad& pass) {
    const double pi = 3.14159265358979323846;
    {
        const double f0 = 1681.974450955533, gain = 3.999843853973347, q = 0.7071752369554196;
        const double k = std::tan(pi * f0 / rate);
        const double vh = std::pow(10.0, gain / 20.0), vb = std::pow(vh, 0.4996667741545416);
        const double a0 = 1.0 + k / q + k * k;
        shelf.b0 = (vh + vb * k / q + k * k) / a0;
        shelf.b1 = 2.0 * (k * k - vh) / a0;
        shelf.b2 = (vh - vb * k / q + k * k) / a0;
        shelf.a1 = 2.0 * (k * k - 1.0) / a0;
        shelf.a2 = (1.0 - k / q + k * k) / a0;
    }
    {
        const double f0 = 38.13547087602444, q = 0.5003270373238773;
        const double k = std::tan(pi * f0 / rate);
        const double a0 = 1.0 + k / q + k * k;
        // The numerator is not divided by a0, so well above the cut-off the gain is a0, about
        // 1.005 at 48 kHz.
        pass.b0 = 1, pass.b1 = -2, pass.b2 = 1;
        pass.a1 = 2.0 * (k * k - 1.0) / a0;
        pass.a2 = (1.0 - k / q + k * k) / a0;
    }
}

// Silence has no logarithm; -1e9 puts it below either gate.
double lufs(double meanSquare) { return meanSquare > 0 ? -0.691 + 10.0 * std::log10(meanSquare) : -1e9; }

}  // namespace

LoudnessReport measureLoudness(const float* s, std::size_t frames, int rate) {
    LoudnessReport r;
    r.seconds = static_cast<double>(frames) / rate;
    Biquad shelf[2], pass[2];
    for (int c = 0; c < 2; ++c) kWeighting(rate, shelf[c], pass[c]);
    // Sums of the weighted squares (both channels, weight 1 each) over 100 ms steps.
    const std::size_t hop = static_cast<std::size_t>(rate / 10);
    std::vector<double> hops;
    double acc = 0, l2 = 0, r2 = 0, side2 = 0;
    const float kFull = 32767.0f / 32768.0f;
    for (std::size_t f = 0; f < frames; ++f) {
        for (int c = 0; c < 2; ++c) {
            const float x = s[f * 2 + c];
            const float a = std::abs(x);
            r.peak = std::max(r.peak, a);
            r.fullScale += a >= kFull;
            const double y = pass[c].step(shelf[c].step(x));
            acc += y * y;
        }
        l2 += static_cast<double>(s[f * 2]) * s[f * 2];
        r2 += static_cast<double>(s[f * 2 + 1]) * s[f * 2 + 1];
        const double d = static_cast<double>(s[f * 2]) - s[f * 2 + 1];
        side2 += d * d;
        // At 48 kHz a step closes every 4800 frames; a shorter remainder at the end is left out.
        if ((f + 1) % hop == 0) hops.push_back(acc), acc = 0;
    }
    if (frames > 0) {
        r.rmsLeft = std::sqrt(l2 / frames), r.rmsRight = std::sqrt(r2 / frames), r.rmsSide = std::sqrt(side2 / frames);
    }
    // 400 ms blocks, overlapping by three quarters.
    std::vector<double> blocks;
    // The first block needs four steps, so under 400 ms of sound gives no blocks and integrated
    // stays at -70.
    for (std::size_t i = 3; i < hops.size(); ++i)
        blocks.push_back((hops[i] + hops[i - 1] + hops[i - 2] + hops[i - 3]) / (4.0 * hop));
    double sum = 0;
    std::size_t n = 0;
    for (double b : blocks)
        if (lufs(b) > -70) sum += b, ++n;
    if (n == 0) return r;
    // Averaged as power, not decibels: equal numbers of blocks at -20 and -40 average about -23,
    // so the gate is -33 and only the -20 blocks remain.
    const double relative = lufs(sum / n) - 10;
    sum = 0, n = 0;
    for (double b : blocks)
        if (lufs(b) > -70 && lufs(b) > relative) sum += b, ++n;
    if (n > 0) r.integrated = lufs(sum / n);
    return r;
}

}  // namespace sc::host
