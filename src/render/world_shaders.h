// Shader sources of the world pass.
#pragma once

namespace sc::render {

// Every program of the world pass is made for one case at a time, with these defined before
// its source (world_pass.cpp): a software GL works out every branch a pixel could take, and runs
// a loop's body once even when it turns zero times, so what a draw does not need is left out.
//   SKINNED       figures: a vertex is moved by the matrix of its part, then by the model matrix
//   SURFACE       which Surface's shading (geometry.h)
//   POINT_LIGHTS  the scene's point lights reach what is drawn
//   SHADOWS       the sun's shadow map is sampled
inline const char* kLitVs = R"(
layout(location = 0) in vec3 pos;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec4 color;
layout(location = 4) in float part;
uniform mat4 viewProj;
uniform mat4 model;
#if SKINNED
uniform mat4 parts[32];
#endif
uniform mat4 lightViewProj;
out vec3 vN;
out vec3 vW;
out vec4 vC;
out vec4 vL;
void main() {
#if SKINNED
    mat4 m = model * parts[int(part + 0.5)];
#else
    mat4 m = model;
#endif
    vec4 w = m * vec4(pos, 1.0);
    vN = mat3(m) * normal;
    vW = w.xyz;
    vC = color;
    // Where the sun's map sees it, in the map's [0, 1] square: its projection is orthographic,
    // so this is linear and exact when interpolated.
    vL = vec4((lightViewProj * w).xyz * 0.5 + 0.5, 1.0);
    gl_Position = viewProj * w;
})";

inline const char* kLitFs = R"(
in vec3 vN;
in vec3 vW;
in vec4 vC;
in vec4 vL;
const int vS = SURFACE;
uniform vec4 tint;
uniform vec4 partTint;
uniform vec3 emissive;
uniform vec3 sunDir;
uniform vec3 sunColor;
uniform vec3 skyColor;
uniform vec3 groundColor;
uniform vec3 fogColor;
uniform float fogDensity;
uniform vec3 camPos;
uniform int points;
uniform vec3 pointPos[8];
uniform vec3 pointColor[8];
uniform float pointRange[8];
uniform sampler2DShadow shadowMap;
out vec4 outColor;

float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }

float sunShadow(vec3 n) {
#if SHADOWS
    vec3 p = vL.xyz;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = 0.0015 + 0.003 * (1.0 - abs(dot(n, -sunDir)));
    // The map filters its comparison (GL_LINEAR on a depth texture): one tap weighs the four
    // texels round the point, a soft edge for the price of one lookup.
    return texture(shadowMap, vec3(p.xy, p.z - bias));
#else
    return 1.0;
#endif
}

void main() {
    vec3 n = normalize(vN);
    vec3 base = (vC.a < 0.5 ? partTint.rgb : vC.rgb) * tint.rgb;
    float shine = 0.08;
    vec3 glow = vec3(0.0);
    if (vS == 1 && abs(n.y) < 0.5) {
        // Facades: a grid of windows, shop windows on the ground floor, a few lit rooms.
        vec3 t = normalize(vec3(n.z, 0.0, -n.x));
        float u = dot(vW, t);
        float v = vW.y;
        if (v < 3.7) {
            float fx = fract(u / 4.0);
            bool shop = fx > 0.08 && fx < 0.92 && v > 0.55 && v < 3.0;
            bool door = fx > 0.42 && fx < 0.58 && v < 2.6;
            if (shop) { base = mix(vec3(0.1, 0.13, 0.17), skyColor, 0.25); shine = 0.7; }
            if (door) { base = vec3(0.22, 0.15, 0.1); shine = 0.1; }
        } else {
            vec2 cell = vec2(floor(u / 2.6), floor((v - 3.7) / 3.1));
            vec2 f = vec2(fract(u / 2.6), fract((v - 3.7) / 3.1));
            if (f.x > 0.2 && f.x < 0.8 && f.y > 0.28 && f.y < 0.86) {
                float h = hash(cell + floor(vW.xz * 0.01) * 17.0);
                base = mix(vec3(0.1, 0.14, 0.2), skyColor * 0.9, 0.2 + 0.35 * h);
                if (h > 0.9) glow = vec3(0.55, 0.45, 0.25);
                shine = 0.8;
            } else if (f.y > 0.2 && f.y < 0.28 && f.x > 0.16 && f.x < 0.84) {
                base *= 0.72;  // the sill's shadow
            }
        }
    } else if (vS == 2) {
        // Asphalt, patchy and worn.
        float h = hash(floor(vW.xz * 3.0));
        float g = hash(floor(vW.xz * 0.25));
        base *= 0.95 + 0.05 * h + 0.06 * g;
    } else if (vS == 4) {
        base *= 0.85 + 0.3 * hash(floor(vW.xz * 0.8));
    } else if (vS == 5) {
        base *= 0.9 + 0.1 * hash(floor(vW.xz * 2.0));
    }
    // The haze thickens with the square of the distance, which needs no square root.
    vec3 toEye = camPos - vW;
    float far2 = dot(toEye, toEye);
    float fog = 1.0 - exp(-far2 * fogDensity * fogDensity);
    if (vS == 3) {
        outColor = vec4(mix(base * 1.4, fogColor, fog * 0.7), tint.a);
        return;
    }
    float ndl = max(dot(n, -sunDir), 0.0);
    float sh = sunShadow(n);
    vec3 amb = mix(groundColor, skyColor, n.y * 0.5 + 0.5) * 0.62;
    vec3 col = base * (amb + sunColor * ndl * sh * 0.85);
#if POINT_LIGHTS
    for (int i = 0; i < points; ++i) {
        vec3 to = pointPos[i] - vW;
        float fall = clamp(1.0 - length(to) / pointRange[i], 0.0, 1.0);
        col += base * pointColor[i] * fall * fall * (0.35 + 0.65 * max(dot(n, normalize(to)), 0.0));
    }
#endif
    vec3 view = toEye * inversesqrt(max(far2, 1e-8));
    vec3 h = normalize(-sunDir + view);
    col += sunColor * pow(max(dot(n, h), 0.0), 48.0) * shine * sh;
    col += glow + emissive;
    col = mix(col, fogColor, clamp(fog, 0.0, 1.0));
    outColor = vec4(col, tint.a * (vC.a < 0.5 ? 1.0 : vC.a));
})";

