#include "render/glsl_es.h"

namespace sc::render {

namespace {
constexpr std::string_view kDesktopVersion = "#version 330 core";
// Full precision throughout: the shadow lookups and the haze's distances need it, and every
// WebGL2 device has it in both stages.
constexpr std::string_view kEsPreamble =
    "#version 300 es\n"
    "precision highp float;\n"
    "precision highp int;\n"
    "precision highp sampler2D;\n"
    "precision highp sampler2DShadow;\n";
}  // namespace

std::string toGlslEs(std::string_view source) {
    const std::size_t start = source.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos || source.substr(start, kDesktopVersion.size()) != kDesktopVersion)
        return std::string(source);
    std::size_t rest = start + kDesktopVersion.size();
    // Only the version itself: "#version 330 core_profile" is no such line.
    if (rest < source.size() && source[rest] != '\n' && source[rest] != '\r' && source[rest] != ' ' && source[rest] != '\t')
        return std::string(source);
    const std::size_t eol = source.find('\n', rest);
    rest = eol == std::string_view::npos ? source.size() : eol + 1;
    std::string out(kEsPreamble);
    out += source.substr(rest);
    return out;
}

}  // namespace sc::render
