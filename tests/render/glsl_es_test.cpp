// The browser's shaders are the desktop's with an ES first line and precisions.
#include <gtest/gtest.h>

#include "render/glsl_es.h"

namespace sc::render {
namespace {

constexpr const char* kEs =
    "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n"
    "precision highp sampler2DShadow;\n";

TEST(GlslEs, TheVersionLineBecomesTheEsPreambleAndTheRestStays) {
    struct Case {
        const char* name;
        std::string in, out;
    };
    const std::string body = "#define KIND 2\nout vec4 colour;\nvoid main() { colour = vec4(1.0); }\n";
    const Case cases[] = {
        {"first line", "#version 330 core\n" + body, kEs + body},
        {"after blank lines", "\n  \n#version 330 core\n" + body, kEs + body},
        {"windows line ends", "#version 330 core\r\n" + body, kEs + body},
        {"nothing after it", "#version 330 core", kEs},
        // Pieces that are put after a version line elsewhere, and other dialects, are left alone.
        {"no version", body, body},
        {"another version", "#version 410 core\n" + body, "#version 410 core\n" + body},
        {"a longer word", "#version 330 core_x\n" + body, "#version 330 core_x\n" + body},
        {"not first", body + "#version 330 core\n", body + "#version 330 core\n"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(toGlslEs(c.in), c.out) << c.name;
}

}  // namespace
}  // namespace sc::render
