// Room sound: the mix. Plain code, no device: the desktop's audio thread and the offline
// renders of tests and benchmarks run the same samples through it.
//
// Voices go into four groups (music, effects, interface, voice), each with its own volume; the
// music ducks a few dB under the effects and voices; the master goes through a look-ahead
// limiter and a soft ceiling, so no sum of sounds ever reaches full scale. Output is stereo:
// each voice has a pan and a gain, worked out by the game from where the sound is.
#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <string_view>
#include <vector>

namespace sc::host {

enum class SoundGroup { Music, Effects, Interface, Voice };
constexpr int kSoundGroups = 4;
std::string_view groupName(SoundGroup g);
// "music", "effects", "interface" or "voice"; false for anything else.
bool parseGroup(std::string_view name, SoundGroup& out);

// The most a sample of the mix can ever be: -0.5 dBFS. The limiter holds the sum under its
// threshold, and the soft ceiling bends whatever slips past it below this.
constexpr float kMixCeiling = 0.944f;
// Where the limiter starts to pull the master down: -3 dBFS.
constexpr float kLimiterThreshold = 0.708f;

// One playing voice as the game last saw it. The samples are at the mix's rate and stay valid
// for as long as the mix may play them (clips live for the whole run).
struct MixVoice {
    int id = 0;
    const float* pcm = nullptr;  // interleaved when stereo
    std::size_t frames = 0;
    int channels = 1;  // 1 or 2
    float gain = 1;    // the voice's own volume times its distance attenuation
    float pan = 0;     // -1 left, 0 centre, 1 right
    SoundGroup group = SoundGroup::Effects;
    bool loop = false;
    double startSeconds = 0;  // where a voice the mix has not seen yet starts
};

struct MixState {
    // The player's volumes times the designer's balance, per group, 0 to 1.
    std::array<float, kSoundGroups> volume{1, 1, 1, 1};
    bool held = false;   // the listener pause: everything but the interface holds where it is
    bool muted = false;  // the master mute
    bool away = false;   // the window is away: everything holds
};

// Seconds a piece of music takes to come in, and to go, when the music changes with the scene.
constexpr float kMusicFadeIn = 1.0f, kMusicFadeOut = 1.5f;

class Mixdown {
public:
    explicit Mixdown(int rate);
    int rate() const { return rate_; }

    // What should be playing now. A voice that has gone from the list plays out to its end
    // when it ran out by itself in the game; one in `stopped` (or a loop) fades out instead.
    void update(std::vector<MixVoice> voices, const std::vector<int>& stopped, const MixState& state);
    // Interleaved stereo floats, `frames` of them.
    void render(float* out, std::size_t frames);

    std::size_t playingCount() const { return playing_.size(); }
    bool playing(int id) const;
    // How far the music is pulled down under the effects now, 0 to 1 (1: not at all).
    float duckGain() const { return duck_; }
    // How far the limiter pulls the master down now, 0 to 1.
    float limiterGain() const { return limit_; }

private:
    struct Playing {
        MixVoice v;
        double position = 0;  // frames into the clip
        float gainL = 0, gainR = 0;  // now, ramped towards the target over each block
        float fade = 1, fadeStep = 0;  // in and out; a voice going out ends at 0
        bool leaving = false, started = false;
        float hold = 1;  // ramps to 0 while the voice's group is held, so a pause never clicks
    };
    void renderBlock(float* out, std::size_t frames);
    void targetGains(const Playing& p, float& l, float& r) const;
    bool heldNow(SoundGroup g) const;

    int rate_;
    std::vector<Playing> playing_;
    std::vector<int> finished_;  // ended here, perhaps still on the game's last list
    MixState state_;
    std::array<float, kSoundGroups> volume_{};  // the group volumes now, ramped block by block
    std::array<std::vector<float>, kSoundGroups> bus_;
    float duck_ = 1, sidechain_ = 0, limit_ = 1;
    // The limiter's look-ahead: the master is heard this many frames late, so the gain can come
    // down before a peak rather than after it.
    std::size_t lookahead_;
    std::vector<float> delayL_, delayR_;
    std::size_t delayAt_ = 0;
    // The gains the limiter needs over the look-ahead window, smallest first, as a monotonic
    // queue of (frame, gain).
    std::deque<std::pair<std::size_t, float>> needs_;
    std::size_t frame_ = 0;
};

}  // namespace sc::host
