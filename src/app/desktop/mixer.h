// The window's sound: the engine's voices through the mix (host/sound/mix.h), played by
// SDL_mixer's device in stereo. The engine decides what plays, where and for how long; this
// hands its voice list to the mix after every frame, and the device's thread renders it.
//
// Clips are resampled to the device's rate once, through SDL_AudioStream; a clip that came from
// a WAV file is read again by SDL_mixer, which converts it to the device's own format.
#pragma once

#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <memory>
#include <mutex>
#include <vector>

#include "host/sound/mix.h"

namespace sc::host {
class Engine;
class SoundClip;
class SoundSystem;
}  // namespace sc::host

namespace sc::desktop {

// The designer's balance of the groups, before the player's sliders.
constexpr float kMusicLevel = 0.8f, kEffectsLevel = 1.0f, kInterfaceLevel = 0.6f, kVoiceLevel = 0.9f;

// Every clip as the mix plays it, at one rate, made once and kept for the whole run.
class ClipCache {
public:
    // `mixerOpen`: SDL_mixer's device is open at this rate, so it can read the WAV files.
    ClipCache(int rate, bool mixerOpen) : rate_(rate), mixerOpen_(mixerOpen) {}
    struct Pcm {
        std::vector<float> samples;  // interleaved when stereo
        int channels = 1;
        std::size_t frames() const { return channels > 0 ? samples.size() / channels : 0; }
    };
    const Pcm& pcm(const host::SoundClip& clip);

private:
    int rate_;
    bool mixerOpen_;
    std::map<const host::SoundClip*, std::unique_ptr<Pcm>> cache_;
};

// A clip's samples (mono, or interleaved stereo) at another rate, through SDL_AudioStream.
std::vector<float> resample(const std::vector<float>& samples, int channels, int from, int to);

// The mix's view of the engine now: its voices, and the groups' volumes from the player's music
// and effects sliders (the effects slider sets the interface and voices too).
std::vector<host::MixVoice> mixVoices(host::SoundSystem& sound, ClipCache& clips);
host::MixState mixState(const host::Engine& engine, float music, float effects, bool away);

class Mixer {
public:
    Mixer();
    ~Mixer();
    bool open() const { return open_; }
    void sync(host::Engine& engine);
    // The player's volumes, 0 to 1: music, and effects (everything else).
    void setVolumes(float music, float effects);
    // The window is away (unfocused, minimised): everything holds, apart from the game's pause.
    void setSuspended(bool away);

private:
    static void fill(void* self, unsigned char* stream, int bytes);
    bool open_ = false;
    bool suspended_ = false;
    float music_ = 1, effects_ = 1;
    int rate_ = 48000, channels_ = 2;
    std::unique_ptr<host::Mixdown> mix_;
    std::unique_ptr<ClipCache> clips_;
    std::vector<host::MixVoice> last_;
    host::MixState state_;
    std::vector<float> scratch_;  // the device thread's
    std::mutex mutex_;            // between the game's thread and the device's
};

// The mix rendered offline through the same code, for measuring what a player would hear:
// after each frame of the engine, the frame's share of samples.
class MixRecorder {
public:
    explicit MixRecorder(int rate = 48000);
    void frame(host::Engine& engine, float seconds);
    const std::vector<float>& samples() const { return out_; }  // interleaved stereo
    int rate() const { return mix_.rate(); }
    // Starts a new take, keeping the mix (and what plays in it) going.
    void clear() { out_.clear(), limited_ = 0; }
    // How long the limiter held the master down by more than 1 dB in this take, frame by frame.
    double limitedSeconds() const { return static_cast<double>(limited_) / mix_.rate(); }

private:
    host::Mixdown mix_;
    ClipCache clips_;
    double owed_ = 0;
    std::vector<float> out_;
    std::size_t limited_ = 0;
};

// --mixdown: the offline mix of a whole run written to a 16-bit stereo WAV file, with the
// loudness of each scene told at the end.
class MixdownFile {
public:
    ~MixdownFile();
    bool open(const std::string& path);
    void frame(host::Engine& engine, float seconds);
    // One line per scene played (its loudness, peak and full-scale samples), then the whole run.
    void finish(std::ostream& out);

private:
    void endScene();
    std::FILE* file_ = nullptr;
    MixRecorder mix_;
    std::string scene_;
    std::size_t frames_ = 0, fullScale_ = 0;
    float peak_ = 0;
    struct Scene {
        std::string name;
        double seconds, lufs, limited;
        float peak;
        std::size_t fullScale;
    };
    std::vector<Scene> scenes_;
};

}  // namespace sc::desktop
