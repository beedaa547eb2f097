/*
 * Paints the flat layer that lies over the world: vignette, controls, minimap, captions, notices
 * and adverts. Shapes, icons and letters are appended as quads to one array of floats, batch_, in
 * painting order; flush() uploads the array, draws it run by run with one shader program per kind
 * of shape, and empties it. The vignette is the exception, drawn first through the same buffer
 * with its own program. Coordinates are pixels with y upwards, so a larger y is nearer the top of
 * the window. The GL context must be current for construction, drawing and destruction.
 */
#include "render/screen_pass.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "enemies/DiraEnemyScript.h"
#include "frame/components.h"
#include "frame/object.h"
#include "host/engine/engine.h"
#include "frame/sprites.h"
#include "host/ui/bindings.h"
#include "render/palette.h"
#include "host/ui/captions.h"
#include "host/ui/focus.h"
#include "host/ui/ui.h"
#include "render/gl.h"

namespace sc::render {

namespace {

// x, y, local x, local y, r, g, b, a, shape, three shape parameters.
constexpr int kFloatsPerVertex = 12;

// What `local` holds depends on the shape: pixels from the centre for rounded rectangles and
// rings, atlas coordinates for letters, -1 to 1 for icons. The shape parameters are flat, so a
// triangle takes them from a single vertex instead of blending them; a parameter patched in later
// has to be written to all six vertices of its quad.
const char* kScreenVs = R"(#version 330 core
layout(location = 0) in vec2 pos;
layout(location = 1) in vec2 local;
layout(location = 2) in vec4 color;
layout(location = 3) in vec4 shape;
uniform mat4 proj;
out vec2 p;
out vec4 col;
flat out int kind;
flat out vec3 prm;
void main() {
    p = local;
    col = color;
    kind = int(shape.x + 0.5);
    prm = shape.yzw;
    gl_Position = proj * vec4(pos, 0.0, 1.0);
})";

// The icons are distance functions over [-1, 1] squares, y up; their edges are smoothed over
// one screen pixel whatever their size.
// Compiled once for each kind of shape, with KIND defined before it (see program()): a software
// GL runs every branch a pixel could take, so one shader for all shapes would work out every
// icon for every pixel of every button and letter.
const char* kScreenFs = R"(
in vec2 p;
in vec4 col;
flat in vec3 prm;
const int kind = KIND;
uniform sampler2D atlas;
out vec4 outColor;

float sdBox(vec2 q, vec2 b) { vec2 d = abs(q) - b; return length(max(d, 0.0)) + min(max(d.x, d.y), 0.0); }
float sdRound(vec2 q, vec2 b, float r) { return sdBox(q, b - vec2(r)) - r; }
float sdSeg(vec2 q, vec2 a, vec2 b) {
    vec2 pa = q - a, ba = b - a;
    float h = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
    return length(pa - ba * h);
}
float sdTri(vec2 q, vec2 p0, vec2 p1, vec2 p2) {
    vec2 e0 = p1 - p0, e1 = p2 - p1, e2 = p0 - p2;
    vec2 v0 = q - p0, v1 = q - p1, v2 = q - p2;
    vec2 pq0 = v0 - e0 * clamp(dot(v0, e0) / dot(e0, e0), 0.0, 1.0);
    vec2 pq1 = v1 - e1 * clamp(dot(v1, e1) / dot(e1, e1), 0.0, 1.0);
    vec2 pq2 = v2 - e2 * clamp(dot(v2, e2) / dot(e2, e2), 0.0, 1.0);
    float s = sign(e0.x * e2.y - e0.y * e2.x);
    vec2 d = min(min(vec2(dot(pq0, pq0), s * (v0.x * e0.y - v0.y * e0.x)),
                     vec2(dot(pq1, pq1), s * (v1.x * e1.y - v1.y * e1.x))),
                     vec2(dot(pq2, pq2), s * (v2.x * e2.y - v2.y * e2.x)));
    return -sqrt(d.x) * sign(d.y);
}
float sdStar(vec2 q, float r, float n, float m) {
    float an = 3.141593 / n, en = 3.141593 / m;
    vec2 acs = vec2(cos(an), sin(an)), ecs = vec2(cos(en), sin(en));
    float bn = mod(atan(q.x, q.y), 2.0 * an) - an;
    q = length(q) * vec2(cos(bn), abs(sin(bn)));
    q -= r * acs;
    q += ecs * clamp(-dot(q, ecs), 0.0, r * acs.y / ecs.y);
    return length(q) * sign(q.x);
}
float sdHeart(vec2 q) {
    q.x = abs(q.x);
    if (q.y + q.x > 1.0) return length(q - vec2(0.25, 0.75)) - 0.353553;
    return sqrt(min(dot(q - vec2(0.0, 1.0), q - vec2(0.0, 1.0)),
                    dot(q - 0.5 * max(q.x + q.y, 0.0), q - 0.5 * max(q.x + q.y, 0.0)))) * sign(q.x - q.y);
}
float arc(vec2 q, float r, float t) { return abs(length(q) - r) - t; }

float icon(int id, vec2 q) {
    if (id == 10) {  // lock
        float body = sdRound(q - vec2(0.0, -0.32), vec2(0.62, 0.48), 0.12);
        vec2 s = q - vec2(0.0, 0.16);
        float shackle = max(arc(s, 0.36, 0.1), -s.y);
        shackle = min(shackle, sdSeg(q, vec2(-0.36, 0.16), vec2(-0.36, -0.1)) - 0.1);
        shackle = min(shackle, sdSeg(q, vec2(0.36, 0.16), vec2(0.36, -0.1)) - 0.1);
        float hole = min(length(q - vec2(0.0, -0.22)) - 0.12, sdBox(q - vec2(0.0, -0.42), vec2(0.05, 0.16)));
        return max(min(body, shackle), -hole);
    }
    if (id == 11) return min(sdSeg(q, vec2(-0.62, 0.02), vec2(-0.2, -0.45)), sdSeg(q, vec2(-0.2, -0.45), vec2(0.65, 0.5))) - 0.14;
    if (id == 12) return sdStar(q - vec2(0.0, -0.06), 0.95, 5.0, 2.6) - 0.04;
    if (id == 13) return min(sdBox(q - vec2(-0.3, 0.0), vec2(0.14, 0.58)), sdBox(q - vec2(0.3, 0.0), vec2(0.14, 0.58))) - 0.04;
    if (id == 14) return sdTri(q, vec2(-0.42, -0.62), vec2(0.66, 0.0), vec2(-0.42, 0.62)) - 0.06;
    if (id == 15) {  // home
        float roof = sdTri(q, vec2(-0.85, 0.05), vec2(0.85, 0.05), vec2(0.0, 0.82)) - 0.03;
        float walls = sdBox(q - vec2(0.0, -0.38), vec2(0.56, 0.44));
        float door = sdBox(q - vec2(0.0, -0.55), vec2(0.15, 0.28));
        return max(min(roof, walls), -door);
    }
    if (id == 16) {  // restart: a ring with a gap and an arrow head at its end
        float a = atan(q.y, q.x);
        float ringD = max(arc(q, 0.55, 0.12), (a > 0.15 && a < 1.35) ? 1.0 : -1.0);
        float head = sdTri(q, vec2(0.28, 0.22), vec2(0.88, 0.22), vec2(0.58, -0.2));
        return min(ringD, head);
    }
    if (id == 17) return min(sdSeg(q, vec2(-0.3, 0.0), vec2(0.65, 0.0)) - 0.13, sdTri(q, vec2(-0.78, 0.0), vec2(-0.18, -0.55), vec2(-0.18, 0.55)));
    if (id == 18) {  // punch: a fist with speed lines
        float fist = sdRound(q - vec2(0.15, -0.08), vec2(0.55, 0.45), 0.22);
        for (int i = 0; i < 4; ++i) fist = min(fist, length(q - vec2(-0.22 + 0.25 * float(i), 0.36)) - 0.15);
        fist = min(fist, sdRound(q - vec2(-0.2, -0.42), vec2(0.3, 0.14), 0.12));
        float lines = min(sdSeg(q, vec2(-0.95, 0.25), vec2(-0.6, 0.25)), sdSeg(q, vec2(-0.95, -0.05), vec2(-0.6, -0.05)));
        lines = min(lines, sdSeg(q, vec2(-0.95, -0.35), vec2(-0.6, -0.35)));
        return min(fist, lines - 0.06);
    }
    if (id == 19) {  // kick: a boot
        float leg = sdRound(q - vec2(-0.18, 0.28), vec2(0.26, 0.6), 0.08);
        float foot = sdRound(q - vec2(0.12, -0.5), vec2(0.62, 0.24), 0.18);
        return min(leg, foot);
    }
    if (id == 20) {  // jump: an arrow up from the ground
        float head = sdTri(q, vec2(-0.58, 0.18), vec2(0.58, 0.18), vec2(0.0, 0.85));
        float stem = sdBox(q - vec2(0.0, -0.12), vec2(0.17, 0.34));
        float floorBar = sdRound(q - vec2(0.0, -0.76), vec2(0.72, 0.09), 0.08);
        return min(min(head, stem), floorBar);
    }
    if (id == 21) return max(sdStar(q, 0.95, 4.0, 3.2) - 0.03, -(length(q) - 0.17));  // spinner
    if (id == 22) {  // fly: wings
        float l = sdTri(q, vec2(-0.05, -0.15), vec2(-0.95, 0.55), vec2(-0.35, -0.45));
        float r = sdTri(q, vec2(0.05, -0.15), vec2(0.35, -0.45), vec2(0.95, 0.55));
        return min(min(l, r), length(q - vec2(0.0, -0.1)) - 0.2);
    }
    if (id == 23) return sdTri(q, vec2(-0.65, -0.38), vec2(0.65, -0.38), vec2(0.0, 0.62)) - 0.06;
    if (id == 24) return sdTri(q, vec2(-0.65, 0.38), vec2(0.0, -0.62), vec2(0.65, 0.38)) - 0.06;
    if (id == 25) return min(sdStar(q - vec2(-0.12, -0.1), 0.8, 4.0, 2.2), sdStar(q - vec2(0.58, 0.58), 0.32, 4.0, 2.2));
    if (id == 26 || id == 27) {  // sound on / off
        float speaker = min(sdBox(q - vec2(-0.6, 0.0), vec2(0.16, 0.22)), sdTri(q, vec2(-0.5, 0.0), vec2(0.0, -0.6), vec2(0.0, 0.6)));
        float waves;
        if (id == 26) {
            vec2 s = q - vec2(0.0, 0.0);
            float cone = abs(atan(s.y, s.x)) < 0.8 ? -1.0 : 1.0;
            waves = max(min(arc(s, 0.38, 0.07), arc(s, 0.7, 0.07)), cone);
        } else {
            waves = min(sdSeg(q, vec2(0.25, -0.3), vec2(0.8, 0.3)), sdSeg(q, vec2(0.25, 0.3), vec2(0.8, -0.3))) - 0.09;
        }
        return min(speaker, waves);
    }
    if (id == 28) return sdHeart((q + vec2(0.0, 0.72)) / 1.35) * 1.35;
    if (id == 29) return min(sdSeg(q, vec2(-0.55, -0.55), vec2(0.55, 0.55)), sdSeg(q, vec2(-0.55, 0.55), vec2(0.55, -0.55))) - 0.14;
    if (id == 30) return max(sdTri(q, vec2(-0.62, -0.75), vec2(0.62, -0.75), vec2(0.0, 0.9)), -sdTri(q, vec2(-0.7, -0.95), vec2(0.7, -0.95), vec2(0.0, -0.3)));
    if (id == 31) {  // more: four tiles
        float d = 10.0;
        for (int i = 0; i < 4; ++i) d = min(d, sdRound(q - vec2(i % 2 == 0 ? -0.38 : 0.38, i < 2 ? -0.38 : 0.38), vec2(0.28), 0.08));
        return d;
    }
    if (id == 32) return min(min(length(q - vec2(-0.55, 0.0)), length(q)), length(q - vec2(0.55, 0.0))) - 0.17;
    if (id == 33) {  // next: two arrow heads
        return min(sdTri(q, vec2(-0.75, -0.6), vec2(0.05, 0.0), vec2(-0.75, 0.6)), sdTri(q, vec2(-0.05, -0.6), vec2(0.75, 0.0), vec2(-0.05, 0.6))) - 0.04;
    }
    if (id == 34) return length(q) - 0.94;
    // The twelve magic attacks, one sign each.
    if (id == 35) {  // fire: a flame with a hollow at its heart
        float flame = min(length(q - vec2(0.0, -0.3)) - 0.48, sdTri(q, vec2(-0.46, -0.12), vec2(0.44, -0.12), vec2(0.08, 0.92)));
        return max(flame, -(length(q - vec2(0.02, -0.36)) - 0.17));
    }
    if (id == 36) {  // frost: a six-armed snowflake with a twig on each arm
        float d = 10.0;
        for (int i = 0; i < 6; ++i) {
            float a = 1.047198 * float(i);
            vec2 dir = vec2(sin(a), cos(a)), side = vec2(dir.y, -dir.x);
            d = min(d, sdSeg(q, vec2(0.0), dir * 0.86));
            d = min(d, sdSeg(q, dir * 0.5, dir * 0.72 + side * 0.22));
            d = min(d, sdSeg(q, dir * 0.5, dir * 0.72 - side * 0.22));
        }
        return d - 0.075;
    }
    if (id == 37) {  // storm: a cloud with a bolt under it
        float cloud = min(min(length(q - vec2(-0.35, 0.28)) - 0.3, length(q - vec2(0.1, 0.42)) - 0.36),
                          min(length(q - vec2(0.5, 0.24)) - 0.28, sdRound(q - vec2(0.05, 0.14), vec2(0.7, 0.16), 0.14)));
        float bolt = min(sdTri(q, vec2(-0.05, -0.05), vec2(-0.32, -0.52), vec2(0.08, -0.42)),
                         sdTri(q, vec2(-0.02, -0.52), vec2(0.22, -0.38), vec2(-0.18, -0.98)));
        return min(cloud, bolt);
    }
    if (id == 38) {  // void: a ring broken in two, swirling round a hole
        float a = atan(q.y, q.x);
        float ring = max(arc(q, 0.62, 0.1), sin(a * 2.0 + length(q) * 5.0) > 0.55 ? 1.0 : -1.0);
        return min(ring, arc(q, 0.22, 0.08));
    }
    if (id == 39) return min(length(q) - 0.4, max(sdStar(q, 0.95, 8.0, 5.0), -(length(q) - 0.5)));  // sun: disc and rays
    if (id == 40) return min(sdStar(q, 0.98, 4.0, 5.0), arc(q, 0.5, 0.05));  // nova: a burst in a ring
    if (id == 41) {  // quake: the ground split by a crack, a shard thrown up
        float ground = sdRound(q - vec2(0.0, -0.55), vec2(0.9, 0.2), 0.05);
        float crack = min(min(sdSeg(q, vec2(-0.1, -0.35), vec2(0.1, -0.55)), sdSeg(q, vec2(0.1, -0.55), vec2(-0.05, -0.78))),
                          sdSeg(q, vec2(-0.05, -0.78), vec2(0.08, -0.95))) - 0.07;
        float shard = sdTri(q, vec2(-0.45, -0.2), vec2(-0.1, -0.2), vec2(-0.32, 0.45));
        float shard2 = sdTri(q, vec2(0.15, -0.2), vec2(0.55, -0.2), vec2(0.42, 0.75));
        return min(max(ground, -crack), min(shard, shard2));
    }
    if (id == 42) {  // bolt: a lightning bolt
        return min(sdTri(q, vec2(0.3, 0.95), vec2(-0.42, -0.05), vec2(0.12, 0.02)),
                   sdTri(q, vec2(-0.1, 0.1), vec2(0.42, 0.05), vec2(-0.28, -0.95))) - 0.03;
    }
    if (id == 43) {  // tide: two waves, the upper curling over
        float w1 = abs(q.y - 0.22 - 0.16 * sin(q.x * 4.2)) - 0.1;
        float w2 = abs(q.y + 0.32 - 0.16 * sin(q.x * 4.2 + 1.6)) - 0.1;
        float curl = max(arc(q - vec2(0.48, 0.5), 0.22, 0.08), q.y - 0.5 > 0.1 ? 1.0 : -1.0);
        return max(min(min(w1, w2), curl), abs(q.x) - 0.88);
    }
    if (id == 44) {  // blaze: three flames side by side, the middle one tallest
        float d = 10.0;
        for (int i = -1; i <= 1; ++i) {
            vec2 s = (q - vec2(0.5 * float(i), i == 0 ? -0.05 : -0.28)) / (i == 0 ? 0.75 : 0.55);
            float f = min(length(s - vec2(0.0, -0.3)) - 0.45, sdTri(s, vec2(-0.43, -0.12), vec2(0.43, -0.12), vec2(0.05, 0.9)));
            d = min(d, f * (i == 0 ? 0.75 : 0.55));
        }
        return d;
    }
    if (id == 45) {  // flare: a bright star with a streak across it
        float streak = sdSeg(q, vec2(-0.95, 0.0), vec2(0.95, 0.0)) - 0.06 + 0.05 * abs(q.x);
        return min(sdStar(q, 0.62, 6.0, 3.5), streak);
    }
    if (id == 46) {  // gale: three gusts, each ending in a curl
        float d = sdSeg(q, vec2(-0.9, 0.35), vec2(0.35, 0.35));
        d = min(d, sdSeg(q, vec2(-0.7, 0.0), vec2(0.6, 0.0)));
        d = min(d, sdSeg(q, vec2(-0.9, -0.35), vec2(0.2, -0.35)));
        d = min(d, max(arc(q - vec2(0.35, 0.55), 0.2, 0.0), q.x < 0.35 ? 1.0 : -1.0));
        d = min(d, max(arc(q - vec2(0.2, -0.55), 0.2, 0.0), q.x < 0.2 ? 1.0 : -1.0));
        return d - 0.08;
    }
    return 10.0;
}

void main() {
    float a = 1.0;
    if (kind == 1) {  // rounded rectangle: p in pixels from its centre; half size and radius
        float d = sdRound(p, prm.xy, prm.z);
        a = clamp(0.5 - d, 0.0, 1.0);
    } else if (kind == 2) {  // a glyph of the distance-field atlas; prm.x widens the outline
        float d = texture(atlas, p).r;
        float w = max(fwidth(d) * 0.75, 0.004);
        float edge = 0.5 - prm.x;
        a = smoothstep(edge - w, edge + w, d);
    } else if (kind == 3) {  // ring: radius and half thickness in pixels
        float d = abs(length(p) - prm.x) - prm.y;
        a = clamp(0.5 - d, 0.0, 1.0);
    } else if (kind == 4) {  // soft shadow under a rounded rectangle: prm.z radius, blur in pixels
        float d = sdRound(p, prm.xy, prm.z);
        a = 1.0 - smoothstep(-prm.z, prm.z, d);
        a *= 0.9;
    } else if (kind >= 10) {  // icons, turned by prm.x radians
        float c = cos(prm.x), s = sin(prm.x);
        vec2 q = mat2(c, -s, s, c) * p;
        float d = icon(KIND, q);
        float w = length(fwidth(p)) * 0.7;
        a = clamp(0.5 - d / w, 0.0, 1.0);
    }
    if (a <= 0.0) discard;
    outColor = vec4(col.rgb, col.a * a);
})";

