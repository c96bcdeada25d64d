#include "engine/EngineShaders.h"

namespace {

// What every object's program starts with: the object's placement and material colour come per instance
// (attributes 5 to 7, one set an object, so that objects alike draw in one call), u_mvp maps the world to clip
// space.
#define QUELMIR_OBJECT_INPUTS                                                                                          \
    "#version 300 es\n"                                                                                                \
    "layout(location = 5) in vec4 i_matrix;\n" /* a, b, c, d */                                                        \
    "layout(location = 6) in vec4 i_offset;\n" /* tx, ty */                                                            \
    "layout(location = 7) in vec4 i_color;\n"  /* the material colour */                                               \
    "uniform mat4 u_mvp;\n"                                                                                            \
    "vec4 ToClip(vec3 p) {\n"                                                                                          \
    "    return u_mvp * vec4(i_matrix.x * p.x + i_matrix.z * p.y + i_offset.x,\n"                                      \
    "                        i_matrix.y * p.x + i_matrix.w * p.y + i_offset.y, p.z, 1.0);\n"                           \
    "}\n"

// Texture x vertex colour: sprites and text.
constexpr const char* TexturedVertex = QUELMIR_OBJECT_INPUTS R"(
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_tint;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_tint = i_color;
    gl_Position = ToClip(a_position);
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

// A mask: the textured colour's alpha decides which pixels it marks; the colour itself is never written.
constexpr const char* MaskFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D _MainTex;
in vec2 v_uv;
in vec4 v_color;
out vec4 fragColor;
void main() {
    vec4 c = texture(_MainTex, v_uv) * v_color;
    if (c.a < 0.5) {
        discard;
    }
    fragColor = c;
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
in vec2 v_uv;
in vec4 v_color;
in vec4 v_tint;
out vec4 fragColor;
void main() {
    fragColor = texture(_MainTex, v_uv) * v_color * v_tint;
}
)";

// Instanced atlas quads: the mesh's positions and UVs, coloured by the material alone.
constexpr const char* InstancedSpriteFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D _MainTex;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_tint;
out vec4 fragColor;
void main() {
    fragColor = texture(_MainTex, v_uv) * v_tint;
}
)";

// Vector geometry with an anti-aliasing fringe: every vertex moves along its fringe normal by _fringeScale (stage
// units per device pixel), so that the band where the alpha falls to 0 is as wide on screen whatever the zoom.
// Inner vertices have a zero normal and stay put.
constexpr const char* AlphaFringeVertex = QUELMIR_OBJECT_INPUTS R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 3) in vec4 a_color;
uniform float _fringeScale;
out vec4 v_color;
void main() {
    v_color = a_color;
    vec3 p = a_position + vec3(a_normal.xy * _fringeScale, 0.0);
    gl_Position = ToClip(p);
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
constexpr const char* AlphaFringeInstancedVertex = QUELMIR_OBJECT_INPUTS R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
uniform float _fringeScale;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_tint;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_tint = i_color;
    vec3 p = a_position + vec3(a_normal.xy * _fringeScale, 0.0);
    gl_Position = ToClip(p);
}
)";

constexpr const char* AlphaFringeInstancedFragment = R"(#version 300 es
precision mediump float;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_tint;
out vec4 fragColor;
void main() {
    fragColor = v_color * v_tint;
}
)";

constexpr const char* AlphaFringeInstancedSecondaryFragment = R"(#version 300 es
precision mediump float;
uniform vec4 _SecondaryColor;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_tint;
out vec4 fragColor;
void main() {
    fragColor = v_color * (v_uv.x > 0.5 ? _SecondaryColor : v_tint);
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

// A station's waiting passengers in one mesh: quad i of the mesh (corners +-"_QuadExtent") carries i in its
// second UV, and its slot in "_InstanceData" (three vectors a slot: a, b, c, d; tx, ty, atlas cell, 0; colour)
// places it relative to the batch's object, picks its cell of the "_AtlasGrid" x "_AtlasGrid" texture (cell 0
// bottom left, rows upwards) and colours it. The texture's alpha is a distance field, 0.5 on the edge and a
// quarter a texel across it (the baker's ramp); "_fringeScale" is the batch's units a screen pixel. Where a
// screen pixel covers less than the whole ramp (the city zoomed in) the ramp is steepened to one pixel, so that
// an edge stays soft but never blurred; elsewhere the texture's alpha is drawn as it is.
constexpr const char* BatchedGeoVertex = QUELMIR_OBJECT_INPUTS R"(
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec2 a_uv;
layout(location = 4) in vec4 a_uv2;
uniform vec4 _InstanceData[192];
uniform float _AtlasGrid;
uniform float _QuadExtent;
uniform float _fringeScale;
uniform sampler2D _MainTex;
out vec2 v_uv;
out vec4 v_color;
out float v_rampPerPixel;
void main() {
    int slot = int(a_uv2.x + 0.5) * 3;
    vec4 m = _InstanceData[slot];
    vec4 t = _InstanceData[slot + 1];
    float grid = max(_AtlasGrid, 1.0);
    float cell = floor(t.z + 0.5);
    vec2 origin = vec2(mod(cell, grid), floor(cell / grid));
    v_uv = (origin + a_uv) / grid;
    v_color = _InstanceData[slot + 2] * i_color;
    // Texels a unit of the slot: the cell's texels over the quad's width, less as the slot is scaled up.
    float slotScale = max(length(m.xy), 0.0001);
    float texelsPerUnit = float(textureSize(_MainTex, 0).x) / grid / (2.0 * max(_QuadExtent, 0.0001)) / slotScale;
    v_rampPerPixel = 0.25 * texelsPerUnit * _fringeScale;
    vec2 p = vec2(m.x * a_position.x + m.z * a_position.y + t.x, m.y * a_position.x + m.w * a_position.y + t.y);
    gl_Position = ToClip(vec3(p, 0.0));
}
)";

