#include "host/sound/mix.h"

#include <algorithm>
#include <cmath>

namespace sc::host {

namespace {

constexpr std::size_t kBlock = 256;
constexpr float kHoldSeconds = 0.01f;     // a pause or mute ramps out over this, never a click
constexpr float kCutSeconds = 0.015f;     // a stopped or stolen effect fades out over this
constexpr float kLookaheadSeconds = 0.002f;
constexpr float kLimiterRelease = 0.15f;  // seconds for the master to come back up after a peak
// The music sits this far under the effects when they play loud (-5 dB), and comes back up
// slowly so that the ear does not hear it pump.
constexpr float kDuckDepth = 0.56f;
constexpr float kDuckAttack = 0.04f, kDuckRelease = 0.45f;
// The effects' level at which the music is fully ducked (-4.4 dBFS peak), and where it starts
// (-12 dBFS): footsteps and distant sounds leave the music alone, blows and blasts do not.
constexpr float kDuckFull = 0.6f, kDuckStart = 0.25f;
// The soft ceiling bends samples above the knee towards kMixCeiling, never past it.
constexpr float kKnee = 0.85f;

float softCeiling(float x) {
    const float a = std::abs(x);
    if (a <= kKnee) return x;
    const float span = kMixCeiling - kKnee;
    const float y = kKnee + span * std::tanh((a - kKnee) / span);
    return x < 0 ? -y : y;
}

float coefficient(float seconds, int rate) { return std::exp(-1.0f / std::max(1.0f, seconds * rate)); }

}  // namespace

std::string_view groupName(SoundGroup g) {
    switch (g) {
    case SoundGroup::Music: return "music";
    case SoundGroup::Effects: return "effects";
    case SoundGroup::Interface: return "interface";
    case SoundGroup::Voice: return "voice";
    }
    return "effects";
}

bool parseGroup(std::string_view name, SoundGroup& out) {
    for (SoundGroup g : {SoundGroup::Music, SoundGroup::Effects, SoundGroup::Interface, SoundGroup::Voice})
        if (groupName(g) == name) {
            out = g;
            return true;
        }
    return false;
}

Mixdown::Mixdown(int rate) : rate_(std::max(1000, rate)) {
    lookahead_ = static_cast<std::size_t>(kLookaheadSeconds * rate_);
    delayL_.assign(lookahead_ + 1, 0.0f);
    delayR_.assign(lookahead_ + 1, 0.0f);
    for (auto& b : bus_) b.resize(kBlock * 2);
}

bool Mixdown::playing(int id) const {
    return std::any_of(playing_.begin(), playing_.end(), [id](const Playing& p) { return p.v.id == id; });
}

bool Mixdown::heldNow(SoundGroup g) const { return state_.away || (state_.held && g != SoundGroup::Interface); }

void Mixdown::update(std::vector<MixVoice> voices, const std::vector<int>& stopped, const MixState& state) {
    state_ = state;
    auto wasStopped = [&](int id) { return std::find(stopped.begin(), stopped.end(), id) != stopped.end(); };
    for (Playing& p : playing_) {
        auto it = std::find_if(voices.begin(), voices.end(), [&](const MixVoice& v) { return v.id == p.v.id; });
        if (it != voices.end()) {
            // The same voice: only where and how loud it is may change.
            p.v.gain = it->gain;
            p.v.pan = it->pan;
            it->id = 0;  // seen
            continue;
        }
        if (p.leaving) continue;
        // Gone from the game's list. A one-shot that ran out there plays its last moments here
        // (the device started it a little later); anything stopped fades out.
        if (p.v.loop || wasStopped(p.v.id)) {
            p.leaving = true;
            const float out = p.v.group == SoundGroup::Music ? kMusicFadeOut : kCutSeconds;
            p.fadeStep = -1.0f / (out * rate_);
        }
    }
    // Voices the mix has already finished may still be on a list the game made a moment ago.
    std::erase_if(finished_, [&](int id) {
        return std::none_of(voices.begin(), voices.end(), [id](const MixVoice& v) { return v.id == id; });
    });
    for (MixVoice& v : voices) {
        if (v.id == 0 || !v.pcm || v.frames == 0 || wasStopped(v.id)) continue;
        if (std::find(finished_.begin(), finished_.end(), v.id) != finished_.end()) continue;
        // The piece that is fading out, started again by the next scene: it comes back up and
        // plays on without a seam.
        if (v.group == SoundGroup::Music && v.loop) {
            auto same = std::find_if(playing_.begin(), playing_.end(),
                                     [&](const Playing& p) { return p.leaving && p.v.pcm == v.pcm; });
            if (same != playing_.end()) {
                same->v.id = v.id;
                same->v.gain = v.gain;
                same->v.pan = v.pan;
                same->leaving = false;
                same->fadeStep = 1.0f / (kMusicFadeIn * rate_);
                continue;
            }
        }
        Playing p;
        p.v = v;
        p.v.channels = v.channels == 2 ? 2 : 1;
        p.position = std::clamp(v.startSeconds * rate_, 0.0, static_cast<double>(v.frames));
        if (v.group == SoundGroup::Music) {
            // A new piece comes in under the one that goes.
            p.fade = 0;
            p.fadeStep = 1.0f / (kMusicFadeIn * rate_);
        }
        p.hold = heldNow(v.group) ? 0.0f : 1.0f;
        targetGains(p, p.gainL, p.gainR);
        playing_.push_back(p);
    }
}

void Mixdown::targetGains(const Playing& p, float& l, float& r) const {
    // Constant power across the field, scaled so that a centred sound keeps its level in each ear.
    const float pan = std::clamp(p.v.pan, -1.0f, 1.0f);
    const float angle = (pan + 1) * 0.25f * 3.14159265f;
    l = std::cos(angle) * 1.41421356f * p.v.gain;
    r = std::sin(angle) * 1.41421356f * p.v.gain;
}

void Mixdown::render(float* out, std::size_t frames) {
    while (frames > 0) {
        const std::size_t n = std::min(frames, kBlock);
        renderBlock(out, n);
        out += n * 2;
        frames -= n;
    }
}

void Mixdown::renderBlock(float* out, std::size_t n) {
    for (auto& b : bus_) std::fill(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n * 2), 0.0f);
    const float holdStep = 1.0f / (kHoldSeconds * rate_);
    for (Playing& p : playing_) {
        const bool held = heldNow(p.v.group);
        if (held && p.hold <= 0) continue;  // holds where it is, silent
        float tl, tr;
        targetGains(p, tl, tr);
        const float dl = (tl - p.gainL) / static_cast<float>(n), dr = (tr - p.gainR) / static_cast<float>(n);
        float* bus = bus_[static_cast<int>(p.v.group)].data();
        const float* pcm = p.v.pcm;
        const std::size_t len = p.v.frames;
        std::size_t at = static_cast<std::size_t>(p.position);
        for (std::size_t i = 0; i < n; ++i) {
            if (at >= len) {
                if (!p.v.loop) break;
                at = 0;
            }
            p.gainL += dl, p.gainR += dr;
            p.hold = std::clamp(p.hold + (held ? -holdStep : holdStep), 0.0f, 1.0f);
            p.fade = std::clamp(p.fade + p.fadeStep, 0.0f, 1.0f);
            const float k = p.fade * p.hold;
            float l, r;
            if (p.v.channels == 2) l = pcm[at * 2], r = pcm[at * 2 + 1];
            else l = r = pcm[at];
            bus[i * 2] += l * p.gainL * k;
            bus[i * 2 + 1] += r * p.gainR * k;
            ++at;
            if (held && p.hold <= 0) break;
        }
        p.position = static_cast<double>(at);
        p.gainL = tl, p.gainR = tr;
    }
    for (const Playing& p : playing_)
        if ((!p.v.loop && p.position >= static_cast<double>(p.v.frames)) || (p.leaving && p.fade <= 0))
            finished_.push_back(p.v.id);
    std::erase_if(playing_, [](const Playing& p) {
        return (!p.v.loop && p.position >= static_cast<double>(p.v.frames)) || (p.leaving && p.fade <= 0);
    });