// Reads only the first two of the four attributes in the shared vertex layout, so the full-window
// quad can go through the same vertex array and buffer as the other shapes.
const char* kVignetteVs = R"(#version 330 core
layout(location = 0) in vec2 pos;
layout(location = 1) in vec2 local;
uniform mat4 proj;
out vec2 tex;
void main() {
    tex = local;
    gl_Position = proj * vec4(pos, 0.0, 1.0);
})";
// The factor 1.414 brings the distance to about 1 in the corners, where the darkening is full. The
// middle of an edge lies at 0.5 * 1.414 = 0.707, which smoothstep turns into about 0.57 of the
// intensity, and nothing darkens within 0.35 of the centre.
const char* kVignetteFs = R"(#version 330 core
in vec2 tex;
uniform float intensity;
out vec4 outColor;
void main() {
    float r = length(tex - vec2(0.5)) * 1.414;
    outColor = vec4(0.0, 0.0, 0.0, smoothstep(0.35, 1.0, r) * intensity);
})";

// Alpha is left alone, so a darkened lip is exactly as see-through as the face above it.
Color shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
Color withAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }
// Blends alpha along with the colours. `t` is not clamped here, so callers have to keep it within
// [0, 1].
Color mix(Color a, Color b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t}; }

}  // namespace

