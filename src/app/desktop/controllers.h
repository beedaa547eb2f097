// Game controllers through SDL's game-controller layer and the mapping database SDL ships (plus
// the player's own gamecontrollerdb.txt in the data folder, when there is one). Plugged in and
// pulled out while the game runs. The left stick is the on-screen stick ("Horizontal",
// "Vertical"), the right stick turns the camera ("LookHorizontal", "LookVertical"), and buttons
// and triggers reach the game as keys named "pad_a", "pad_start", "pad_righttrigger", ..., which
// the bindings turn into the screen controls they stand for.
#pragma once

#include <SDL2/SDL.h>

#include <map>
#include <string>

namespace sc::host {
class InputState;
}

namespace sc::desktop {

class Controllers {
public:
    // Loads the player's extra mappings and opens what is plugged in already.
    void start(const std::string& dataDir);
    ~Controllers();
    // Takes the controller events; false for every other event.
    bool handle(const SDL_Event& e, host::InputState& in);
    // The sticks into the axes. The left stick steers only while pushed, so the keyboard and the
    // touch stick keep working beside a controller at rest; true while it steers.
    bool applyMovement(host::InputState& in);
    void applyLook(host::InputState& in);
    int connected() const { return static_cast<int>(pads_.size()); }

private:
    void open(int deviceIndex);
    void close(SDL_JoystickID id, host::InputState& in);
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    std::map<std::string, bool> triggers_;
    float lx_ = 0, ly_ = 0, rx_ = 0, ry_ = 0;
    bool steering_ = false, looking_ = false;
};

// "pad_a", "pad_start", ...: the game's name for a controller button.
std::string padButtonName(SDL_GameControllerButton button);

}  // namespace sc::desktop
