// The settings screen, over the main menu or a paused level: music and effects volume (beside
// the sound switch, which stays the master mute), fullscreen, vertical sync, whether the advert
// stand-ins show, and the key and button of every action. Everything is kept in the
// preferences at once; the window applies it.
//
// The screen is the "Settings" template, cloned by `OpenSettings`; its controls call the methods
// below, and its labels are named after what they show ("Panel/Music/Value", "Panel/Keys/Key3").
#pragma once

#include "frame/frame.h"

namespace sc {

class SettingsMenu : public Behaviour {
public:
    static void describe(Schema<SettingsMenu>& s) {
        s.method("Close", &SettingsMenu::Close);
        s.method("MusicDown", &SettingsMenu::MusicDown);
        s.method("MusicUp", &SettingsMenu::MusicUp);
        s.method("EffectsDown", &SettingsMenu::EffectsDown);
        s.method("EffectsUp", &SettingsMenu::EffectsUp);
        s.method("ToggleFullscreen", &SettingsMenu::ToggleFullscreen);
        s.method("ToggleVsync", &SettingsMenu::ToggleVsync);
        s.method("ToggleAdverts", &SettingsMenu::ToggleAdverts);
        s.method("RebindKey", &SettingsMenu::RebindKey);
        s.method("RebindPad", &SettingsMenu::RebindPad);
        s.method("ResetBindings", &SettingsMenu::ResetBindings);
        s.method("Cycle", &SettingsMenu::Cycle);
        s.method("ShowKeys", &SettingsMenu::ShowKeys);
        s.method("ShowOptions", &SettingsMenu::ShowOptions);
    }

    void everyFrame() override;

    void Close();
    void MusicDown() { stepVolume(settings::kMusicVolume, -0.1f); }
    void MusicUp() { stepVolume(settings::kMusicVolume, 0.1f); }
    void EffectsDown() { stepVolume(settings::kEffectsVolume, -0.1f); }
    void EffectsUp() { stepVolume(settings::kEffectsVolume, 0.1f); }
    void ToggleFullscreen() { toggle(settings::kFullscreen, false); }
    void ToggleVsync() { toggle(settings::kVsync, true); }
    void ToggleAdverts() { toggle(settings::kAdverts, true); }
    // The n-th action (from 0, in the order of controls::actions()) takes the next key or button.
    void RebindKey(int n) { rebind(n, false); }
    void RebindPad(int n) { rebind(n, true); }
    void ResetBindings();
    // The n-th option of the game page (from 0, in the order of options()) takes its next value.
    void Cycle(int n);
    // The right half shows the keys, or the game's options.
    void ShowKeys() { page(false); }
    void ShowOptions() { page(true); }

    // An option of the game page: its stored key, the values it steps through and their names.
    struct Option {
        const char* key;
        const char* label;
        std::vector<float> values;
        std::vector<const char*> names;
        float fallback;
    };
    static const std::vector<Option>& options();

    static float volume(const char* key) { return prefs::getFloatIn(key, 0.0f, 1.0f, 1.0f); }
    static bool flag(const char* key, bool fallback) { return prefs::getInt(key, fallback ? 1 : 0) != 0; }

private:
    void stepVolume(const char* key, float by);
    void toggle(const char* key, bool fallback);
    void rebind(int n, bool pad);
    void page(bool options);
    void label(std::string_view path, const std::string& text);
};

// A menu button that opens the settings screen over whatever is showing.
class OpenSettings : public Behaviour {
public:
    TemplateRef panel;  // the settings screen ("Settings")

    static void describe(Schema<OpenSettings>& s) {
        s.field("panel", &OpenSettings::panel);
        s.method("Open", &OpenSettings::Open);
    }

    void Open();
};

}  // namespace sc
