// Small readers shared by the scene room's checker and kinds: files, plain names, vectors and
// colours in JSON. Internal to the scene room.
#pragma once

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "frame/math.h"
#include "host/core/json_read.h"

namespace sc::host::scenefile {

using nlohmann::json;


// A content file: a regular file of bounded length, never a FIFO or a device that could stall
// the loading thread.
inline std::string readFile(const std::string& path, bool& ok) {
    std::string text, why;
    ok = readRegularFile(path, text, why, kMaxContentFileBytes);
    return text;
}

inline bool validName(std::string_view n) {
    if (n.empty() || n.size() > 128) return false;
    for (char c : n)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    return true;
}

// Numbers a float or an int can hold: 1e400 or 1e39 are not a position, 2^40 is not a count.
inline bool isFloat(const json& j) { return fitsFloat(j); }
inline bool isInt(const json& j) { return fitsInt(j); }

inline bool isVec3(const json& j) {
    return j.is_array() && j.size() == 3 && isFloat(j[0]) && isFloat(j[1]) && isFloat(j[2]);
}
inline Vec3 toVec3(const json& j) { return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()}; }
inline bool isColor(const json& j) {
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return false;
    for (auto& v : j)
        if (!isFloat(v)) return false;
    return true;
}
inline Color toColor(const json& j) {
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f};
}


}  // namespace sc::host::scenefile
