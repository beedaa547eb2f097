/*
 * Turns the engine's list of voices into sound, either live on the device or offline into a WAV
 * file with loudness figures. mixVoices and mixState take a snapshot of the engine, with the
 * samples drawn from ClipCache, and a Mixdown renders it. Live, sync hands the snapshot over on
 * the game's thread and fill renders it on the device's, with mutex_ guarding the Mixdown between
 * them. Offline, MixRecorder does both in turn on the caller's thread, and MixdownFile cuts its
 * output into scenes. finish must follow the last frame, since only then are the header's sizes
 * known.
 */
#include "app/desktop/mixer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "host/engine/engine.h"
#include "host/sound/loudness.h"
#include "host/sound/sound.h"

namespace sc::desktop {

std::vector<float> resample(const std::vector<float>& mono, int channels, int from, int to) {
    if (from == to || mono.empty()) return mono;
    const Uint8 ch = static_cast<Uint8>(channels == 2 ? 2 : 1);
    SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_F32SYS, ch, from, AUDIO_F32SYS, ch, to);
    if (!stream) return mono;
    std::vector<float> out;
    // The flush pushes out the tail the converter still holds back for more input; without it the
    // end of the clip would be missing.
    const bool ok = SDL_AudioStreamPut(stream, mono.data(), static_cast<int>(mono.size() * sizeof(float))) == 0 &&
                    SDL_AudioStreamFlush(stream) == 0;
    if (ok) {
        out.resize(static_cast<std::size_t>(SDL_AudioStreamAvailable(stream)) / sizeof(float));
        const int got = SDL_AudioStreamGet(stream, out.data(), static_cast<int>(out.size() * sizeof(float)));
        // SDL counts in bytes, and the division and multiplication by ch round down to whole
        // frames: 1025 floats of stereo become 1024. An error (-1) leaves nothing, and the input
        // is handed back.
        out.resize(got > 0 ? static_cast<std::size_t>(got) / sizeof(float) / ch * ch : 0);
    }
    SDL_FreeAudioStream(stream);
    if (!ok || out.empty()) return mono;
    return out;
}

// The mix keeps raw pointers into these samples, so a filled entry must not be changed or dropped
// while voices may play it. The unique_ptr keeps each Pcm in place as the map grows.
const ClipCache::Pcm& ClipCache::pcm(const host::SoundClip& clip) {
    auto& slot = cache_[&clip];
    if (slot) return *slot;
    slot = std::make_unique<Pcm>();
    if (!clip.wavPath.empty() && mixerOpen_) {
        // SDL_mixer reads the file and converts it to the device's format: float, stereo, at the
        // device's rate.
        int rate = 0, channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&rate, &format, &channels);
        if (Mix_Chunk* chunk = Mix_LoadWAV(clip.wavPath.c_str())) {
            // The chunk's bytes are copied as floats, which holds only for this format; otherwise
            // the clip's own samples are resampled below.
            if (format == AUDIO_F32SYS && rate == rate_ && (channels == 1 || channels == 2)) {
                slot->channels = channels;
                slot->samples.resize(chunk->alen / sizeof(float));
                std::memcpy(slot->samples.data(), chunk->abuf, slot->samples.size() * sizeof(float));
            }
            Mix_FreeChunk(chunk);
        }
        if (!slot->samples.empty()) return *slot;
    }
    slot->channels = clip.channels();
    slot->samples = resample(clip.samples(), clip.channels(), clip.sampleRate(), rate_);
    return *slot;
}

// The voices returned point into `clips`, which must outlive them. A voice whose clip is not a
// SoundClip is left out.
std::vector<host::MixVoice> mixVoices(host::SoundSystem& sound, ClipCache& clips) {
    std::vector<host::MixVoice> out;
    out.reserve(sound.voices().size());
    for (const host::Voice& v : sound.voices()) {
        auto* clip = dynamic_cast<const host::SoundClip*>(v.clip);
        if (!clip) continue;
        const ClipCache::Pcm& pcm = clips.pcm(*clip);
        host::MixVoice m;
        m.id = v.id;
        m.pcm = pcm.samples.data();
        m.frames = pcm.frames();
        m.channels = pcm.channels;
        m.gain = v.volume * v.attenuation;
        m.pan = v.pan;
        m.group = v.group;
        m.loop = v.loop;
        m.startSeconds = v.position;
        out.push_back(m);
    }
    return out;
}

