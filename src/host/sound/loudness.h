// Room sound: measuring what the mix puts out. Integrated loudness as broadcasters measure it
// (ITU-R BS.1770 / EBU R128: K-weighting, 400 ms blocks every 100 ms, the absolute gate at
// -70 LUFS and the relative one 10 LU under), the peak, and the samples at full scale.
#pragma once

#include <cstddef>
#include <vector>

namespace sc::host {

struct LoudnessReport {
    double integrated = -70;  // LUFS; -70 when everything is gated out
    float peak = 0;           // the largest absolute sample
    std::size_t fullScale = 0;  // samples that would be 32767 or -32768 as 16-bit
    double seconds = 0;
    // Root mean square of each channel, and of their difference (0 for a centred mono mix).
    double rmsLeft = 0, rmsRight = 0, rmsSide = 0;
};

// Interleaved stereo floats at `rate`.
LoudnessReport measureLoudness(const float* stereo, std::size_t frames, int rate);
inline LoudnessReport measureLoudness(const std::vector<float>& stereo, int rate) {
    return measureLoudness(stereo.data(), stereo.size() / 2, rate);
}

}  // namespace sc::host