// Nothing here stops construction: problems are put into `error`, and the Renderer takes an empty
// string afterwards as success. The kinds not compiled here wait until flush() first meets them.
ScreenPass::ScreenPass(const std::string& contentDir, std::string& error) {
    // The plain shapes now, and one icon so that the icons' code is known to compile.
    for (int kind : {0, 1, 2, 3, 4, 10})
        if (!program(kind, error)) break;
    vignette_ = compile(kVignetteVs, kVignetteFs, error);
    vignetteProj_ = glGetUniformLocation(vignette_, "proj");
    vignetteIntensity_ = glGetUniformLocation(vignette_, "intensity");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    // The buffer has to be bound before the attribute pointers are set, because each
    // glVertexAttribPointer call records the buffer bound at that moment in the vertex array.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // With four-byte floats a vertex takes 48 bytes: position at 0, local coordinates at 8, colour
    // at 16, shape and its parameters at 32. These offsets must match the order in which quadUv()
    // writes its twelve floats.
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(2 * sizeof(float)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(4 * sizeof(float)));
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
    for (GLuint i = 0; i < 4; ++i) glEnableVertexAttribArray(i);
    glGenTextures(1, &atlas_);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    // GL's default minifying filter expects mipmaps, and uploadAtlas() supplies only level 0.
    // Without this setting the texture would be incomplete and letters could not be sampled from
    // it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Linear filtering at the atlas border would otherwise blend in texels from the opposite side.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (const std::string file = fontFile(contentDir); !font_.load(file)) error += "cannot read " + file;
}

