// Captions: what the player would hear, written near the bottom of the screen for a few
// seconds, for players who play without sound or cannot hear it. They come from the same events
// that start the sounds, so a caption is shown exactly when its sound is heard (and not for a
// sound the listener pause or a distance silences). Switched on in the settings.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/subsystem.h"

namespace sc::host {

struct GameEvent;

class Captions : public Subsystem {
public:
    static Captions* current();

    // The words for a clip, or empty for one too common to caption (footsteps, clicks).
    static std::string wordsFor(std::string_view clip);

    // What to show at unscaled time `now`, oldest first; at most a few lines.
    std::vector<std::string> shown(double now) const;

    // Listens to the engine's sound events once the setting is on.
    void deliverInput(World& world) override;

    struct Line {
        std::string text;
        double at = 0;  // unscaled time
    };

private:
    // Shared with the engine's listener, which may outlive this subsystem at teardown.
    std::shared_ptr<std::deque<Line>> lines_ = std::make_shared<std::deque<Line>>();
    bool listening_ = false;
};

}  // namespace sc::host
