// What the window's events do to the game: keys, the mouse and its wheel, fingers (a pointer, the
// stick and a two-finger pinch), and the window's own keys and focus. Apart from the window and
// the renderer, so that synthesised SDL events can drive it without a display.
#pragma once

#include <SDL2/SDL.h>

#include <string>

#include "frame/math.h"

namespace sc::host {
class Engine;
class InputState;
class JsonStore;
struct StickPlace;
}  // namespace sc::host

namespace sc::desktop {

// The names the game asks for: key names in lower case with underscores for spaces ("x",
// "space", "left_shift"), and "Escape" for Escape and the system back key.
std::string keyName(SDL_Keycode key);

// A setting in the preferences as a flag, or as a fraction from 0 to 1; else the fallback.
bool storedFlag(host::JsonStore& prefs, const char* key, bool fallback);
float storedFloat(host::JsonStore& prefs, const char* key, float fallback);

// The on-screen joystick: a stick in the bottom-left corner for the mouse and fingers. (The
// arrows and WASD are the game's own bindings, read with the other keys.)
struct Stick {
    bool held = false;
    SDL_FingerID finger = -1;  // -1: held by the mouse
    Vec3 centre{}, knob{};
    float radius = 0;
    bool steering = false;

    void place(const host::StickPlace& at);
    bool grabs(Vec3 p) const;
    void move(Vec3 p);
    // Writes the axes only while the stick is held (and once more on letting go), so that
    // scripted input steers the window too.
    void apply(host::InputState& in);
};

// This frame's window, as the events need it.
struct View {
    int width = 0, height = 0;              // the drawable, in pixels
    int windowWidth = 0, windowHeight = 0;  // the window, in screen units (less on high-DPI screens)
    bool showStick = false;                 // there is a hero to steer
    bool advertShown = false;               // a full-screen advert covers the game
};

class Events {
public:
    Events(host::Engine& engine, host::JsonStore& prefs, bool forcedFullscreen);

    // Lets go of presses that came and went within the last frame, and takes this frame's view.
    void beginFrame(const View& view);
    void handle(const SDL_Event& e);

    // Fullscreen as the player wants it now: held for this run by --fullscreen until the
    // player toggles it, else the stored setting (which the settings screen writes too).
    bool wantsFullscreen() const;

    bool quit = false;
    bool away = false;            // the window lost the focus or was minimised: the game waits
    bool wantScreenshot = false;  // F12 was pressed
    bool closeAdvert = false;     // a tap on the full-screen advert closes it
    Stick stick;

private:
    void key(const SDL_KeyboardEvent& k, bool down);
    void finger(const SDL_TouchFingerEvent& f, Uint32 type);
    void press(int button, bool down);
    bool grabStick(Vec3 p, SDL_FingerID finger);
    Vec3 mousePoint(int x, int y) const;

    host::Engine& engine_;
    host::InputState& input_;
    host::JsonStore& prefs_;
    bool forcedFullscreen_;
    View view_;
    bool pendingUp_[3] = {};
    SDL_FingerID pointerFinger_ = -1;  // the finger that is the pointer, -1 for none
    bool pointerSpent_ = false;        // it pinched: it moves the pointer no more until lifted
    // Two fingers apart from the stick pinch: the change in their distance zooms.
    struct Pinch {
        SDL_FingerID a = -1, b = -1;
        Vec3 at, bt;
        bool on = false;
    } pinch_;
};

}  // namespace sc::desktop
