// What the player's keys and controller buttons do. Each action stands for a screen control
// and presses it, so a key does exactly what a tap on that control would: the same behaviour,
// the same sound, nothing when the control is hidden or covered. The back action is the phone's
// back key: it presses the front-most control that means "back" here (close, resume, pause),
// or leads to the screen before, and otherwise reaches the game as the key "Escape".
//
// Bindings live in the preferences ("bindings.key.jump" = "space", "bindings.pad.jump" =
// "pad_a"), so the player's choices hold across runs.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "frame/object.h"
#include "host/core/subsystem.h"

namespace sc::host {

class JsonStore;
class InputState;

enum class Device { Keyboard, Pad };

struct Action {
    std::string id;
    std::string label;                  // as the settings screen shows it
    std::vector<std::string> controls;  // scene paths, any that exists and shows is pressed
    std::string key, pad;               // the defaults
};

// Every action, in the order the settings screen lists them. Movement ("left", "right",
// "forward", "backward") steers the stick rather than pressing a control.
const std::vector<Action>& actions();
// Key and button names as SDL gives them are short; a stored one longer than this, or with
// control characters in it, is no key.
constexpr std::size_t kMaxKeyName = 64;
bool validKeyName(std::string_view name);
const Action* findAction(std::string_view id);
// The action whose key presses this control (by scene path), or nullptr. The back action's
// controls are the screens' own back buttons, which have no key of the HUD's.
const Action* actionOfControl(std::string_view path);
// How a key or button is shown beside its control: "J", "Space", "A", "RB", "D-pad ↓".
std::string promptOf(std::string_view input);

class Bindings : public Subsystem {
public:
    static Bindings* current();

    // The key or button bound to an action (the default until the player changes it).
    std::string binding(std::string_view action, Device device) const;
    // Binds it, in the preferences; the input's earlier action loses it, so one key does one thing.
    void bind(std::string_view action, Device device, std::string_view input);
    void resetToDefaults();
    // The next key (or button) the player presses is bound to the action and does nothing else.
    void capture(std::string_view action, Device device);
    bool capturing() const { return !capture_.empty(); }
    const std::string& capturedAction() const { return capture_; }

    // Held this frame through either of its bindings.
    bool held(std::string_view action) const;
    // Presses the action's control, as its key would (nothing when none is shown in front).
    void pressAction(World& world, std::string_view action);

    void deliverInput(World& world) override;
    void sceneEnding(World&) override { pressed_.clear(); }
    int order() const override { return 5; }  // before the screen controls take their presses

private:
    JsonStore* prefs() const;
    void press(World& world, const Action& action);
    void release(World& world, const Action& action);
    GameObject* pressable(World& world, const Action& action) const;
    void steerByKeys(InputState& in);
    bool keySteering_ = false;  // the stick keys wrote the axes last frame
    std::map<std::string, bool, std::less<>> was_;  // raw keys as they stood last frame
    std::map<std::string, ObjectId, std::less<>> pressed_;  // actions holding a control down
    mutable std::set<std::string, std::less<>> told_;  // stored bindings found unusable, said once
    std::string capture_;
    Device captureDevice_ = Device::Keyboard;
    bool backTaken_ = false;
    bool padBackWas_ = false;  // B went back last frame (on a screen with the focus)
};

}  // namespace sc::host
