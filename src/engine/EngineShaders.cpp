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

// Screen effects. The blur runs in three passes over a small target ("_Pass": 0 across, 1 down, 2 down and
// composed): each pass takes three bilinear taps "_OffsetX" or "_OffsetY" apart (in UV units), a five-texel
// Gaussian. The last pass mixes the blurred picture into "_Original" by "_Strength", where the mask's alpha lets
// it ("_MaskWeight" 0: everywhere), then maps it through the levels: c x "_LevelsRange" + "_LevelsOffset".
constexpr const char* ScreenVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec2 a_uv;
uniform mat4 u_mvp;
out vec2 v_uv;
void main() {
    v_uv = a_uv;
    gl_Position = u_mvp * vec4(a_position, 1.0);
}
)";

constexpr const char* BlitCopyFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D _MainTex;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    fragColor = vec4(texture(_MainTex, v_uv).rgb, 1.0);
}
)";

constexpr const char* Blur3Fragment = R"(#version 300 es
precision mediump float;
uniform sampler2D _MainTex;
uniform sampler2D _Original;
uniform sampler2D _Mask;
uniform float _Pass;
uniform float _OffsetX;
uniform float _OffsetY;
uniform float _Strength;
uniform float _MaskWeight;
uniform float _LevelsRange;
uniform float _LevelsOffset;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    vec2 step = _Pass < 0.5 ? vec2(_OffsetX, 0.0) : vec2(0.0, _OffsetY);
    vec3 blurred = texture(_MainTex, v_uv).rgb * 0.29411765
        + (texture(_MainTex, v_uv - step).rgb + texture(_MainTex, v_uv + step).rgb) * 0.35294118;
    if (_Pass < 1.5) {
        fragColor = vec4(blurred, 1.0);
        return;
    }
    float strength = clamp(_Strength, 0.0, 1.0);
    float amount = strength * mix(1.0, texture(_Mask, v_uv).a, clamp(_MaskWeight, 0.0, 1.0));
    vec3 c = mix(texture(_Original, v_uv).rgb, blurred, amount);
    c = mix(c, c * _LevelsRange + vec3(_LevelsOffset), strength);
    fragColor = vec4(c, 1.0);
}
)";

// The levels without the blur: "_LevelsColor" laid over the screen, its alpha shaped by the texture's where
// "_MaskStrength" asks for it.
constexpr const char* LevelsFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D _MainTex;
uniform vec4 _MaskStrength;
uniform vec4 _LevelsColor;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    float shape = mix(1.0, texture(_MainTex, v_uv).a * _MaskStrength.r, _MaskStrength.a);
    fragColor = vec4(_LevelsColor.rgb, _LevelsColor.a * shape);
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
    // Screen effects.
    {"Corvane/BlitCopy", BlendMode::Alpha, ScreenVertex, BlitCopyFragment},
    {"Blur3", BlendMode::Alpha, ScreenVertex, Blur3Fragment},
    {"Levels", BlendMode::Alpha, ScreenVertex, LevelsFragment},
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
