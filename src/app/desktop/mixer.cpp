#include "app/desktop/mixer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>

#include "host/engine/engine.h"
#include "host/sound/sound.h"

namespace sc::desktop {

Mixer::Mixer() {
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        SDL_Log("no sound: %s", Mix_GetError());
        return;
    }
    Uint16 format = 0;
    Mix_QuerySpec(&rate_, &format, &channels_);
    // Many one-shots overlap in a fight; the mixer gives up a sound only when all are busy.
    Mix_AllocateChannels(48);
    open_ = true;
}

Mixer::~Mixer() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    for (auto& [clip, c] : chunks_) Mix_FreeChunk(c->chunk);
    Mix_CloseAudio();
}

// The clip resampled (linearly) to the device rate, as 16-bit samples on every channel.
Mix_Chunk* Mixer::chunkFor(const host::SoundClip& clip) {
    auto& slot = chunks_[&clip];
    if (slot) return slot->chunk;
    slot = std::make_unique<Converted>();
    const auto& in = clip.samples();
    const double step = static_cast<double>(clip.sampleRate()) / rate_;
    const std::size_t frames = in.empty() ? 0 : static_cast<std::size_t>(in.size() / step);
    std::vector<std::int16_t> out(frames * channels_);
    for (std::size_t f = 0; f < frames; ++f) {
        const double at = f * step;
        const std::size_t i = static_cast<std::size_t>(at);
        const float frac = static_cast<float>(at - i);
        const float a = in[std::min(i, in.size() - 1)], b = in[std::min(i + 1, in.size() - 1)];
        const auto s = static_cast<std::int16_t>(std::clamp(a + (b - a) * frac, -1.0f, 1.0f) * 32767);
        for (int c = 0; c < channels_; ++c) out[f * channels_ + c] = s;
    }
    slot->bytes.resize(out.size() * sizeof(std::int16_t));
    if (!out.empty()) std::memcpy(slot->bytes.data(), out.data(), slot->bytes.size());
    slot->chunk = Mix_QuickLoad_RAW(slot->bytes.data(), static_cast<Uint32>(slot->bytes.size()));
    return slot->chunk;
}

void Mixer::setVolumes(float music, float effects) {
    music = std::clamp(music, 0.0f, 1.0f), effects = std::clamp(effects, 0.0f, 1.0f);
    if (music == music_ && effects == effects_) return;
    music_ = music, effects_ = effects;
    volumesChanged_ = true;
}

void Mixer::setSuspended(bool away) {
    if (away == suspended_) return;
    suspended_ = away;
    // Applied at once: sync is not called while the window is away.
    if (!open_) return;
    if (away) Mix_Pause(-1);
    else if (!paused_) Mix_Resume(-1);
}

void Mixer::sync(host::Engine& engine) {
    if (!open_) return;
    auto* sound = engine.world().subsystem<host::SoundSystem>();
    if (!sound) return;
    const bool paused = engine.listenerPaused || suspended_, muted = engine.masterMuted;
    const auto volumeOf = [&](float v, bool loop) {
        const float player = loop ? music_ : effects_;
        return muted ? 0 : static_cast<int>(std::clamp(v * player, 0.0f, 1.0f) * MIX_MAX_VOLUME);
    };

    std::set<int> live;
    for (const host::Voice& v : sound->voices()) {
        live.insert(v.id);
        if (playing_.count(v.id)) continue;
        auto* clip = dynamic_cast<const host::SoundClip*>(v.clip);
        Mix_Chunk* chunk = clip ? chunkFor(*clip) : nullptr;
        if (!chunk) continue;
        const int channel = Mix_PlayChannel(-1, chunk, v.loop ? -1 : 0);
        if (channel < 0) continue;
        Mix_Volume(channel, volumeOf(v.volume, v.loop));
        if (paused) Mix_Pause(channel);
        playing_[v.id] = {channel, chunk, v.volume, v.loop,
                          SDL_GetTicks() + static_cast<unsigned>(v.clip->seconds() * 1000)};
    }
    for (auto it = playing_.begin(); it != playing_.end();) {
        if (live.count(it->first)) {
            ++it;
            continue;
        }
        // Stopped by the game: halt it, unless the channel has moved on. A voice that ran out in
        // the game keeps its last few milliseconds here, since the device started it a little later.
        const Playing& p = it->second;
        const bool ranOut = !p.loop && SDL_TICKS_PASSED(SDL_GetTicks() + 100, p.endsAt);
        if (!ranOut && Mix_GetChunk(p.channel) == p.chunk && Mix_Playing(p.channel)) Mix_HaltChannel(p.channel);
        it = playing_.erase(it);
    }
    if (paused != paused_) {
        if (paused) Mix_Pause(-1);
        else Mix_Resume(-1);
        paused_ = paused;
    }
    if (muted != muted_ || volumesChanged_) {
        for (auto& [id, p] : playing_) Mix_Volume(p.channel, volumeOf(p.volume, p.loop));
        muted_ = muted;
        volumesChanged_ = false;
    }
}

}  // namespace sc::desktop
