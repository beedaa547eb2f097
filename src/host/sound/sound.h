// Room sound: clips, voices, the listener pause and the master mute. Uses frame/, core/ and, for
// now, engine/ (the running engine's mute and log).
//
// Sound: clips made from small recipes or read from WAV files, the voices that audio sources
// play, where each sound is heard from, the listener pause and the master mute.
//
// The engine keeps the voice list itself, advancing each voice by real time while the listener
// pause is off, so headless runs know exactly what would be heard. The same clip asked for
// twice in one frame is one voice, and each clip has a cap on its voices (the oldest goes). A
// sound of the world has a position: its pan and its distance attenuation follow the listener,
// the camera the player sees through. The mix (mix.h) plays the list through the desktop's
// device or into an offline render; it only reads it.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "frame/assets.h"
#include "frame/math.h"
#include "frame/object.h"
#include "host/core/subsystem.h"
#include "host/sound/mix.h"

namespace sc {
class AudioSource;
}

namespace sc::host {

// The voices one clip may have at once unless its recipe says otherwise.
constexpr int kDefaultVoiceCap = 4;

// Samples in [-1, 1] at their own rate, mono or (a recipe whose layers are panned) interleaved
// stereo, the group they are mixed in and how many voices of them may play at once. A WAV clip
// keeps its file's path: the desktop has SDL_mixer read it.
class SoundClip final : public AudioClip {
public:
    SoundClip(std::string name, int sampleRate, std::vector<float> samples, int channels = 1)
        : name_(std::move(name)), rate_(sampleRate), channels_(channels == 2 ? 2 : 1), samples_(std::move(samples)) {}
    const std::string& name() const override { return name_; }
    float seconds() const override {
        return rate_ > 0 ? static_cast<float>(samples_.size() / channels_) / rate_ : 0.0f;
    }
    int sampleRate() const { return rate_; }
    int channels() const { return channels_; }
    const std::vector<float>& samples() const { return samples_; }
    SoundGroup group = SoundGroup::Effects;
    int voiceCap = kDefaultVoiceCap;
    std::string wavPath;  // empty: made from a recipe

private:
    std::string name_;
    int rate_;
    int channels_;
    std::vector<float> samples_;
};

constexpr int kRecipeSampleRate = 22050;
// The loudest any clip may peak: -1 dBFS, headroom for the device's resampling to stay clear of
// clipping.
constexpr float kPeakCeiling = 0.891251f;
// The largest absolute sample of a clip.
float peakOf(const std::vector<float>& samples);
// The longest clip a recipe or a WAV file may make (the music loops a few seconds).
constexpr float kMaxClipSeconds = 120;

// Makes a clip from a recipe (content/sounds/NAME.json). The layers are mixed, then the whole
// clip is scaled so that its peak sits at the ceiling times the recipe's "gain" (at most 1):
// loudness is set by the recipe, and no layer sum ever clips. Each problem is appended as
// "FILE: /json/pointer: expected ..."; with any problem the result is null.
std::unique_ptr<SoundClip> synthesiseClip(const std::string& name, const nlohmann::json& recipe,
                                          const std::string& file, std::vector<std::string>& problems);
// Reads a PCM (8, 16, 24 or 32 bit) or 32-bit float WAV file, mixed down to mono, and scaled
// down to the ceiling if it peaks above it.
std::unique_ptr<SoundClip> loadWavClip(const std::string& name, const std::string& path,
                                       std::vector<std::string>& problems);

// Every clip by name, made once per content folder and kept for the whole run, so the plain
// pointers that fields hold stay valid. Safe to call from the loading thread.
class ClipLibrary {
public:
    static ClipLibrary& shared();
    // The clip NAME of the folder's sounds/ (NAME.json first, then NAME.wav), or nullptr.
    const SoundClip* find(const std::string& contentDir, std::string_view name);
    // Why the clip cannot be had ("no such clip", or the recipe's problems); empty if it can.
    std::vector<std::string> problems(const std::string& contentDir, std::string_view name);
    // Makes every clip of the folder and returns all problems found (the content checker).
    std::vector<std::string> checkAll(const std::string& contentDir);

private:
    struct Entry {
        std::unique_ptr<SoundClip> clip;
        std::vector<std::string> problems;
    };
    Entry& entry(const std::string& contentDir, std::string_view name);
    std::mutex mutex_;
    std::map<std::string, Entry, std::less<>> entries_;  // key: dir + '\n' + name
};

// One sound being played by a source, by the presentation or by a behaviour.
struct Voice {
    int id = 0;
    const AudioClip* clip = nullptr;
    ObjectId source = 0;  // the AudioSource
    float volume = 1;
    bool loop = false;
    double position = 0;  // seconds into the clip
    bool fresh = true;    // started this frame: every voice is seen by at least one frame's end
    long startFrame = 0;
    SoundGroup group = SoundGroup::Effects;
    // A sound of the world: where it is (following `follow` while that object lives), and how it
    // is heard from the listener now.
    bool spatial = false;
    Vec3 at{};
    ObjectId follow = 0;
    float pan = 0;          // -1 left, 1 right
    float attenuation = 1;  // 0 to 1, by distance
};

// Where sounds are heard from: the camera the player sees through (else the hero, else the
// world's origin), facing the camera's way.
struct Listener {
    Vec3 position{};
    Vec3 right{1, 0, 0};
    Vec3 forward{0, 0, 1};
};

// Sounds within this distance of the listener are heard at their full volume; beyond it they
// fall off with the distance, down to nothing at kHearingDistance, where none is started.
constexpr float kNearDistance = 6;
constexpr float kHearingDistance = 45;
float attenuationAt(float distance);
// The pan of a sound at `at`: its direction across the listener's view, kept off the extremes so
// that no sound sits in one ear only.
float panFor(const Listener& listener, Vec3 at);

class SoundSystem : public Subsystem {
public:
    // Reads the player's sound setting from the preferences ("sound" 0 means muted).
    SoundSystem();
    static SoundSystem* current();