// Sliders are clamped, then scaled by the group's level: effects at 0.5 gives the interface 0.6 *
// 0.5 = 0.3 and voices 0.45.
host::MixState mixState(const host::Engine& engine, float music, float effects, bool away) {
    host::MixState s;
    music = std::clamp(music, 0.0f, 1.0f), effects = std::clamp(effects, 0.0f, 1.0f);
    s.volume[static_cast<int>(host::SoundGroup::Music)] = kMusicLevel * music;
    s.volume[static_cast<int>(host::SoundGroup::Effects)] = kEffectsLevel * effects;
    s.volume[static_cast<int>(host::SoundGroup::Interface)] = kInterfaceLevel * effects;
    s.volume[static_cast<int>(host::SoundGroup::Voice)] = kVoiceLevel * effects;
    s.held = engine.listenerPaused;
    s.muted = engine.masterMuted;
    s.away = away;
    return s;
}

// ------------------------------------------------------------------------------ the device

Mixer::Mixer() {
    if (Mix_OpenAudio(48000, AUDIO_F32SYS, 2, 1024) != 0) {
        SDL_Log("no sound: %s", Mix_GetError());
        return;
    }
    Uint16 format = 0;
    // The device may run at another rate or channel count than asked for, so the mix and the clips
    // are built from what it reports.
    Mix_QuerySpec(&rate_, &format, &channels_);
    if (format != AUDIO_F32SYS || channels_ < 1) {
        SDL_Log("no sound: the device gave a format the mix does not write");
        Mix_CloseAudio();
        return;
    }
    // Both must exist before the hook is set, since the device's thread may call fill at once.
    mix_ = std::make_unique<host::Mixdown>(rate_);
    clips_ = std::make_unique<ClipCache>(rate_, true);
    // The whole mix is ours; SDL_mixer's channels stay unused under it.
    Mix_HookMusic(&Mixer::fill, this);
    open_ = true;
}

// The hook goes first, so that fill is not called on a Mixer whose members are being destroyed.
// When the constructor gave up, open_ is false and there is nothing left to close.
Mixer::~Mixer() {
    if (!open_) return;
    Mix_HookMusic(nullptr, nullptr);
    Mix_CloseAudio();
}

void Mixer::fill(void* self, unsigned char* stream, int bytes) {
    auto* m = static_cast<Mixer*>(self);
    std::lock_guard lock(m->mutex_);
    // Bytes to frames: 8192 bytes of stereo floats are 8192 / (4 * 2) = 1024 frames.
    const std::size_t frames = static_cast<std::size_t>(bytes) / (sizeof(float) * m->channels_);
    auto* out = reinterpret_cast<float*>(stream);
    if (m->channels_ == 2) {
        m->mix_->render(out, frames);
        return;
    }
    // A device with other than two channels: left and right on the first two, or both on one.
    m->scratch_.resize(frames * 2);
    m->mix_->render(m->scratch_.data(), frames);
    // Channels past the second are not written below, so they stay silent.
    std::memset(stream, 0, static_cast<std::size_t>(bytes));
    for (std::size_t f = 0; f < frames; ++f) {
        if (m->channels_ == 1) {
            // Halved, so that two sides at full scale still sum to no more than full scale.
            out[f] = 0.5f * (m->scratch_[f * 2] + m->scratch_[f * 2 + 1]);
        } else {
            out[f * m->channels_] = m->scratch_[f * 2];
            out[f * m->channels_ + 1] = m->scratch_[f * 2 + 1];
        }
    }
}

// Only stored here; the mix hears of them at the next sync.
void Mixer::setVolumes(float music, float effects) {
    music_ = std::clamp(music, 0.0f, 1.0f), effects_ = std::clamp(effects, 0.0f, 1.0f);
}

void Mixer::setSuspended(bool away) {
    if (away == suspended_) return;
    suspended_ = away;
    // Applied at once: sync is not called while the window is away.
    if (!open_) return;
    state_.away = away;
    std::lock_guard lock(mutex_);
    // The last voices are handed over again, with nothing stopped, so that only the away flag
    // differs from the last sync.
    mix_->update(last_, {}, state_);
}

void Mixer::sync(host::Engine& engine) {
    if (!open_) return;
    auto* sound = engine.world().subsystem<host::SoundSystem>();
    if (!sound) return;
    // Clips are resampled here, on the game's thread, before the device's thread can see them.
    std::vector<host::MixVoice> voices = mixVoices(*sound, *clips_);
    const std::vector<int> stopped = sound->takeStopped();
    state_ = mixState(engine, music_, effects_, suspended_);
    // A copy is kept for setSuspended, as the list itself is moved into the mix. last_ and state_
    // need no lock, because fill does not touch them.
    last_ = voices;
    // Held only for the hand-over: the device's thread waits on it no longer than that.
    std::lock_guard lock(mutex_);
    mix_->update(std::move(voices), stopped, state_);
}

// ------------------------------------------------------------------------------ offline

MixRecorder::MixRecorder(int rate) : mix_(rate), clips_(rate, false) {}

