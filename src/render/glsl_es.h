// The renderer's shaders are written once, in GLSL 3.30 core; the browser's WebGL2 takes GLSL ES
// 3.00. The two differ in the first line and in the precision ES asks for, which is all this
// changes: the rest of every shader is the same text on both.
#pragma once

#include <string>
#include <string_view>

namespace sc::render {

// `source` with its "#version 330 core" line (which must come first, after blank lines) made
// "#version 300 es" and the default precisions set; text without that line is returned as it is.
std::string toGlslEs(std::string_view source);

}  // namespace sc::render
