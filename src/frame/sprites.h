// The built-in sprites an Image may name: the icons, drawn as distance shapes by the screen pass
// (the number is the shape's id in its shader), and the two plain shapes "panel" (a rounded card)
// and "round" (a pill). Scenes are checked against this list.
#pragma once

#include <string_view>
#include <utility>

namespace sc {

inline constexpr std::pair<std::string_view, int> kIcons[] = {
    {"lock", 10}, {"tick", 11}, {"star", 12}, {"pause", 13}, {"play", 14}, {"home", 15}, {"restart", 16},
    {"back", 17}, {"punch", 18}, {"kick", 19}, {"jump", 20}, {"spinner", 21}, {"fly", 22}, {"up", 23},
    {"down", 24}, {"magic", 25}, {"sound_on", 26}, {"sound_off", 27}, {"heart", 28}, {"close", 29},
    {"arrow", 30}, {"more", 31}, {"dots", 32}, {"next", 33}, {"badge", 34},
    // One for each of the twelve magic attacks.
    {"magic_fire", 35}, {"magic_frost", 36}, {"magic_storm", 37}, {"magic_void", 38}, {"magic_sun", 39},
    {"magic_nova", 40}, {"magic_quake", 41}, {"magic_bolt", 42}, {"magic_tide", 43}, {"magic_blaze", 44},
    {"magic_flare", 45}, {"magic_gale", 46}};

// The icon's shape id, or -1 when the name is not an icon.
inline int iconId(std::string_view name) {
    for (auto& [n, id] : kIcons)
        if (n == name) return id;
    return -1;
}

inline bool knownSprite(std::string_view name) {
    return name.empty() || name == "panel" || name == "round" || iconId(name) >= 0;
}

}  // namespace sc