void MixRecorder::frame(host::Engine& engine, float seconds) {
    if (auto* sound = engine.world().subsystem<host::SoundSystem>())
        mix_.update(mixVoices(*sound, clips_), sound->takeStopped(), mixState(engine, 1, 1, false));
    // The fraction of a sample frame is carried over, so rounding does not add up to drift: at
    // 44100 Hz and 1/144 s, 306.25 are owed, so three calls render 306 and the fourth 307.
    owed_ += static_cast<double>(seconds) * mix_.rate();
    const auto n = static_cast<std::size_t>(owed_);
    owed_ -= static_cast<double>(n);
    const std::size_t at = out_.size();
    out_.resize(at + n * 2);
    mix_.render(out_.data() + at, n);
    // The gain read after the render decides for all n frames; 0.891 is about -1 dB.
    if (mix_.limiterGain() < 0.891f) limited_ += n;
}

// ------------------------------------------------------------------------------ --mixdown

namespace {
// Written byte by byte, lowest first as WAV wants, whatever the machine's own order.
void put32(std::FILE* f, std::uint32_t v) {
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    std::fwrite(b, 1, 4, f);
}
void put16(std::FILE* f, std::uint16_t v) {
    const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, f);
}
void header(std::FILE* f, int rate, std::uint32_t dataBytes) {
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size leaves out its first 8 bytes: 44 bytes of header less 8 is 36, plus the data.
    put32(f, 36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put32(f, 16);
    put16(f, 1);  // PCM
    put16(f, 2);
    put32(f, static_cast<std::uint32_t>(rate));
    put32(f, static_cast<std::uint32_t>(rate) * 4);
    put16(f, 4);
    put16(f, 16);
    std::fwrite("data", 1, 4, f);
    put32(f, dataBytes);
}
}  // namespace

MixdownFile::~MixdownFile() {
    if (file_) std::fclose(file_);
}

bool MixdownFile::open(const std::string& path) {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) return false;
    // A placeholder of the final length, which finish overwrites in place.
    header(file_, mix_.rate(), 0);
    return true;
}

// Called at a change of scene and from finish. Samples heard before any scene has a name get no
// line, but still count in the whole run.
void MixdownFile::endScene() {
    if (!scene_.empty() && !mix_.samples().empty()) {
        const host::LoudnessReport r = host::measureLoudness(mix_.samples(), mix_.rate());
        scenes_.push_back({scene_, r.seconds, r.integrated, mix_.limitedSeconds(), r.peak, r.fullScale});
    }
    mix_.clear();
}

void MixdownFile::frame(host::Engine& engine, float seconds) {
    if (engine.world().sceneName != scene_) {
        endScene();
        scene_ = engine.world().sceneName;
    }
    // Taken after endScene, which may have emptied the samples, so that only this frame's are
    // converted.
    const std::size_t from = mix_.samples().size();
    mix_.frame(engine, seconds);
    const std::vector<float>& s = mix_.samples();
    std::vector<std::int16_t> pcm(s.size() - from);
    for (std::size_t i = from; i < s.size(); ++i) {
        const float x = s[i];
        // The peak is taken before the clamp, so it can read above 0 dBFS where the file itself is
        // cut off.
        peak_ = std::max(peak_, std::abs(x));
        pcm[i - from] = static_cast<std::int16_t>(std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f));
        fullScale_ += pcm[i - from] >= 32767 || pcm[i - from] <= -32767;
    }
    frames_ += pcm.size() / 2;
    if (file_) std::fwrite(pcm.data(), sizeof(std::int16_t), pcm.size(), file_);
}

void MixdownFile::finish(std::ostream& out) {
    endScene();
    char line[256];
    for (const Scene& sc : scenes_) {
        // The 1e-9 floor keeps silence from taking the logarithm of zero and shows it as -180
        // dBFS; a peak of 0.5 shows as -6.0.
        std::snprintf(line, sizeof line,
                      "mixdown %-16s %7.1f s  %6.1f LUFS  peak %6.1f dBFS  %zu full-scale  limited %4.1f%%\n",
                      sc.name.c_str(), sc.seconds, sc.lufs, 20 * std::log10(std::max(sc.peak, 1e-9f)), sc.fullScale,
                      sc.seconds > 0 ? 100 * sc.limited / sc.seconds : 0.0);
        out << line;
    }
    std::snprintf(line, sizeof line, "mixdown whole run %.1f s, peak %.1f dBFS, %zu full-scale samples\n",
                  static_cast<double>(frames_) / mix_.rate(), 20 * std::log10(std::max(peak_, 1e-9f)), fullScale_);
    out << line;
    if (file_) {
        std::fseek(file_, 0, SEEK_SET);
        // Four bytes a frame; the cap leaves room for the 36 the header adds, so the RIFF size
        // cannot wrap around.
        header(file_, mix_.rate(), static_cast<std::uint32_t>(std::min<std::size_t>(frames_ * 4, UINT32_MAX - 64)));
        std::fclose(file_);
        file_ = nullptr;
    }
}

}  // namespace sc::desktop
