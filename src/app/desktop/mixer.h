// The window's sound: plays the engine's voices through SDL2_mixer. The engine decides what
// plays and for how long; this only mirrors its voice list onto mixer channels every frame.
#pragma once

#include <map>
#include <memory>
#include <vector>

struct Mix_Chunk;

namespace sc::host {
class Engine;
class SoundClip;
}  // namespace sc::host

namespace sc::desktop {

class Mixer {
public:
    Mixer();
    ~Mixer();
    bool open() const { return open_; }
    void sync(host::Engine& engine);
    // The player's volumes, 0 to 1: music (the looping sources) and effects (everything else).
    void setVolumes(float music, float effects);
    // The window is away (unfocused, minimised): everything holds, apart from the game's pause.
    void setSuspended(bool away);

private:
    Mix_Chunk* chunkFor(const host::SoundClip& clip);
    bool open_ = false;
    bool paused_ = false;
    bool muted_ = false;
    bool suspended_ = false;
    float music_ = 1, effects_ = 1;
    bool volumesChanged_ = false;
    struct Playing {
        int channel;
        Mix_Chunk* chunk;
        float volume;
        bool loop;
        unsigned endsAt;  // SDL ticks when a single play runs out by itself
    };
    std::map<int, Playing> playing_;  // by voice id
    struct Converted {
        std::vector<unsigned char> bytes;
        Mix_Chunk* chunk = nullptr;
    };
    std::map<const host::SoundClip*, std::unique_ptr<Converted>> chunks_;
    int rate_ = 44100, channels_ = 2;
};

}  // namespace sc::desktop