constexpr const char* BatchedGeoFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D _MainTex;
in vec2 v_uv;
in vec4 v_color;
in float v_rampPerPixel;
out vec4 fragColor;
void main() {
    vec4 texel = texture(_MainTex, v_uv);
    float a = v_rampPerPixel >= 1.0 ? texel.a : clamp(0.5 + (texel.a - 0.5) / max(v_rampPerPixel, 0.01), 0.0, 1.0);
    fragColor = vec4(texel.rgb, a) * v_color;
}
)";

// "BatchedGeo" for many batches in one draw call: each instance is one slot of one batch, the slot's matrix, place
// and colour in attributes 8 to 10 beside its batch's placement and colour (5 to 7); the mesh is the unit quad,
// scaled by "_QuadExtent". The same arithmetic as "BatchedGeo", so that both draw the same pixels.
constexpr const char* BatchedGeoSlotsVertex = QUELMIR_OBJECT_INPUTS R"(
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec2 a_uv;
layout(location = 8) in vec4 s_matrix;
layout(location = 9) in vec4 s_offset;
layout(location = 10) in vec4 s_color;
uniform float _AtlasGrid;
uniform float _QuadExtent;
uniform float _fringeScale;
uniform sampler2D _MainTex;
out vec2 v_uv;
out vec4 v_color;
out float v_rampPerPixel;
void main() {
    vec4 m = s_matrix;
    vec4 t = s_offset;
    vec3 corner = a_position * _QuadExtent;
    float grid = max(_AtlasGrid, 1.0);
    float cell = floor(t.z + 0.5);
    vec2 origin = vec2(mod(cell, grid), floor(cell / grid));
    v_uv = (origin + a_uv) / grid;
    v_color = s_color * i_color;
    float slotScale = max(length(m.xy), 0.0001);
    float texelsPerUnit = float(textureSize(_MainTex, 0).x) / grid / (2.0 * max(_QuadExtent, 0.0001)) / slotScale;
    v_rampPerPixel = 0.25 * texelsPerUnit * _fringeScale;
    vec2 p = vec2(m.x * corner.x + m.z * corner.y + t.x, m.y * corner.x + m.w * corner.y + t.y);
    gl_Position = ToClip(vec3(p, 0.0));
}
)";

// A station's countdown: a unit disc (a fan of "_Segments" segments about its centre, rim vertex i at angle
// t = 2 pi i / n at (-cos t, sin t), segment i from rim vertex i to i + 1: clockwise from the -x axis) filled up to
// "_CurrentSegment" segments, the last one partly; inside
// "_OuterRadius" at the centre's alpha "_Alpha".x, outside 0.8 at the ring's "_Alpha".y, between the two a soft
// ramp. The "timer" texture's alpha rounds the disc's rim.
constexpr const char* StationTimerVertex = QUELMIR_OBJECT_INPUTS R"(
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec2 a_uv;
out vec2 v_uv;
out vec2 v_local;
out vec4 v_tint;
void main() {
    v_uv = a_uv;
    v_local = a_position.xy;
    v_tint = i_color;
    gl_Position = ToClip(a_position);
}
)";

constexpr const char* StationTimerFragment = R"(#version 300 es
precision highp float;
uniform sampler2D _MainTex;
uniform float _CurrentSegment;
uniform float _Segments;
uniform float _OuterRadius;
uniform vec4 _Alpha;
in vec2 v_uv;
in vec2 v_local;
in vec4 v_tint;
out vec4 fragColor;
void main() {
    float angle = atan(v_local.y, -v_local.x);
    if (angle < 0.0) {
        angle += 6.28318531;
    }
    float segment = angle / 6.28318531 * max(_Segments, 1.0);
    if (segment > _CurrentSegment) {
        discard;
    }
    float r = length(v_local);
    float inner = _OuterRadius < 0.8 ? smoothstep(_OuterRadius, 0.8, r) : step(0.8, r);
    float a = mix(_Alpha.x, _Alpha.y, inner) * texture(_MainTex, v_uv).a;
    fragColor = vec4(v_tint.rgb, v_tint.a * a);
}
)";

