#include "host/ui/bindings.h"

#include <algorithm>
#include <cctype>

#include "frame/components.h"
#include "frame/services.h"
#include "frame/vocabulary.h"
#include "host/engine/engine.h"
#include "host/core/world.h"
#include "host/stores/stores.h"
#include "host/ui/focus.h"
#include "host/ui/ui.h"

namespace sc::host {

namespace {

const bool kRegistered [[maybe_unused]] = registerSubsystem([] { return std::make_unique<Bindings>(); });

const char* const kGameBackKey = "Escape";  // what behaviours ask for (the exit dialog)

// Screens with no control of their own for "back" lead to the screen before them.
const std::map<std::string, std::string, std::less<>> kBackScenes = {
    {"GamePromo", "MainMenu"},
    {"LoadingLevel", "Level_selection"},
};

std::string storeKey(std::string_view action, Device d) {
    return std::string(d == Device::Pad ? "bindings.pad." : "bindings.key.") + std::string(action);
}

bool isPad(std::string_view input) { return input.rfind("pad_", 0) == 0; }

std::string pathOf(const GameObject& o) {
    std::string p;
    for (const GameObject* g = &o; g; g = g->parent()) p = "/" + g->name() + p;
    return p;
}

}  // namespace

const std::vector<Action>& actions() {
    static const std::vector<Action> all = {
        {"forward", "Forward", {}, "w", ""},
        {"backward", "Backward", {}, "s", ""},
        {"left", "Left", {}, "a", ""},
        {"right", "Right", {}, "d", ""},
        {"jump", "Jump", {"/Canvas/Controls/JumpButton"}, "space", "pad_a"},
        {"punch", "Punch", {"/Canvas/Controls/PunchButton"}, "j", "pad_x"},
        {"kick", "Kick", {"/Canvas/Controls/KickButton"}, "k", "pad_b"},
        {"spinner", "Spinner", {"/Canvas/Controls/SpinnerButton"}, "l", "pad_y"},
        // The first, second and third attack of whichever magic set is shown.
        {"magic", "Magic", {"/Canvas/Controls/Magic/Set1/Attack1", "/Canvas/Controls/Magic/Set2/Attack4",
                            "/Canvas/Controls/Magic/Set3/Attack7", "/Canvas/Controls/Magic/Set4/Attack10"},
         "u", "pad_rightshoulder"},
        {"magic2", "Magic 2", {"/Canvas/Controls/Magic/Set1/Attack2", "/Canvas/Controls/Magic/Set2/Attack5",
                               "/Canvas/Controls/Magic/Set3/Attack8", "/Canvas/Controls/Magic/Set4/Attack11"},
         "o", "pad_dpright"},
        {"magic3", "Magic 3", {"/Canvas/Controls/Magic/Set1/Attack3", "/Canvas/Controls/Magic/Set2/Attack6",
                               "/Canvas/Controls/Magic/Set3/Attack9", "/Canvas/Controls/Magic/Set4/Attack12"},
         "y", "pad_dpleft"},
        {"chooser", "Magic chooser", {"/Canvas/Controls/MagicChooser"}, "i", "pad_leftshoulder"},
        // The chooser's four sets, while its panel is open. The controller has too few buttons
        // left for them; the settings can give them some.
        {"set1", "Magic set 1", {"/Canvas/Controls/MagicPanel/Choice1"}, "1", ""},
        {"set2", "Magic set 2", {"/Canvas/Controls/MagicPanel/Choice2"}, "2", ""},
        {"set3", "Magic set 3", {"/Canvas/Controls/MagicPanel/Choice3"}, "3", ""},
        {"set4", "Magic set 4", {"/Canvas/Controls/MagicPanel/Choice4"}, "4", ""},
        {"fly", "Fly", {"/Canvas/Controls/FlyButton"}, "f", "pad_dpup"},
        {"climb", "Climb", {"/Canvas/Controls/FlyUp"}, "r", "pad_righttrigger"},
        {"descend", "Descend", {"/Canvas/Controls/FlyDown"}, "v", "pad_lefttrigger"},
        // Shown once the rage bar is full.
        {"rage", "Rage", {"/Canvas/Controls/RageButton"}, "e", "pad_dpdown"},
        {"pause", "Pause", {"/Canvas/PauseButton"}, "p", "pad_start"},
        // Whichever of these is shown in front takes the press.
        {"back", "Back", {"/Settings/Panel/Close", "/Canvas/Leave/No", "/Canvas/LookBack", "/Canvas/PauseMenu/Resume",
                          "/Canvas/PauseButton", "/Canvas/RateUs/Later", "/Canvas/Back", "/Canvas/PopUp/Close"},
         "Escape", "pad_back"},
    };
    return all;
}

const Action* actionOfControl(std::string_view path) {
    for (auto& a : actions())
        if (a.id != "back")
            for (auto& c : a.controls)
                if (c == path) return &a;
    return nullptr;
}

std::string promptOf(std::string_view input) {
    static const std::map<std::string, std::string, std::less<>> named = {
        {"pad_a", "A"}, {"pad_b", "B"}, {"pad_x", "X"}, {"pad_y", "Y"}, {"pad_start", "Start"},
        {"pad_back", "Back"}, {"pad_guide", "Guide"}, {"pad_leftshoulder", "LB"}, {"pad_rightshoulder", "RB"},
        {"pad_lefttrigger", "LT"}, {"pad_righttrigger", "RT"}, {"pad_leftstick", "L3"}, {"pad_rightstick", "R3"},
        {"pad_dpup", "D-pad \u2191"}, {"pad_dpdown", "D-pad \u2193"}, {"pad_dpleft", "D-pad \u2190"},
        {"pad_dpright", "D-pad \u2192"}, {"up", "\u2191"}, {"down", "\u2193"}, {"left", "\u2190"}, {"right", "\u2192"},
        {"Escape", "Esc"}, {"return", "Enter"}};
    if (auto it = named.find(input); it != named.end()) return it->second;
    std::string out(input);
    if (out.rfind("pad_", 0) == 0) out = out.substr(4);
    // "space" -> "Space", "j" -> "J", "left_shift" -> "Left shift"
    for (char& c : out)
        if (c == '_') c = ' ';
    if (!out.empty()) out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    return out;
}

const Action* findAction(std::string_view id) {
    for (auto& a : actions())
        if (a.id == id) return &a;
    return nullptr;
}

Bindings* Bindings::current() {
    auto* e = Engine::currentOrNull();
    return e ? e->world().subsystem<Bindings>() : nullptr;
}

JsonStore* Bindings::prefs() const {
    auto* e = Engine::currentOrNull();
    return e ? &e->stores().prefs() : nullptr;
}

bool validKeyName(std::string_view name) {
    if (name.size() > kMaxKeyName) return false;
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

std::string Bindings::binding(std::string_view action, Device device) const {
    if (auto* p = prefs()) {
        const std::string key = storeKey(action, device);
        if (auto* v = p->get(key)) {
            // The preferences are the player's to edit: a key of a million characters would be
            // laid out on the settings screen every frame.
            if (v->is_string() && validKeyName(v->get_ref<const std::string&>())) return v->get<std::string>();
            if (told_.insert(key).second)
                warn(p->path() + ": /" + key + ": expected a key name of at most " + std::to_string(kMaxKeyName) +
                     " printable characters (the default is used)");
        }
    }
    const Action* a = findAction(action);
    return a ? (device == Device::Pad ? a->pad : a->key) : std::string();
}

void Bindings::bind(std::string_view action, Device device, std::string_view input) {
    auto* p = prefs();
    if (!p || !findAction(action)) return;
    // The action that had this input before gives it up.
    for (auto& other : actions())
        if (other.id != action && binding(other.id, device) == input) p->set(storeKey(other.id, device), "");
    p->set(storeKey(action, device), std::string(input));
}

void Bindings::resetToDefaults() {
    auto* p = prefs();
    if (!p) return;
    for (auto& a : actions()) {
        if (binding(a.id, Device::Keyboard) != a.key) p->set(storeKey(a.id, Device::Keyboard), a.key);
        if (binding(a.id, Device::Pad) != a.pad) p->set(storeKey(a.id, Device::Pad), a.pad);
    }
}

void Bindings::capture(std::string_view action, Device device) {
    capture_ = findAction(action) ? std::string(action) : std::string();
    captureDevice_ = device;
}

// The keyboard's stick, for the window's keys and scripted ones alike: the arrows always, and
// the letters bound to the four directions (WASD at first). It writes the axes only while one
// of them is held, and once more on letting go, so that the touch stick, a controller and
// scripts steer the rest of the time.
void Bindings::steerByKeys(InputState& in) {
    // On a screen with the focus the arrows move it, and steer nothing.
    auto* e = Engine::currentOrNull();
    auto* focus = e ? e->world().subsystem<Focus>() : nullptr;
    auto pushed = [&](const char* action, const char* arrow) {
        return (in.rawKeyHeld(arrow) && !(focus && focus->takes(arrow))) || held(action);
    };
    const bool left = pushed("left", "left"), right = pushed("right", "right");
    const bool up = pushed("forward", "up"), down = pushed("backward", "down");
    const bool any = left || right || up || down;
    if (!any && !keySteering_) return;
    keySteering_ = any;
    in.setAxis(sc::inputs::Horizontal, static_cast<float>(right - left));
    in.setAxis(sc::inputs::Vertical, static_cast<float>(up - down));
}

bool Bindings::held(std::string_view action) const {
    auto* e = Engine::currentOrNull();
    if (!e) return false;
    // While the focus is on a screen, the keys it moves and presses with are its own.
    auto* focus = e->world().subsystem<Focus>();
    for (Device d : {Device::Keyboard, Device::Pad}) {
        const std::string b = binding(action, d);
        if (!b.empty() && e->input().rawKeyHeld(b) && !(focus && focus->takes(b))) return true;
    }
    return action == "back" && focus && focus->backHeld();
}

void Bindings::pressAction(World& world, std::string_view action) {
    if (const Action* a = findAction(action)) {
        press(world, *a);
        release(world, *a);
    }
}

GameObject* Bindings::pressable(World& world, const Action& action) const {
    auto* ui = world.subsystem<ScreenControls>();
    if (!ui) return nullptr;
    const auto views = ui->layout(world);
    GameObject* best = nullptr;
    std::size_t bestAt = 0;
    for (auto& path : action.controls) {
        GameObject* o = world.findByPath(path);
        if (!o || !o->activeInHierarchy()) continue;
        for (std::size_t i = 0; i < views.size(); ++i) {
            if (views[i].object != o) continue;
            // Only what a tap on its middle would press: a control under a dialog is left alone.
            const auto& r = views[i].rect;
            GameObject* hit = ui->controlAt(world, {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2, 0});
            while (hit && hit != o) hit = hit->parent();
            if (hit && (!best || i > bestAt)) best = o, bestAt = i;
        }
    }
    return best;
}

void Bindings::press(World& world, const Action& action) {
    GameObject* o = pressable(world, action);
    InputState& in = Engine::current().input();
    if (!o) {
        if (action.id != "back") return;
        auto to = kBackScenes.find(world.sceneName);
        if (to == kBackScenes.end()) return;
        backTaken_ = true;
        Engine::current().requestSceneLoad(to->second);
        return;
    }
    if (action.id == "back") backTaken_ = true;
    // Held controls (climb, descend) are held as long as the key; the rest are tapped at once.
    if (o->getComponent<PointerEvents>()) {
        in.queued.push_back({pathOf(*o), InputState::Press::Down});
        pressed_[action.id] = o->id();
    } else {
        in.queued.push_back({pathOf(*o), InputState::Press::Click});
    }
}

void Bindings::release(World& world, const Action& action) {
    if (action.id == "back") backTaken_ = false;
    auto it = pressed_.find(action.id);
    if (it == pressed_.end()) return;
    if (auto* o = dynamic_cast<GameObject*>(world.resolve(it->second)))
        Engine::current().input().queued.push_back({pathOf(*o), InputState::Press::Up});
    pressed_.erase(it);
}

void Bindings::deliverInput(World& world) {
    auto* e = Engine::currentOrNull();
    if (!e) return;
    InputState& in = e->input();
    auto wasHeld = [&](const std::string& key) {
        auto it = was_.find(key);
        return it != was_.end() && it->second;
    };
    auto heldBefore = [&](const Action& a) {
        for (Device d : {Device::Keyboard, Device::Pad})
            if (const std::string b = binding(a.id, d); !b.empty() && wasHeld(b)) return true;
        return a.id == "back" && padBackWas_;
    };
    if (!capture_.empty()) {
        for (auto& [key, held] : in.keys()) {
            if (!held || wasHeld(key)) continue;
            if (key == kGameBackKey) {
                capture_.clear();  // Escape gives up the change
            } else if (isPad(key) == (captureDevice_ == Device::Pad)) {
                bind(capture_, captureDevice_, key);
                capture_.clear();
            } else {
                continue;
            }
            in.mask(key);  // the press that chose the binding does nothing more
            was_.clear();
            for (auto& [k, h] : in.keys()) was_[k] = h;
            return;
        }
    }
    // With no key down now or last frame no action can be pressed or let go: most frames of a
    // touch or scripted game skip the look-up of every binding in the preferences.
    auto anyHeld = [](const std::map<std::string, bool, std::less<>>& keys) {
        return std::any_of(keys.begin(), keys.end(), [](const auto& k) { return k.second; });
    };
    if (!anyHeld(in.keys()) && !anyHeld(was_)) {
        in.setAlias(kGameBackKey, false);
        padBackWas_ = false;
        if (was_ != in.keys()) was_ = in.keys();
        return;
    }
    steerByKeys(in);
    for (auto& a : actions()) {
        const bool now = held(a.id), before = heldBefore(a);
        if (now && !before) press(world, a);
        if (!now && before) release(world, a);
    }
    // The back key reaches the game only when nothing in front took it.
    const bool back = held("back");
    if (back && backTaken_) in.mask(binding("back", Device::Keyboard));
    in.setAlias(kGameBackKey, back && !backTaken_);
    auto* focus = world.subsystem<Focus>();
    padBackWas_ = focus && focus->backHeld();
    was_.clear();
    for (auto& [key, held] : in.keys()) was_[key] = held;
}

}  // namespace sc::host

// What the settings screen asks of the bindings, through frame/.
namespace sc {
namespace controls {
using host::Bindings;
using host::Device;
std::vector<std::string> actions() {
    std::vector<std::string> ids;
    for (auto& a : host::actions()) ids.push_back(a.id);
    return ids;
}
std::string label(std::string_view action) {
    const host::Action* a = host::findAction(action);
    return a ? a->label : std::string(action);
}
std::string binding(std::string_view action, bool pad) {
    auto* b = Bindings::current();
    return b ? b->binding(action, pad ? Device::Pad : Device::Keyboard) : std::string();
}
void capture(std::string_view action, bool pad) {
    if (auto* b = Bindings::current()) b->capture(action, pad ? Device::Pad : Device::Keyboard);
}
std::string capturing() {
    auto* b = Bindings::current();
    return b && b->capturing() ? b->capturedAction() : std::string();
}
void resetBindings() {
    if (auto* b = Bindings::current()) b->resetToDefaults();
}
}  // namespace controls
}  // namespace sc