    // Ducking: the music follows how loud the effects and voices are, block by block.
    float side = 0;
    for (SoundGroup g : {SoundGroup::Effects, SoundGroup::Voice}) {
        const float v = state_.volume[static_cast<int>(g)];
        for (std::size_t i = 0; i < n * 2; ++i) side = std::max(side, std::abs(bus_[static_cast<int>(g)][i]) * v);
    }
    const float blockSeconds = static_cast<float>(n) / rate_;
    const float sideRelease = std::exp(-blockSeconds / kDuckRelease);
    sidechain_ = std::max(side, sidechain_ * sideRelease);
    const float amount = std::clamp((sidechain_ - kDuckStart) / (kDuckFull - kDuckStart), 0.0f, 1.0f);
    const float duckTarget = 1 - (1 - kDuckDepth) * amount;
    const float duckFrom = duck_;
    const float duckTime = duckTarget < duck_ ? kDuckAttack : kDuckRelease;
    duck_ = duckTarget + (duck_ - duckTarget) * std::exp(-blockSeconds / duckTime);

    std::array<float, kSoundGroups> from = volume_, to = state_.volume;
    if (state_.muted || state_.away) to.fill(0);
    volume_ = to;
    const float attack = std::exp(-1.0f / std::max<float>(1.0f, lookahead_ / 5.0f));
    const float release = coefficient(kLimiterRelease, rate_);
    const std::size_t window = lookahead_ + 1;
    for (std::size_t i = 0; i < n; ++i) {
        const float t = (static_cast<float>(i) + 1) / static_cast<float>(n);
        float l = 0, r = 0;
        for (int g = 0; g < kSoundGroups; ++g) {
            float v = std::clamp(from[g] + (to[g] - from[g]) * t, 0.0f, 1.0f);
            if (g == static_cast<int>(SoundGroup::Music)) v *= duckFrom + (duck_ - duckFrom) * t;
            l += bus_[g][i * 2] * v;
            r += bus_[g][i * 2 + 1] * v;
        }
        // The limiter: the gain each sample needs, the smallest over the look-ahead window, and
        // the master reaching it by the time that sample comes out of the delay.
        const float peak = std::max(std::abs(l), std::abs(r));
        const float need = peak > kLimiterThreshold ? kLimiterThreshold / peak : 1.0f;
        while (!needs_.empty() && needs_.back().second >= need) needs_.pop_back();
        needs_.emplace_back(frame_, need);
        while (needs_.front().first + window <= frame_) needs_.pop_front();
        const float target = needs_.front().second;
        limit_ = target + (limit_ - target) * (target < limit_ ? attack : release);
        delayL_[delayAt_] = l, delayR_[delayAt_] = r;
        delayAt_ = (delayAt_ + 1) % delayL_.size();  // now the oldest sample, `lookahead_` frames ago
        out[i * 2] = softCeiling(delayL_[delayAt_] * limit_);
        out[i * 2 + 1] = softCeiling(delayR_[delayAt_] * limit_);
        ++frame_;
    }
}

}  // namespace sc::host