inline const char* kDepthFs = R"(
void main() {})";

// The sky behind everything: a gradient from the haze at the horizon to deep blue overhead,
// the sun with its glare, and a few soft clouds.
inline const char* kSkyVs = R"(#version 330 core
layout(location = 0) in vec3 pos;
out vec2 ndc;
void main() {
    ndc = pos.xy;
    gl_Position = vec4(pos.xy, 1.0, 1.0);
})";

inline const char* kSkyFs = R"(#version 330 core
in vec2 ndc;
uniform mat4 invViewProj;
uniform vec3 camPos;
uniform vec3 sunDir;
uniform vec3 sunColor;
uniform vec3 fogColor;
uniform vec3 zenith;
uniform vec3 cloudColor;
out vec4 outColor;
float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1, 0)), f.x), mix(hash(i + vec2(0, 1)), hash(i + vec2(1, 1)), f.x), f.y);
}
void main() {
    vec4 far = invViewProj * vec4(ndc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - camPos);
    float h = dir.y;
    vec3 col = h > 0.0 ? mix(fogColor, zenith, pow(clamp(h, 0.0, 1.0), 0.55)) : fogColor * (1.0 - clamp(-h * 2.0, 0.0, 0.25));
    if (h > 0.02) {
        vec2 uv = dir.xz / (h + 0.08) * 1.6;
        float c = noise(uv) * 0.6 + noise(uv * 2.3 + 7.0) * 0.3 + noise(uv * 5.1) * 0.1;
        c = smoothstep(0.52, 0.85, c) * smoothstep(0.02, 0.25, h);
        col = mix(col, cloudColor, c * 0.8);
    }
    float s = max(dot(dir, -sunDir), 0.0);
    col += sunColor * (pow(s, 900.0) * 3.0 + pow(s, 60.0) * 0.25 + pow(s, 6.0) * 0.08);
    outColor = vec4(col, 1.0);
})";

// Sprites: camera-facing quads for sparks, flames, smoke and magic, soft at their edges.
inline const char* kSpriteVs = R"(#version 330 core
layout(location = 0) in vec3 pos;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec4 color;
uniform mat4 viewProj;
out vec3 uv;
out vec4 c;
void main() {
    uv = normal;
    c = color;
    gl_Position = viewProj * vec4(pos, 1.0);
})";

inline const char* kSpriteFs = R"(#version 330 core
in vec3 uv;
in vec4 c;
out vec4 outColor;
// Premultiplied: a glowing sprite (uv.z = 1) adds its light, a smoky one (uv.z = 0) covers.
void main() {
    float r = length(uv.xy * 2.0 - 1.0);
    float a = c.a * smoothstep(1.0, 0.15, r);
    outColor = vec4(c.rgb * a, a * (1.0 - uv.z));
})";

// A colour laid over the whole picture (the damage flash).
inline const char* kOverlayFs = R"(#version 330 core
in vec2 ndc;
uniform vec4 color;
out vec4 outColor;
void main() {
    float edge = smoothstep(0.2, 1.3, length(ndc));
    outColor = vec4(color.rgb, color.a * (0.55 + 0.45 * edge));
})";

}  // namespace sc::render
