// The renderer's shader sources.
#pragma once

namespace sc::render {

// Normals go through the model matrix itself, not its inverse transpose, so they keep their
// direction only under rotation and uniform scale; the fragment stage restores their length.
inline const char* kSolidVs = R"(#version 330 core
layout(location = 0) in vec3 pos;
layout(location = 1) in vec3 normal;
uniform mat4 viewProj;
uniform mat4 model;
out vec3 n;
out vec3 wp;
void main() {
    n = mat3(model) * normal;
    wp = (model * vec4(pos, 1.0)).xyz;
    gl_Position = viewProj * vec4(wp, 1.0);
})";
// `lightDir` is the way the light travels, hence the minus, and must be of unit length. `points`
// must not exceed 4, the size of the arrays. Falloff is squared: at half of `pointRange` a light
// gives 0.25 of its colour.
inline const char* kSolidFs = R"(#version 330 core
in vec3 n;
in vec3 wp;
uniform vec4 color;
uniform vec3 lightDir;
uniform vec3 lightColor;
uniform int points;
uniform vec3 pointPos[4];
uniform vec3 pointColor[4];
uniform float pointRange[4];
out vec4 outColor;
void main() {
    vec3 nn = normalize(n);
    vec3 light = vec3(0.4) + 0.6 * max(dot(nn, -lightDir), 0.0) * lightColor;
    for (int i = 0; i < points; ++i) {
        vec3 to = pointPos[i] - wp;
        float fall = clamp(1.0 - length(to) / pointRange[i], 0.0, 1.0);
        light += pointColor[i] * fall * fall * max(dot(nn, normalize(to)), 0.0);
    }
    outColor = vec4(color.rgb * light, color.a);
})";
inline const char* kFlatVs = R"(#version 330 core
layout(location = 0) in vec3 pos;
layout(location = 1) in vec3 uv;
uniform mat4 proj;
out vec2 tex;
void main() {
    tex = uv.xy;
    gl_Position = proj * vec4(pos, 1.0);
})";
// The atlas's red channel only scales alpha, so the colour comes wholly from the uniform.
inline const char* kFlatFs = R"(#version 330 core
in vec2 tex;
uniform vec4 color;
uniform int textured;
uniform sampler2D atlas;
out vec4 outColor;
void main() {
    float a = textured == 1 ? texture(atlas, tex).r : 1.0;
    outColor = vec4(color.rgb, color.a * a);
})";
// With `tex` running 0 to 1, 1.414 brings r to about 1 at the corners; mid-edge r is 0.707, giving
// about 0.57 of `intensity`.
inline const char* kVignetteFs = R"(#version 330 core
in vec2 tex;
uniform float intensity;
out vec4 outColor;
void main() {
    float r = length(tex - vec2(0.5)) * 1.414;
    outColor = vec4(0.0, 0.0, 0.0, smoothstep(0.35, 1.0, r) * intensity);
})";

}  // namespace sc::render
