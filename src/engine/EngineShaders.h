#pragma once
// The engine shaders by name: GLSL ES 3.00 programs with their blend mode. Both graphics devices find shaders
// here, so that a name the recording device accepts is one that GL can draw.
//
// Every program sees the same inputs: per vertex position (location 0), normal (1), UV (2) and colour (3); the
// uniforms u_mvp (object to clip space), _MainTex, _Color (material colour, white by default) and _fringeScale.

#include "engine/GraphicsDevice.h"

#include <string_view>

struct EngineShaderSource {
    const char* name;
    BlendMode blend;
    const char* vertex;
    const char* fragment;
};

// Null when no shader has the name.
const EngineShaderSource* FindEngineShader(std::string_view name);
// Index in the table, -1 when absent; ShaderAt(i) gives it back.
int EngineShaderIndex(std::string_view name);
const EngineShaderSource& EngineShaderAt(int index);
int EngineShaderCount();
