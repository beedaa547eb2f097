/*
 * Turns SDL's controller events into the engine's key and axis state. Button and trigger changes
 * go to the input as soon as handle() sees them, while stick positions are only stored until
 * applyMovement() and applyLook() write them as axes. Pads are opened by start() or by a later
 * device event, and both routes end in open(). Stick and trigger state is shared by the open pads,
 * not kept for each one.
 */
#include "app/desktop/controllers.h"

#include <cmath>
#include <filesystem>

#include "host/engine/engine.h"
#include "app/mappings.h"

namespace sc::desktop {

namespace {

// A resting stick never reads exactly zero; below this much of its travel it counts as released.
constexpr float kDeadZone = 0.25f;
// Triggers are buttons here: pressed past this much, released below the lower mark.
constexpr float kTriggerOn = 0.5f, kTriggerOff = 0.3f;

// Sint16 reaches -32768, which would divide to just under -1, so the low end is clamped.
float unit(Sint16 v) { return std::max(-1.0f, static_cast<float>(v) / 32767.0f); }

// A radial dead zone, rescaled so that the stick still reaches 1 at its edge.
void deadZone(float& x, float& y) {
    const float m = std::sqrt(x * x + y * y);
    if (m < kDeadZone) {
        x = y = 0;
        return;
    }
    // m is at least 0.25 here, so the division is sound. A push of (0.625, 0) gives 0.5 / 0.625 =
    // 0.8 and comes out as 0.5; a corner of (1, 1) is capped to length 1, about 0.71 on each axis.
    const float scale = std::min(1.0f, (m - kDeadZone) / (1 - kDeadZone)) / m;
    x *= scale;
    y *= scale;
}

}  // namespace

std::string padButtonName(SDL_GameControllerButton button) {
    const char* n = SDL_GameControllerGetStringForButton(button);
    return std::string("pad_") + (n ? n : "unknown");
}

void Controllers::start(const std::string& dataDir) {
    std::vector<std::string> problems;
    const std::string extra = dataDir + "/gamecontrollerdb.txt";
    std::size_t refused = 0;
    std::string why;
    // Mappings go in before the pads are opened, since SDL_IsGameController() accepts only devices
    // that have one. Only the first refusal's reason is kept.
    for (const std::string& m : app::readMappingFile(extra, problems, SDL_GetPlatform()))
        if (SDL_GameControllerAddMapping(m.c_str()) < 0 && refused++ == 0) why = SDL_GetError();
    if (refused)
        problems.push_back(extra + ": /: expected mappings SDL takes (" + std::to_string(refused) + " refused: " + why + ")");
    for (auto& p : problems) host::warn(p);
    for (int i = 0; i < SDL_NumJoysticks(); ++i) open(i);
}

Controllers::~Controllers() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
}

void Controllers::open(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // SDL may also announce a pad that start() has opened; opening it twice would raise SDL's
    // reference count beyond the single close.
    if (pads_.count(id)) return;
    if (SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex)) pads_[id] = pad;
}

void Controllers::close(SDL_JoystickID id, host::InputState& in) {
    auto it = pads_.find(id);
    if (it == pads_.end()) return;
    SDL_GameControllerClose(it->second);
    pads_.erase(it);
    // Pulled out with a button down: nothing stays held.
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
        in.setKey(padButtonName(static_cast<SDL_GameControllerButton>(b)), false);
    for (auto& [name, on] : triggers_) in.setKey(name, on = false);
    // steering_ and looking_ stay set, so the next apply calls still write the centred axes once.
    lx_ = ly_ = rx_ = ry_ = 0;
}

bool Controllers::handle(const SDL_Event& e, host::InputState& in) {
    switch (e.type) {
    // SDL puts a device index in `which` here, but an instance id on removal.
    case SDL_CONTROLLERDEVICEADDED: open(e.cdevice.which); return true;
    case SDL_CONTROLLERDEVICEREMOVED: close(e.cdevice.which, in); return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        in.setKey(padButtonName(static_cast<SDL_GameControllerButton>(e.cbutton.button)),
                  e.type == SDL_CONTROLLERBUTTONDOWN);
        return true;
    case SDL_CONTROLLERAXISMOTION: {
        const float v = unit(e.caxis.value);
        switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: lx_ = v; break;
        case SDL_CONTROLLER_AXIS_LEFTY: ly_ = -v; break;  // SDL counts down as positive
        case SDL_CONTROLLER_AXIS_RIGHTX: rx_ = v; break;
        case SDL_CONTROLLER_AXIS_RIGHTY: ry_ = -v; break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: {
            const std::string name =
                e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? "pad_lefttrigger" : "pad_righttrigger";
            bool& on = triggers_[name];
            // Between the marks the state holds: 0.6 presses, 0.4 keeps it pressed, 0.2 releases.
            if (!on && v > kTriggerOn) in.setKey(name, on = true);
            else if (on && v < kTriggerOff) in.setKey(name, on = false);
            break;
        }
        default: break;
        }
        return true;
    }
    default: return false;
    }
}

bool Controllers::applyMovement(host::InputState& in) {
    float x = lx_, y = ly_;
    deadZone(x, y);
    const bool pushed = x != 0 || y != 0;
    // After a push, one more call writes zeros; later calls at rest leave the axes to other input.
    if (!pushed && !steering_) return false;
    steering_ = pushed;
    in.setAxis("Horizontal", x);
    in.setAxis("Vertical", y);
    return pushed;
}

void Controllers::applyLook(host::InputState& in) {
    float x = rx_, y = ry_;
    deadZone(x, y);
    const bool pushed = x != 0 || y != 0;
    if (!pushed && !looking_) return;
    looking_ = pushed;
    in.setAxis("LookHorizontal", x);
    in.setAxis("LookVertical", y);
}

}  // namespace sc::desktop