// The map also holds kinds that failed to compile, kept with id 0, so each id is tested before it
// is deleted.
ScreenPass::~ScreenPass() {
    for (auto& [kind, prog] : programs_)
        if (prog.id) glDeleteProgram(prog.id);
    if (vignette_) glDeleteProgram(vignette_);
    if (atlas_) glDeleteTextures(1, &atlas_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

// Compiles a kind on first use and remembers the outcome either way. A kind that failed stays in
// the map with id 0, so later calls return nullptr at once instead of compiling again every frame,
// and its message is added to `error` only the first time.
const ScreenPass::Program* ScreenPass::program(int kind, std::string& error) {
    if (auto it = programs_.find(kind); it != programs_.end()) return it->second.id ? &it->second : nullptr;
    // GLSL wants the version line first, which is why kScreenFs carries none of its own and KIND
    // is defined after it. For kind 12 the constant makes main() take the icon branch and call
    // icon(12, q); for kind 2 it takes the letter branch.
    const std::string fs = "#version 330 core\n#define KIND " + std::to_string(kind) + "\n" + kScreenFs;
    // Kept apart from `error`, which may already hold text from an earlier step; otherwise that
    // text would be mistaken for a failure of this kind.
    std::string problems;
    Program prog;
    prog.id = compile(kScreenVs, fs.c_str(), problems);
    if (!problems.empty()) {
        if (prog.id) glDeleteProgram(prog.id);
        prog.id = 0;
        error += problems;
    } else {
        prog.proj = glGetUniformLocation(prog.id, "proj");
        prog.atlas = glGetUniformLocation(prog.id, "atlas");
    }
    // The pointer handed back must be to the copy in the map, since `prog` ends with this call.
    Program& kept = programs_[kind] = prog;
    return kept.id ? &kept : nullptr;
}

// ------------------------------------------------------------------------------ the batch

void ScreenPass::quadUv(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, Color c,
                        int shape, float p0, float p1) {
    // p2 rides in the shape's third parameter for rounded shapes; see rounded().
    const float s = static_cast<float>(shape);
    // The corners run lower left, lower right, upper right, upper left. Each carries its own local
    // coordinates, which the GPU interpolates across the quad, so (u0, v0) belongs to (x0, y0) and
    // (u1, v1) to the opposite corner.
    const float corners[4][4] = {{x0, y0, u0, v0}, {x1, y0, u1, v0}, {x1, y1, u1, v1}, {x0, y1, u0, v1}};
    static const int order[6] = {0, 1, 2, 0, 2, 3};  // counter-clockwise
    // A quad always adds six vertices of twelve floats, 72 in all, because it is drawn without an
    // index buffer. The callers that patch a quad after adding it count on this size, as does the
    // vignette, which draws exactly six vertices.
    for (int i : order)
        batch_.insert(batch_.end(), {corners[i][0], corners[i][1], corners[i][2], corners[i][3], c.r, c.g, c.b, c.a, s, p0, p1, 0});
}

// Icon shapes need local coordinates from -1 to 1, the square their distance functions are drawn
// in. Other shapes get zeros, which suits only a kind whose shader branch never reads them, such
// as 0; rounded shapes, rings and letters must go through quadUv() with coordinates of their own.
void ScreenPass::quad(float x0, float y0, float x1, float y1, Color c, int shape, float p0, float p1) {
    if (shape >= IconBase) quadUv(x0, y0, x1, y1, -1, -1, 1, 1, c, shape, p0, p1);
    else quadUv(x0, y0, x1, y1, 0, 0, 0, 0, c, shape, p0, p1);
}

// The shader measures in pixels from the centre, so a 100 by 40 rectangle gets local coordinates
// from -50 to 50 and -20 to 20, with 50 and 20 as its half sizes. An empty or inverted rectangle
// adds nothing, so callers may pass one that has shrunk away.
void ScreenPass::rounded(float x0, float y0, float x1, float y1, float radius, Color c) {
    if (x1 <= x0 || y1 <= y0) return;
    const float hw = (x1 - x0) / 2, hh = (y1 - y0) / 2;
    // A radius over half the shorter side would make the inner box of sdRound() negative. For the
    // 100 by 40 rectangle the limit is 20, which gives fully round ends.
    radius = std::clamp(radius, 0.0f, std::min(hw, hh));
    // An index and not a pointer, because adding the quad may move the batch in memory.
    const std::size_t at = batch_.size();
    quadUv(x0, y0, x1, y1, -hw, -hh, hw, hh, c, Rounded, hw, hh);
    // quadUv() takes only two shape parameters, so the radius is written afterwards into float 11,
    // the last of each vertex.
    for (std::size_t v = at; v < batch_.size(); v += kFloatsPerVertex) batch_[v + 11] = radius;
}

// A square whose corner radius is half its side is a circle. A radius of zero or less adds
// nothing.
void ScreenPass::disc(float cx, float cy, float r, Color c) { rounded(cx - r, cy - r, cx + r, cy + r, r, c); }

// The line reaches half its thickness to each side of `r`, but the quad goes out by the whole
// thickness to leave room for the smoothed edge. With r 40 and thickness 1 the line ends at 40.5,
// its fade at 41, and so does the quad.
void ScreenPass::ring(float cx, float cy, float r, float thickness, Color c) {
    const float e = r + thickness;
    quadUv(cx - e, cy - e, cx + e, cy + e, -e, -e, e, e, c, Ring, r, thickness / 2);
}

// Keeps the icon square by centring it on the rectangle with the shorter side as its size: in a
// 100 by 40 rectangle it is 40 by 40. Returns false, with nothing added, for a name that has no
// id. The turn is in radians and reaches the shader as the first shape parameter.
bool ScreenPass::icon(const std::string& name, float x0, float y0, float x1, float y1, Color c, float turn) {
    const int id = iconId(name);
    if (id < 0) return false;
    const float side = std::min(x1 - x0, y1 - y0), cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    quad(cx - side / 2, cy - side / 2, cx + side / 2, cy + side / 2, c, id, turn);
    return true;
}

// Fits the whole block of lines into the rectangle, first by width and then by height. `px` is the
// largest size wanted: it may shrink but never grows. `align` is 0 for left, 1 for centre and any
// other value for right; vertically the block is always centred.
void ScreenPass::text(const std::string& s, float x0, float y0, float x1, float y1, float px, Color c, int align,
                      bool shadow) {
    if (!font_.loaded() || s.empty() || px <= 0) return;
    std::vector<std::u32string> lines;
    std::u32string all = decodeUtf8(s);
    // Splits at newlines and keeps empty lines, so "A\n\nB" gives three lines and a newline at the
    // end adds an empty last one. There is always at least one line, which keeps lines.size() - 1
    // below from wrapping round.
    for (std::size_t start = 0;;) {
        const std::size_t nl = all.find(U'\n', start);
        lines.push_back(all.substr(start, nl == std::u32string::npos ? nl : nl - start));
        if (nl == std::u32string::npos) break;
        start = nl + 1;
    }
    // Shrink to fit: a label never spills over its rectangle onto its neighbours.
    float widest = 0;
    for (auto& l : lines) widest = std::max(widest, font_.lineWidth(l, px));
    const float room = (x1 - x0) * 0.96f;
    if (widest > room && widest > 0) px *= room / widest;
    const float lineHeight = px * 1.2f;
    const float tall = lineHeight * (lines.size() - 1) + font_.ascent(px) + font_.descent(px);
    // Comes after the fit by width, and can only make the text smaller again, so the lines stay
    // within the width already reached.
    if (tall > (y1 - y0) && tall > 0) px *= (y1 - y0) / tall;
    // The spacing and the block's height are worked out afresh because the step above may have
    // changed `px`.
    const float lh = px * 1.2f;
    const float block = lh * (lines.size() - 1) + font_.ascent(px) + font_.descent(px);
    // The block's top is half its height above the middle of the rectangle, and the first baseline
    // lies one ascent below that. With y upwards, each further line is reached by subtracting
    // `lh`.
    float baseline = (y0 + y1) / 2 + block / 2 - font_.ascent(px);
    std::vector<GlyphQuad> quads;
    for (auto& l : lines) {
        const float w = font_.lineWidth(l, px);
        const float lx = align == 0 ? x0 : align == 1 ? (x0 + x1 - w) / 2 : x1 - w;
        font_.layoutLine(l, lx, baseline, px, quads);
        baseline -= lh;
    }
    // A dark rim keeps light text readable over the bright city.
    if (shadow)
        for (auto& q : quads) quadUv(q.x0, q.y0, q.x1, q.y1, q.u0, q.v0, q.u1, q.v1, {0, 0, 0, c.a * 0.55f}, Glyph, 0.14f, 0);
    // The letters go in after the rims of all the lines, so no rim can darken a letter beside it.
    // A rim is the same letter with its edge moved from 0.5 to 0.36 in the distance field, which
    // makes it wider.
    for (auto& q : quads) quadUv(q.x0, q.y0, q.x1, q.y1, q.u0, q.v0, q.u1, q.v1, c, Glyph, 0, 0);
}

// Called from flush(), after the text has been laid out, so the atlas as the font holds it by then
// is what the letters are drawn from. The texture is sent again only when the font's version
// number differs from the one last sent.
void ScreenPass::uploadAtlas() {
    if (font_.atlasVersion() == atlasVersion_) return;
    atlasVersion_ = font_.atlasVersion();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    // The atlas has one byte per pixel and its rows are packed without gaps, while GL by default
    // expects each row to start on a multiple of four bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::kAtlasSize, Font::kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE, font_.atlas().data());
}

// An empty batch returns before any GL state is touched. Otherwise depth testing and culling are
// left off and blending on, so whatever draws next has to set the state it needs.
void ScreenPass::flush(int width, int height) {
    if (batch_.empty()) return;
    uploadAtlas();
    // The order in the batch alone decides what covers what, so the depth left by the world pass
    // must not hide any of it.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const Mat4 proj = ortho(static_cast<float>(width), static_cast<float>(height));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch_.size() * sizeof(float)), batch_.data(), GL_STREAM_DRAW);
    // In the order laid out, one draw for each run of quads of one kind.
    const std::size_t vertices = batch_.size() / kFloatsPerVertex;
    // The kind is float 8 of a vertex; adding a half before the cut to an integer guards against a
    // value just under the whole number. Quads of kinds 1, 1, 2, 1 make three draws of 12, 6 and 6
    // vertices: grouping both runs of kind 1 would change what lies on top.
    const auto kindAt = [&](std::size_t v) { return static_cast<int>(batch_[v * kFloatsPerVertex + 8] + 0.5f); };
    std::string problems;
    for (std::size_t first = 0; first < vertices;) {
        const int kind = kindAt(first);
        std::size_t end = first + 1;
        while (end < vertices && kindAt(end) == kind) ++end;
        // A kind without a program is passed over, and the runs after it are still drawn.
        if (const Program* prog = program(kind, problems)) {
            glUseProgram(prog->id);
            glUniformMatrix4fv(prog->proj, 1, GL_FALSE, proj.m.data());
            glUniform1i(prog->atlas, 0);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(end - first));
        }
        first = end;
    }
    batch_.clear();
}

// ------------------------------------------------------------------------------ controls

// Bars that a behaviour fills in steps glide on towards the next step, so that they reach their
// end just as the last step that matters comes: a loading bar is full when the level comes in.
float ScreenPass::shownFill(ObjectId id, float fill, float fullAt) {
    // `fullAt` is the fill at which the bar counts as full; zero or less means 1. This also keeps
    // the division below from dividing by zero.
    const float full = fullAt > 0 ? fullAt : 1;
    Fill& f = fills_[id];
    // A changed fill restarts the glide and records how far it rose. A fall records a step of 0,
    // so the bar drops straight to the new value and does not run ahead.
    if (fill != f.value) f = {fill, time_, f.value < fill ? fill - f.value : 0};
    // The bar runs ahead by one more step of the same size over one second. With a rise from 0.3
    // to 0.6 and `fullAt` 0.9 it shows 0.6 / 0.9 = 0.67 at once, 0.75 / 0.9 = 0.83 after half a
    // second and 1 after a whole one, then waits. `time_` is unscaled, so the glide does not
    // depend on the game's time scale.
    const float lead = std::min(1.0f, static_cast<float>(time_ - f.since));
    return std::clamp((fill + f.step * lead) / full, 0.0f, 1.0f);
}

// Adds nothing when the source has no DiraEnemyScript or its starting health is not above zero,
// which also protects the division below.
void ScreenPass::gauge(const GameObject& source, float x0, float y0, float x1, float y1, Color c) {
    auto* giant = source.getComponent<DiraEnemyScript>();
    if (!giant || giant->startingHealth <= 0) return;
    const float f = std::clamp(giant->EnemyHealth / giant->startingHealth, 0.0f, 1.0f);
    const float h = y1 - y0, r = h / 2;
    rounded(x0, y0, x1, y1, r, {0.05f, 0.05f, 0.08f, 0.8f});
    // The margin round the filling is at least 2 pixels. A bar of 200 by 20 has a margin of 3 and
    // so 194 pixels to fill; at half health the filling is 97 wide.
    const float in = std::max(2.0f, h * 0.15f);
    if (f > 0) rounded(x0 + in, y0 + in, x0 + in + (x1 - x0 - 2 * in) * f, y1 - in, r - in, c);
}

// `range` is the ground distance, in world units, from the centre of the map to its rim. It is
// divided by, so it must be above zero; control() passes at least 1.
void ScreenPass::minimap(host::Engine& engine, float x0, float y0, float x1, float y1, float range) {
    host::World& world = engine.world();
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, radius = std::min(x1 - x0, y1 - y0) / 2;
    disc(cx, cy, radius, {0.03f, 0.06f, 0.09f, 0.72f});
    ring(cx, cy, radius - 2, 3, {0.85f, 0.9f, 1, 0.7f});
    ring(cx, cy, radius * 0.5f, 1, {0.85f, 0.9f, 1, 0.18f});
    GameObject* hero = world.findWithTag("Player");
    // Without a hero the map is centred on the world's origin, and the markers are still shown.
    const Vec3 centre = hero ? hero->transform().position() : Vec3{};
    // The lambda is handed itself as `self` because it has no name to call for the recursion. An
    // inactive object ends the walk there, so markers anywhere below it are left out too.
    auto visit = [&](auto& self, GameObject* o) -> void {
        if (!o->activeInHierarchy()) return;
        if (auto* m = o->getComponent<MinimapMarker>(); m && m->enabled() && !m->removed() && o != hero) {
            const Vec3 d = o->transform().position() - centre;
            // Height is ignored: world x runs across the map and world z up it.
            const float dist = std::sqrt(d.x * d.x + d.z * d.z);
            // Markers out of range wait on the rim, pointing the way.
            const float k = dist > range ? range / dist : 1;
            // With a range of 50, a marker 25 away along x lands halfway to the rim. One 200 away
            // gets k = 0.25, and 200 * 0.25 / 50 = 1 puts it on the rim. The 8 pixels taken off
            // the radius keep the small rim dots inside the border ring.
            const float mx = cx + d.x * k / range * (radius - 8), my = cy + d.z * k / range * (radius - 8);
            disc(mx, my, dist > range ? 3.5f : 5.5f, palette(m->color));
        }
        for (auto* c : o->children()) self(self, c);
    };
    for (auto* r : world.roots()) visit(visit, r);
    // Added after the markers, so the hero's arrow lies over any dot close by.
    if (hero) {
        // North up: the arrow turns with the hero's facing on the ground.
        const Vec3 f = hero->transform().forward();
        const float turn = std::atan2(f.x, f.z);
        const float s = std::max(10.0f, radius * 0.22f);
        icon("arrow", cx - s, cy - s, cx + s, cy + s, {1, 1, 1, 1}, turn);
    }
}

// Paints one control in layers, from the back: its image, slider, gauge, minimap, the veil of a
// disabled button, and last the label. One object may carry several of these, and each is tested
// on its own.
void ScreenPass::control(host::Engine& engine, const host::ControlView& v) {
    GameObject& o = *v.object;
    const auto& r = v.rect;
    const float s = v.scale;
    auto* image = o.getComponent<Image>();
    auto* button = o.getComponent<Button>();
    auto* hold = o.getComponent<PointerEvents>();
    const bool pressable = button || (hold && hold->enabled());
    auto* slider = o.getComponent<Slider>();
    auto* gaugeOf = o.getComponent<HealthGauge>();
    // A slider or gauge takes over the image beside it: the picture is not drawn here, but its
    // sprite and colour are used further down for the slider's icon and for the bar.
    if (image && image->enabled() && !(slider && slider->enabled()) && !gaugeOf) {
        const Color c = image->color;
        const std::string& sprite = image->sprite;
        if (sprite == "panel") {
            const float rad = 22 * s;
            // The shadow's quad reaches 6 units beyond the panel at each side and is moved down by
            // 4, hence 10 below and 2 above. Its local coordinates are widened by the same 6, so
            // the shader still measures from the panel's true half size.
            quadUv(r.x0 - 6 * s, r.y0 - 10 * s, r.x1 + 6 * s, r.y1 + 2 * s, -(r.width() / 2 + 6 * s), -(r.height() / 2 + 6 * s),
                   r.width() / 2 + 6 * s, r.height() / 2 + 6 * s, {0, 0, 0, 0.35f * c.a}, 4, r.width() / 2, r.height() / 2);
            // Patches the radius into the six vertices just added, as rounded() does; it must
            // directly follow the quad. The shader uses this number twice, as the corner radius
            // and as the reach of the blur to each side of the edge.
            for (std::size_t k = batch_.size() - 6 * kFloatsPerVertex; k < batch_.size(); k += kFloatsPerVertex) batch_[k + 11] = rad;
            rounded(r.x0, r.y0, r.x1, r.y1, rad, c);
            rounded(r.x0 + 3 * s, r.y1 - 6 * s, r.x1 - 3 * s, r.y1 - 3 * s, 2 * s, withAlpha(Color::white(), 0.08f * c.a));
        } else if (sprite == "round") {
            rounded(r.x0, r.y0, r.x1, r.y1, r.height() / 2, c);
        } else if (!sprite.empty()) {
            icon(sprite, r.x0, r.y0, r.x1, r.y1, palette(c));
        } else if (pressable) {
            // A phone button: a rounded face on a darker lip.
            const float rad = std::min(r.width(), r.height()) * 0.24f;
            const float lip = std::max(2.0f, 5 * s);
            // The whole button is painted dark first, and the face over it starts one lip higher,
            // which leaves the dark strip showing along the bottom.
            rounded(r.x0, r.y0, r.x1, r.y1, rad, shade(c, 0.55f));
            rounded(r.x0, r.y0 + lip, r.x1, r.y1, rad, c);
            rounded(r.x0 + 3 * s, r.y1 - r.height() * 0.42f, r.x1 - 3 * s, r.y1 - 3 * s, rad * 0.8f,
                    withAlpha(Color::white(), 0.10f * c.a));
        } else if (image->fillAmount < 1 || image->fullAt < 1) {
            // Bars fill from the left, with round ends.
            const float w = r.width() * shownFill(o.id(), image->fillAmount, image->fullAt);
            // A filling under half a pixel is left out. While the bar is shorter than it is high,
            // the radius follows half its length, so it grows from a narrow sliver into a bar with
            // round ends.
            if (w > 0.5f) rounded(r.x0, r.y0, r.x0 + w, r.y1, std::min(r.height() / 2, w / 2), c);
        } else {
            rect(r.x0, r.y0, r.x1, r.y1, c);
        }
    }
    if (slider && slider->enabled()) {
        const float span = slider->maxValue - slider->minValue;
        // A slider whose ends are equal counts as empty instead of dividing by zero. A value of 30
        // between 0 and 120 gives 0.25.
        const float f = span != 0 ? clamp((slider->value - slider->minValue) / span, 0, 1) : 0;
        // The slider's icon (a heart for health) then the bar; health goes from green through
        // yellow to red as it empties, other bars keep their image's colour.
        const float h = r.height();
        const bool health = image && image->sprite == "heart";
        float barX0 = r.x0;
        if (image && !image->sprite.empty()) {
            // The bar begins 1.3 heights in, while the icon's rectangle is 1.15 heights wide, so a
            // small gap stays between them. That rectangle is also taller than the bar, and icon()
            // uses its shorter side, 1.15 heights.
            barX0 = r.x0 + h * 1.3f;
            icon(image->sprite, r.x0, r.y0 - h * 0.15f, r.x0 + h * 1.15f, r.y1 + h * 0.15f,
                 health ? Color{0.95f, 0.2f, 0.25f, 1} : image->color);
        }
        rounded(barX0, r.y0, r.x1, r.y1, h / 2, {0.04f, 0.04f, 0.06f, 0.8f});
        const float in = std::max(2.0f, h * 0.14f);
        const Color full = palette({0.3f, 0.85f, 0.35f, 1}), mid{0.95f, 0.8f, 0.2f, 1}, low = palette({0.9f, 0.2f, 0.15f, 1});
        // Each half of the range has a blend of its own: 0.75 is midway between yellow and green,
        // 0.25 midway between red and yellow. At 0.5 both halves give `mid`, so the colour does
        // not jump. A slider without an image takes these colours too.
        const Color c = !health && image ? image->color : f > 0.5f ? mix(mid, full, (f - 0.5f) * 2) : mix(low, mid, f * 2);
        const float w = (r.x1 - barX0 - 2 * in) * f;
        if (w > 0.5f) rounded(barX0 + in, r.y0 + in, barX0 + in + w, r.y1 - in, (h - 2 * in) / 2, c);
    }
    if (auto* g = gaugeOf; g && g->enabled()) {
        // The source is looked up by its path each time the control is drawn, so the gauge
        // disappears while that object is absent or inactive.
        if (GameObject* src = engine.world().findByPath(g->source); src && src->activeInHierarchy())
            gauge(*src, r.x0, r.y0, r.x1, r.y1, image ? image->color : Color{0.85f, 0.25f, 0.2f, 1});
    }
    if (auto* m = o.getComponent<Minimap>(); m && m->enabled()) minimap(engine, r.x0, r.y0, r.x1, r.y1, std::max(1.0f, m->range));
    if (button && (!button->live() || !button->interactable)) {
        // The same share of the shorter side as the button's face uses, so the veil's corners
        // match. It is added before the label, which therefore stays undimmed.
        const float rad = std::min(r.width(), r.height()) * 0.24f;
        rounded(r.x0, r.y0, r.x1, r.y1, rad, {0.1f, 0.1f, 0.12f, 0.55f});
    }
    if (auto* t = o.getComponent<TextLabel>(); t && t->enabled()) {
        const int align = t->align == TextAlign::Left ? 0 : t->align == TextAlign::Center ? 1 : 2;
        // A label beside an icon on the same button keeps to the part the icon leaves free.
        text(t->text, r.x0, r.y0, r.x1, r.y1, t->fontSize * s * textScale_, t->color, align);
    }
}

Color ScreenPass::palette(Color c) const { return safeColours_ ? safeColour(c) : c; }

// Shows on a control the key or pad button bound to it. Nothing is drawn for a control without an
// action, for pause, without current bindings or for an action that has no binding on the device
// in use.
void ScreenPass::prompt(host::Engine& engine, const host::ControlView& v) {
    std::string path;
    // Walks from the control up to its root and puts each name in front, so an object Jump under
    // HUD gives /HUD/Jump, the form actionOfControl() is asked with.
    for (const GameObject* g = v.object; g; g = g->parent()) path = "/" + g->name() + path;
    const host::Action* action = host::actionOfControl(path);
    auto* bindings = host::Bindings::current();
    if (!action || action->id == "pause" || !bindings) return;
    // Follows the device used last, so the hints change as soon as the player moves from one to
    // the other.
    const bool pad = engine.input().lastDevice() == host::InputDevice::Pad;
    const std::string input = bindings->binding(action->id, pad ? host::Device::Pad : host::Device::Keyboard);
    if (input.empty()) return;
    const std::string shown = host::promptOf(input);
    // A key cap for the keyboard and the mouse, a dark button face for a controller, in the
    // control's top-left corner.
    const auto& r = v.rect;
    const float h = r.height() * 0.36f, inset = r.height() * 0.05f;
    // The cap widens with its text: a length of 1 gives 1.22 heights, a length of 3 gives 2.46. It
    // is never narrower than its height unless the control itself, less the insets, leaves less
    // room; text() then shrinks the words to fit.
    const float w = std::min(r.width() - 2 * inset, std::max(h, h * (0.62f * static_cast<float>(shown.size()) + 0.6f)));
    const float x0 = r.x0 + inset, y1 = r.y1 - inset;
    if (pad) {
        rounded(x0, y1 - h, x0 + w, y1, h / 2, {0.08f, 0.08f, 0.1f, 0.92f});
        text(shown, x0, y1 - h, x0 + w, y1, h * 0.72f, Color::white(), 1, false);
    } else {
        // The grey shape reaches 8 hundredths of the height below the light one painted over it,
        // which leaves the key's lower edge in view.
        rounded(x0, y1 - h - h * 0.08f, x0 + w, y1, h * 0.22f, {0.55f, 0.56f, 0.6f, 1});
        rounded(x0, y1 - h, x0 + w, y1, h * 0.22f, {0.96f, 0.96f, 0.98f, 1});
        text(shown, x0, y1 - h, x0 + w, y1, h * 0.72f, {0.1f, 0.1f, 0.14f, 1}, 1, false);
    }
}

// Builds the whole screen in painting order, later parts over earlier ones, and sends it with one
// flush() at the end. The batch must be empty on entry, since the vignette draws its first six
// vertices.
void ScreenPass::draw(host::Engine& engine, int width, int height, bool interstitial) {
    host::World& world = engine.world();
    // Time, text size and colour setting are stored before any control is painted, because
    // shownFill(), control() and palette() read them from the members. The settings are read again
    // each frame, so a change shows in the next one.
    time_ = world.unscaledTime();
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    textScale_ = std::clamp(prefs::getFloat(settings::kTextSize, 1), 1.0f, 1.5f);
    safeColours_ = prefs::getFloat(settings::kSafeColours, 0) != 0;

    // The vignette of the rendering camera's post-processing profile (or any live profile).
    float vignette = 0;
    // Visits parents before their children and keeps overwriting the value, so when several
    // profiles are live, the last one met sets the vignette.
    auto visit = [&](auto& self, GameObject* o) -> void {
        if (!o->activeInHierarchy()) return;
        if (auto* p = o->getComponent<PostProcessProfile>(); p && p->enabled() && p->vignette) vignette = p->vignetteIntensity;
        for (auto* c : o->children()) self(self, c);
    };
    for (auto* r : world.roots()) visit(visit, r);
    if (vignette > 0) {
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(vignette_);
        const Mat4 proj = ortho(w, h);
        glUniformMatrix4fv(vignetteProj_, 1, GL_FALSE, proj.m.data());
        // The profile's value is strengthened and held at 1: 0.5 becomes 0.8, and anything from
        // 0.625 up gives fully black corners.
        glUniform1f(vignetteIntensity_, std::min(1.0f, vignette * 1.6f));
        // Borrows the batch for one quad, with local coordinates from 0 to 1 across the window as
        // the vignette's shader expects. The batch is cleared right after the draw, or flush()
        // would paint this white quad over the world.
        quadUv(0, 0, w, h, 0, 0, 1, 1, Color::white(), Solid, 0, 0);
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch_.size() * sizeof(float)), batch_.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        batch_.clear();
    }

    if (auto* ui = host::ScreenControls::current()) {
        const auto* focus = host::Focus::current();
        // An id of 0 stands for no ring, either because nothing has the focus or because the ring
        // is hidden at the moment.
        const ObjectId focused = focus && focus->ringShown() ? focus->focused() : 0;
        const bool compact = ui->compactHud();
        for (auto& v : ui->layout(world)) {
            control(engine, v);
            if (compact) prompt(engine, v);
            if (focused && v.object->id() == focused) ringAt_ = v.rect;
        }
        // The focus ring, over the control and whatever it holds: the control with the focus is
        // the front-most where it stands.
        if (focused) {
            // The ring is at least 3 pixels thick. On a window whose shorter side is 1080 it is
            // 5.4, with its outer edge 8.1 pixels outside the control; as the bars are laid
            // inwards from there, a gap of half a thickness stays free.
            const float t = std::max(3.0f, std::min(w, h) * 0.005f), pad = t * 1.5f;
            const host::ScreenRect r{ringAt_.x0 - pad, ringAt_.y0 - pad, ringAt_.x1 + pad, ringAt_.y1 + pad};
            const Color c{1.0f, 0.84f, 0.2f, 1};
            rect(r.x0, r.y0, r.x1, r.y0 + t, c);
            rect(r.x0, r.y1 - t, r.x1, r.y1, c);
            rect(r.x0, r.y0, r.x0 + t, r.y1, c);
            rect(r.x1 - t, r.y0, r.x1, r.y1, c);
        }
    }

    // The advertising service's banner and interstitials.
    if (engine.ads().bannerShown()) {
        const host::ScreenRect b = host::bannerRect(w, h);
        rect(b.x0, b.y0, b.x1, b.y1, {0.93f, 0.93f, 0.95f, 1});
        rect(b.x0, b.y1 - 2, b.x1, b.y1, {0.6f, 0.6f, 0.65f, 1});
        const float bh = b.height();
        rounded(b.x0 + bh * 0.2f, b.y0 + bh * 0.2f, b.x0 + bh * 0.8f, b.y1 - bh * 0.2f, bh * 0.12f, {0.25f, 0.55f, 0.95f, 1});
        // The text keeps one banner height clear at both ends, which puts it right of the blue
        // square that ends at 0.8 of that height.
        text("Ad · Your game could be here", b.x0 + bh, b.y0, b.x1 - bh, b.y1, bh * 0.42f, {0.2f, 0.2f, 0.25f, 1}, 1, false);
    }
    // Captions of what is heard, near the bottom, clear of the banner and the HUD's row.
    if (const auto* captions = host::Captions::current()) {
        const auto lines = captions->shown(world.unscaledTime());
        const float lh = std::max(22.0f, h * 0.04f) * textScale_;
        float y = h * 0.2f;
        // Goes through the lines backwards while y climbs, so the last line stands lowest and
        // earlier ones are stacked above it.
        for (auto it = lines.rbegin(); it != lines.rend(); ++it, y += lh * 1.15f) {
            // The box is sized by a guess from the line's length, not by measuring it: with a
            // length of 20 and a line height of 40, half the width is 0.32 * 40 * 20 + 40 = 296.
            // It stops at 0.45 of the window's width, and text() shrinks a longer line to fit.
            const float half = std::min(w * 0.45f, lh * 0.32f * static_cast<float>(it->size()) + lh);
            rounded(w / 2 - half, y, w / 2 + half, y + lh, lh * 0.25f, {0, 0, 0, 0.7f});
            text(*it, w / 2 - half, y, w / 2 + half, y + lh, lh * 0.7f, Color::white(), 1, false);
        }
    }
    // What the game itself has to tell the player (a save that failed), along the top.
    if (const auto* n = engine.notice(world.unscaledTime())) {
        const float nh = std::max(36.0f, h * 0.06f);
        rect(0, h - nh, w, h, {0.45f, 0.08f, 0.06f, 0.92f});
        text(n->text, 0, h - nh, w, h, nh * 0.45f, Color::white(), 1);
    }
    // Added last, so the nearly opaque sheet covers the controls, the captions and any notice.
    if (interstitial) {
        rect(0, 0, w, h, {0.05f, 0.05f, 0.08f, 0.96f});
        const float side = std::min(w, h);
        text("Advertisement", 0, h * 0.5f, w, h * 0.7f, side * 0.08f, Color::white(), 1);
        text("tap to close", 0, h * 0.35f, w, h * 0.48f, side * 0.045f, {0.8f, 0.8f, 0.85f, 1}, 1);
        icon("close", w - side * 0.1f, h - side * 0.1f, w - side * 0.03f, h - side * 0.03f, Color::white());
    }
    flush(width, height);
}

// Sends its own batch, so it has to be called after draw() in a frame to appear over the controls.
void ScreenPass::drawStick(Vec3 centre, float radius, Vec3 knob, int width, int height) {
    disc(centre.x, centre.y, radius, {0.05f, 0.05f, 0.08f, 0.28f});
    ring(centre.x, centre.y, radius - 2, 3, {1, 1, 1, 0.45f});
    // The knob's disc has 0.4 of the stick's radius and moves by at most 0.6 of it along an axis,
    // so at full tilt it just touches the rim. The dark disc under it sits a little lower, as its
    // shadow.
    const float kx = centre.x + knob.x * radius * 0.6f, ky = centre.y + knob.y * radius * 0.6f;
    disc(kx, ky - radius * 0.04f, radius * 0.42f, {0, 0, 0, 0.25f});
    disc(kx, ky, radius * 0.4f, {0.92f, 0.94f, 1, 0.8f});
    flush(width, height);
}

}  // namespace sc::render
