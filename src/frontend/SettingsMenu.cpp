/*
 * Runs a settings screen whose stored preferences are its only state: button handlers write a
 * value and leave the labels alone, and the per-frame update reads the stored values back and
 * rewrites the text. A change made elsewhere therefore shows up too. Multi-step options come from
 * one table, which supplies their keys, steps and wording to both the handler and the update. Key
 * bindings go through the controls service instead, and a small opener puts the screen into the
 * scene.
 */
#include "frontend/SettingsMenu.h"

#include <algorithm>
#include <cmath>

#include "frontend/menu_steps.h"

namespace sc {

namespace {

// Rounds instead of cutting, so a product that lands just under a whole number doesn't show one
// percent too low.
std::string percent(float v) { return std::to_string(static_cast<int>(std::lround(v * 100))) + "%"; }

// What a binding looks like on its button: "space", "pad a", or a dash for none.
std::string shown(const std::string& binding) {
    if (binding.empty()) return "-";
    std::string s = binding;
    std::replace(s.begin(), s.end(), '_', ' ');
    return s;
}

}  // namespace

// Position in this table is the option's number, both for Cycle and for the "Option0",
// "Option1"... labels, so reordering rows moves them to other buttons. Each row needs at least one
// value, and as many names as values, because one index serves both lists.
const std::vector<SettingsMenu::Option>& SettingsMenu::options() {
    static const std::vector<Option> all = {
        {settings::kResolution, "Resolution", {0, 0.5f, 0.75f, 1}, {"auto", "50%", "75%", "100%"}, 0},
        {settings::kShadows, "Shadows", {0, 1, 2}, {"off", "normal", "fine"}, 1},
        {settings::kAntialiasing, "Anti-aliasing", {0, 2, 4}, {"off", "2x", "4x"}, 0},
        {settings::kFrameCap, "Frame cap", {0, 30, 60, 120}, {"none", "30", "60", "120"}, 0},
        {settings::kInvertX, "Camera left-right", {0, 1}, {"normal", "inverted"}, 0},
        {settings::kInvertY, "Camera up-down", {0, 1}, {"normal", "inverted"}, 0},
        {settings::kCameraSpeed, "Camera speed", {0.5f, 0.75f, 1, 1.5f, 2}, {"50%", "75%", "100%", "150%", "200%"}, 1},
        {settings::kTextSize, "Text size", {1, 1.25f, 1.5f}, {"normal", "large", "largest"}, 1},
        {settings::kCaptions, "Captions", {0, 1}, {"off", "on"}, 0},
        {settings::kSafeColours, "Colour-blind colours", {0, 1}, {"off", "on"}, 0},
        {settings::kClockAssist, "Level clock", {1, 0.75f, 0.5f}, {"normal", "slower", "slowest"}, 1},
        {settings::kCloth, "Capes", {0, 1}, {"posed", "cloth"}, 1},
    };
    return all;
}

namespace {

// The value stored for an option, as the nearest of its steps (a value from an older or
// hand-edited file shows as the step it is closest to).
std::size_t stepOf(const SettingsMenu::Option& o) {
    // With 0.6 stored for the resolution, the distances to 0, 0.5, 0.75 and 1 are 0.6, 0.1, 0.15
    // and 0.4, so step 1 wins. A tie keeps the earlier step: a frame cap of 45 counts as 30.
    const float v = prefs::getFloat(o.key, o.fallback);
    std::size_t best = 0;
    for (std::size_t i = 1; i < o.values.size(); ++i)
        if (std::fabs(o.values[i] - v) < std::fabs(o.values[best] - v)) best = i;
    return best;
}

}  // namespace

void SettingsMenu::Cycle(int n) {
    const auto& all = options();
    if (n < 0 || n >= static_cast<int>(all.size())) return;
    menu::buttonSound();
    const Option& o = all[static_cast<std::size_t>(n)];
    // The remainder wraps the last step to the first: a level clock at 0.5 is step 2 of 3, and (2
    // + 1) % 3 gives step 0, which stores 1.
    prefs::setFloat(o.key, o.values[(stepOf(o) + 1) % o.values.size()]);
}

void SettingsMenu::page(bool showOptions) {
    menu::buttonSound();
    if (GameObject* keys = gameObject().findChild("Panel/Keys")) keys->setActive(!showOptions);
    if (GameObject* opts = gameObject().findChild("Panel/Options")) opts->setActive(showOptions);
}

// A missing object or one without a text label is skipped. Comparing first matters because this
// runs for every row on every frame, and unchanged text is not set again.
void SettingsMenu::label(std::string_view path, const std::string& text) {
    if (GameObject* o = gameObject().findChild(path))
        if (auto* l = o->getComponent<TextLabel>(); l && l->text != text) l->setText(text);
}

void SettingsMenu::everyFrame() {
    label("Panel/Music/Value", "Music " + percent(volume(settings::kMusicVolume)));
    label("Panel/Effects/Value", "Effects " + percent(volume(settings::kEffectsVolume)));
    label("Panel/Fullscreen", std::string("Fullscreen: ") + (flag(settings::kFullscreen, false) ? "on" : "off"));
    label("Panel/Vsync", std::string("Vertical sync: ") + (flag(settings::kVsync, true) ? "on" : "off"));
    label("Panel/Adverts", std::string("Adverts: ") + (flag(settings::kAdverts, true) ? "shown" : "hidden"));
    for (std::size_t i = 0; i < options().size(); ++i) {
        const Option& o = options()[i];
        label("Panel/Options/Option" + std::to_string(i), std::string(o.label) + ": " + o.names[stepOf(o)]);
    }
    const auto actions = controls::actions();
    const std::string waiting = controls::capturing();
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const std::string n = std::to_string(i);
        // The service names only the waiting action, not the device, so both the key and the pad
        // button of that row show their prompt.
        const bool here = waiting == actions[i];
        label("Panel/Keys/Name" + n, controls::label(actions[i]));
        label("Panel/Keys/Key" + n, here ? "press a key" : shown(controls::binding(actions[i], false)));
        label("Panel/Keys/Pad" + n, here ? "press a button" : shown(controls::binding(actions[i], true)));
    }
}