// The grid's obstacle mask. "AlphaBlur": one direction of a separable five-tap blur of the texture's alpha
// ("_Pass" 0 along x, 1 along y), taps 1 and 2 texels away ("_OffsetX1", "_OffsetX2", "_OffsetY1",
// "_OffsetY2" in UV units), mixed with the unblurred alpha by "_Strength". "SubtractShader": the obstacles' alpha
// ("_ObstacleTex") with the islands' ("_MainTex") taken out: where the water is. Both write white.
constexpr const char* AlphaBlurFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D _MainTex;
uniform float _Pass;
uniform float _Strength;
uniform float _OffsetX1;
uniform float _OffsetX2;
uniform float _OffsetY1;
uniform float _OffsetY2;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    vec2 near = _Pass < 0.5 ? vec2(_OffsetX1, 0.0) : vec2(0.0, _OffsetY1);
    vec2 far = _Pass < 0.5 ? vec2(_OffsetX2, 0.0) : vec2(0.0, _OffsetY2);
    float centre = texture(_MainTex, v_uv).a;
    float blurred = centre * 0.375 + (texture(_MainTex, v_uv - near).a + texture(_MainTex, v_uv + near).a) * 0.25
        + (texture(_MainTex, v_uv - far).a + texture(_MainTex, v_uv + far).a) * 0.0625;
    fragColor = vec4(1.0, 1.0, 1.0, mix(centre, blurred, clamp(_Strength, 0.0, 1.0)));
}
)";

constexpr const char* SubtractFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D _MainTex;
uniform sampler2D _ObstacleTex;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    float a = clamp(texture(_ObstacleTex, v_uv).a - texture(_MainTex, v_uv).a, 0.0, 1.0);
    fragColor = vec4(1.0, 1.0, 1.0, a);
}
)";

// "Mask" (vector shapes) and "AlphaMask" (a texture's alpha) mark the pixels that "AlphaFringeMasked" leaves
// alone: the sandbox grid is cut away around stations and over water. "Canvas" draws as "Basic".
const EngineShaderSource Shaders[] = {
    {"Corvane/Basic", BlendMode::Alpha, TexturedVertex, TexturedFragment},
    {"Corvane/Additive", BlendMode::Additive, TexturedVertex, TexturedFragment},
    {"Corvane/AdditiveColor", BlendMode::Additive, TexturedVertex, SolidFragment},
    {"Corvane/Multiplicative", BlendMode::Multiplicative, TexturedVertex, TexturedFragment},
    {"Corvane/Solid", BlendMode::Alpha, TexturedVertex, SolidFragment},
    {"Corvane/SolidColored", BlendMode::Alpha, TexturedVertex, ColoredFragment},
    {"Corvane/Mask", BlendMode::Alpha, TexturedVertex, MaskFragment, MaskUse::Mark},
    {"Corvane/AlphaMask", BlendMode::Alpha, TexturedVertex, MaskFragment, MaskUse::Mark},
    {"Corvane/Canvas", BlendMode::Alpha, TexturedVertex, TexturedFragment},
    {"Corvane/InstancedSprite", BlendMode::Alpha, TexturedVertex, InstancedSpriteFragment},
    {"Corvane/AlphaFringe", BlendMode::Alpha, AlphaFringeVertex, AlphaFringeFragment},
    {"Corvane/AlphaFringeMasked", BlendMode::Alpha, AlphaFringeVertex, AlphaFringeFragment, MaskUse::Masked},
    {"AlphaFringeInstanced", BlendMode::Alpha, AlphaFringeInstancedVertex, AlphaFringeInstancedFragment},
    {"AlphaFringeInstancedSecondary", BlendMode::Alpha, AlphaFringeInstancedVertex,
     AlphaFringeInstancedSecondaryFragment},
    // Screen effects.
    {"Corvane/BlitCopy", BlendMode::Alpha, ScreenVertex, BlitCopyFragment},
    {"Blur3", BlendMode::Alpha, ScreenVertex, Blur3Fragment},
    {"Levels", BlendMode::Alpha, ScreenVertex, LevelsFragment},
    {"AlphaBlur", BlendMode::Opaque, ScreenVertex, AlphaBlurFragment},
    {"SubtractShader", BlendMode::Opaque, ScreenVertex, SubtractFragment},
    // Batched and countdown drawing.
    {"BatchedGeo", BlendMode::Alpha, BatchedGeoVertex, BatchedGeoFragment},
    {"StationTimer", BlendMode::Alpha, StationTimerVertex, StationTimerFragment},
    {"BatchedGeoSlots", BlendMode::Alpha, BatchedGeoSlotsVertex, BatchedGeoFragment},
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
