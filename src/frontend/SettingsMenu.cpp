/*
 * Shows the stored settings on the panel and changes them from its buttons. The setting handlers
 * write preferences or call controls and leave the labels alone; everyFrame reads both back and
 * refreshes the text. The screen is a clone made by OpenSettings and ends when Close destroys it.
 */
#include "frontend/SettingsMenu.h"

#include <algorithm>
#include <cmath>

#include "frontend/menu_steps.h"

namespace sc {

namespace {

// Rounds to the nearest whole percent instead of cutting off, as a tenth has no exact float value.
std::string percent(float v) { return std::to_string(static_cast<int>(std::lround(v * 100))) + "%"; }

// What a binding looks like on its button: "space", "pad a", or a dash for none.
std::string shown(const std::string& binding) {
    if (binding.empty()) return "-";
    std::string s = binding;
    std::replace(s.begin(), s.end(), '_', ' ');
    return s;
}

}  // namespace

// Runs for each label every frame, so text is set only when it differs; a missing object or label
// is skipped.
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
    const auto actions = controls::actions();
    const std::string waiting = controls::capturing();
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const std::string n = std::to_string(i);
        // Both buttons of the row being rebound show their prompt, as the match is by action
        // alone.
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

void SettingsMenu::stepVolume(const char* key, float by) {
    menu::buttonSound();
    // Whole tenths, so ten presses always reach the end.
    const float v = std::clamp(std::round((volume(key) + by) * 10) / 10, 0.0f, 1.0f);
    prefs::setFloat(key, v);
}

// The fallback must match the one everyFrame uses for the same key: with nothing stored, vertical
// sync reads as on, so the first press stores 0.
void SettingsMenu::toggle(const char* key, bool fallback) {
    menu::buttonSound();
    prefs::setInt(key, flag(key, fallback) ? 0 : 1);
}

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
    if (!panel || scene::findByPath("/Settings")) return;  // one screen at a time
    menu::buttonSound();
    scene::clone(panel, {0, 0, 0}, Quat::identity());
}

SC_BEHAVIOUR(SettingsMenu);
SC_BEHAVIOUR(OpenSettings);

}  // namespace sc
