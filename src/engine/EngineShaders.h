#pragma once
// The engine shaders by name: GLSL ES 3.00 programs with their blend mode. Both graphics devices find shaders
// here, so that a name the recording device accepts is one that GL can draw.
//
// Every program sees the same inputs: per vertex position (location 0), normal (1), UV (2), colour (3) and second
// UV (4, four values); per object (one instance of an instanced draw) its placement (5: a, b, c, d; 6: tx, ty)
// and its material colour "_Color" (7); the uniforms u_mvp (world to clip space; the identity for blits),
// _MainTex and _fringeScale, and the material's other properties by name.

#include "engine/GraphicsDevice.h"

#include <string_view>

// Slots of "BatchedGeo"'s "_InstanceData" (three vectors a slot); a batch of more draws on the CPU.
constexpr int BatchedGeoMaxInstances = 64;

struct EngineShaderSource {
    const char* name;
    BlendMode blend;
    const char* vertex;
    const char* fragment;
    MaskUse mask = MaskUse::None;
};

// Null when no shader has the name.
const EngineShaderSource* FindEngineShader(std::string_view name);
// Index in the table, -1 when absent; ShaderAt(i) gives it back.
int EngineShaderIndex(std::string_view name);
const EngineShaderSource& EngineShaderAt(int index);
int EngineShaderCount();