void SettingsMenu::Close() {
    menu::buttonSound();
    scene::destroy(&gameObject());
}

// The step may be negative. A stored 0.33 raised by 0.1 becomes 0.43 and is saved as 0.4; at
// either end the clamp holds the value.
void SettingsMenu::stepVolume(const char* key, float by) {
    menu::buttonSound();
    // Whole tenths, so ten presses always reach the end.
    const float v = std::clamp(std::round((volume(key) + by) * 10) / 10, 0.0f, 1.0f);
    prefs::setFloat(key, v);
}

// The fallback must match the one everyFrame uses for the same key. With vertical sync unset and
// shown as on, a fallback of false would store 1, and the first press would seem to do nothing.
void SettingsMenu::toggle(const char* key, bool fallback) {
    menu::buttonSound();
    prefs::setInt(key, flag(key, fallback) ? 0 : 1);
}

// Here n counts in the order of controls::actions(), the same order that numbers the rows. This
// only starts the capture; the binding changes when the next key or button arrives.
void SettingsMenu::rebind(int n, bool pad) {
    const auto actions = controls::actions();
    if (n < 0 || n >= static_cast<int>(actions.size())) return;
    menu::buttonSound();
    controls::capture(actions[static_cast<std::size_t>(n)], pad);
}

void SettingsMenu::ResetBindings() {
    menu::buttonSound();
    controls::resetBindings();
}

void OpenSettings::Open() {
    // This test works only while the open screen stands at the scene root under the name
    // "Settings".
    if (!panel || scene::findByPath("/Settings")) return;  // one screen at a time
    menu::buttonSound();
    scene::clone(panel, {0, 0, 0}, Quat::identity());
}

SC_BEHAVIOUR(SettingsMenu);
SC_BEHAVIOUR(OpenSettings);

}  // namespace sc
