#include "engine/EngineShaders.h"

namespace {

// Texture x vertex colour: sprites and text.
constexpr const char* TexturedVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
uniform mat4 u_mvp;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_mvp * vec4(a_position, 1.0);
}
)";

constexpr const char* TexturedFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D _MainTex;
in vec2 v_uv;
in vec4 v_color;
out vec4 fragColor;
void main() {
    fragColor = texture(_MainTex, v_uv) * v_color;
}
)";

// Vertex colour only (the texture is not read).
constexpr const char* SolidFragment = R"(#version 300 es
precision mediump float;
in vec2 v_uv;
in vec4 v_color;
out vec4 fragColor;
void main() {
    fragColor = v_color;
}
)";

// Texture x vertex colour x material colour.
constexpr const char* ColoredFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D _MainTex;
uniform vec4 _Color;
in vec2 v_uv;
in vec4 v_color;
out vec4 fragColor;
void main() {
    fragColor = texture(_MainTex, v_uv) * v_color * _Color;
}
)";

// Instanced atlas quads: the mesh's positions and UVs, coloured by the material alone.
constexpr const char* InstancedSpriteFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D _MainTex;
uniform vec4 _Color;
in vec2 v_uv;
in vec4 v_color;
out vec4 fragColor;
void main() {
    fragColor = texture(_MainTex, v_uv) * _Color;
}
)";

// Vector geometry with an anti-aliasing fringe: every vertex moves along its fringe normal by _fringeScale (stage
// units per device pixel), so that the band where the alpha falls to 0 is as wide on screen whatever the zoom.
// Inner vertices have a zero normal and stay put.
constexpr const char* AlphaFringeVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 3) in vec4 a_color;
uniform mat4 u_mvp;
uniform float _fringeScale;
out vec4 v_color;
void main() {
    v_color = a_color;
    vec3 p = a_position + vec3(a_normal.xy * _fringeScale, 0.0);
    gl_Position = u_mvp * vec4(p, 1.0);
}
)";

// The vertex colour carries the colour and, in its alpha, the vertex alpha times the node's alpha.
constexpr const char* AlphaFringeFragment = R"(#version 300 es
precision mediump float;
in vec4 v_color;
out vec4 fragColor;
void main() {
    fragColor = v_color;
}
)";

// Instanced vector geometry: the shared mesh's colour stream carries the vertex alphas (white otherwise), the
// material colour the sprite's colour. The secondary form draws the vertices whose UV x is 1 (the inside of a
// two-colour station) in _SecondaryColor instead.
constexpr const char* AlphaFringeInstancedVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
uniform mat4 u_mvp;
uniform float _fringeScale;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    vec3 p = a_position + vec3(a_normal.xy * _fringeScale, 0.0);
    gl_Position = u_mvp * vec4(p, 1.0);
}
)";

constexpr const char* AlphaFringeInstancedFragment = R"(#version 300 es
precision mediump float;
uniform vec4 _Color;
in vec2 v_uv;
in vec4 v_color;
out vec4 fragColor;
void main() {
    fragColor = v_color * _Color;
}
)";

constexpr const char* AlphaFringeInstancedSecondaryFragment = R"(#version 300 es
precision mediump float;
uniform vec4 _Color;
uniform vec4 _SecondaryColor;
in vec2 v_uv;
in vec4 v_color;
out vec4 fragColor;
void main() {
    fragColor = v_color * (v_uv.x > 0.5 ? _SecondaryColor : _Color);
}
)";

// "Mask", "AlphaMask" and "Canvas" draw as their unmasked counterparts: the masking scheme is not built.
const EngineShaderSource Shaders[] = {
    {"Corvane/Basic", BlendMode::Alpha, TexturedVertex, TexturedFragment},
    {"Corvane/Additive", BlendMode::Additive, TexturedVertex, TexturedFragment},
    {"Corvane/AdditiveColor", BlendMode::Additive, TexturedVertex, SolidFragment},
    {"Corvane/Multiplicative", BlendMode::Multiplicative, TexturedVertex, TexturedFragment},
    {"Corvane/Solid", BlendMode::Alpha, TexturedVertex, SolidFragment},
    {"Corvane/SolidColored", BlendMode::Alpha, TexturedVertex, ColoredFragment},
    {"Corvane/Mask", BlendMode::Alpha, TexturedVertex, TexturedFragment},
    {"Corvane/AlphaMask", BlendMode::Alpha, TexturedVertex, TexturedFragment},
    {"Corvane/Canvas", BlendMode::Alpha, TexturedVertex, TexturedFragment},
    {"Corvane/InstancedSprite", BlendMode::Alpha, TexturedVertex, InstancedSpriteFragment},
    {"Corvane/AlphaFringe", BlendMode::Alpha, AlphaFringeVertex, AlphaFringeFragment},
    {"Corvane/AlphaFringeMasked", BlendMode::Alpha, AlphaFringeVertex, AlphaFringeFragment},
    {"AlphaFringeInstanced", BlendMode::Alpha, AlphaFringeInstancedVertex, AlphaFringeInstancedFragment},
    {"AlphaFringeInstancedSecondary", BlendMode::Alpha, AlphaFringeInstancedVertex,
     AlphaFringeInstancedSecondaryFragment},
};

} // namespace

int EngineShaderIndex(std::string_view name) {
    for (int i = 0; i < EngineShaderCount(); ++i) {
        if (name == Shaders[i].name) {
            return i;
        }
    }
    return -1;
}

const EngineShaderSource* FindEngineShader(std::string_view name) {
    int i = EngineShaderIndex(name);
    return i < 0 ? nullptr : &Shaders[i];
}

const EngineShaderSource& EngineShaderAt(int index) {
    return Shaders[index];
}

int EngineShaderCount() {
    return static_cast<int>(sizeof(Shaders) / sizeof(Shaders[0]));
}