    // Starts `clip` on the source, over whatever it already plays; the voice's id, or -1 when
    // nothing plays (no clip, the source is not switched on, or a one-shot during the listener
    // pause). Every start that had a clip and a live source is recorded, audible or not.
    int start(const AudioSource& source, ClipRef clip, bool loop, bool oneShot);
    // A sound of the presentation itself (footsteps, hits, a Spinner's whirr), from no source;
    // recorded and paused like the others. The voice's id, or -1.
    int startCue(ClipRef clip, float volume, bool loop);
    // The same, at a place in the world (following `follow` while it lives). Nothing starts, and
    // nothing is recorded, beyond hearing. The voice's id, or -1.
    int startAt(ClipRef clip, Vec3 at, float volume, bool loop, ObjectId follow = 0);
    void stopVoice(int id);
    // A playing voice's own volume from now on (an engine opening up, wind with speed).
    void setVolume(int id, float volume);
    void stopSource(ObjectId source);
    bool playing(ObjectId source) const;
    bool voiceLive(int id) const;

    // Output is heard only when neither the listener pause nor the master mute is on.
    bool audible() const;
    bool paused() const;
    const std::vector<Voice>& voices() const { return voices_; }
    // The voices stopped before their end (by the game, stolen by a cap, their source gone)
    // since the last call: the mix fades these out rather than letting them play to the end.
    std::vector<int> takeStopped() { return std::exchange(stopped_, {}); }
    // Where sounds are heard from this frame.
    const Listener& listener();

    void update(World& world, float dt) override;
    int order() const override { return 50; }

private:
    int add(Voice v, ClipRef clip, bool oneShot);
    void record(ClipRef clip, const Voice* placed);
    const Listener& listenerFor(World& world);
    void place(Voice& v, const Listener& l) const;

    void stopping(const Voice& v);

    std::vector<Voice> voices_;
    std::vector<int> stopped_;
    // The piece of music last stopped, where it was and when: the next scene's music, if it is
    // the same piece, goes on from there instead of starting again.
    ClipRef lastMusic_ = nullptr;
    double lastMusicAt_ = 0, lastMusicStopped_ = -1;
    int nextId_ = 1;
    double lastRealTime_ = -1;
    Listener listener_;
    long listenerFrame_ = -1;
    ObjectId camera_ = 0;
    long cameraSearched_ = -1000;
};

}  // namespace sc::host
