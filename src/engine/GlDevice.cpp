#include "engine/GlDevice.h"

#include "engine/Engine.h"
#include "engine/EngineShaders.h"

#include <GLES3/gl3.h>

namespace {

unsigned Compile(GLenum kind, const char* source, std::string& error) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {0};
        glGetShaderInfoLog(shader, sizeof(log) - 1, nullptr, log);
        error = log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

void ApplyBlend(BlendMode blend) {
    switch (blend) {
    case BlendMode::Alpha:
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case BlendMode::Additive:
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        break;
    case BlendMode::Multiplicative:
        glBlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_ZERO, GL_ONE);
        break;
    }
}

} // namespace

GlDevice::GlDevice() {
    const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    version = v ? v : "";
    glGenTextures(1, &whiteTexture);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    programs.resize(static_cast<std::size_t>(EngineShaderCount()));
    colorId = PropertyToId("_Color");
    fringeScaleId = PropertyToId("_fringeScale");
    passId = PropertyToId("_Pass");
}

GlDevice::~GlDevice() {
    for (auto& m : glMeshes) {
        if (m.vao) {
            glDeleteVertexArrays(1, &m.vao);
            glDeleteBuffers(5, m.buffers);
        }
    }
    for (auto& t : glTextures) {
        if (t.framebuffer) {
            glDeleteFramebuffers(1, &t.framebuffer);
        }
        if (t.texture) {
            glDeleteTextures(1, &t.texture);
        }
    }
    for (auto& p : programs) {
        if (p.program) {
            glDeleteProgram(p.program);
        }
    }
    glDeleteTextures(1, &whiteTexture);
    if (blitVao) {
        glDeleteVertexArrays(1, &blitVao);
        glDeleteBuffers(3, blitBuffers);
    }
}

GfxHandle GlDevice::FindShader(std::string_view name) {
    GfxHandle h = GraphicsDeviceBase::FindShader(name);
    if (h) {
        Program(static_cast<int>(IndexOf(h)));
    }
    return h;
}

bool GlDevice::ShaderCompiled(std::string_view name) {
    int index = EngineShaderIndex(name);
    return index >= 0 && Program(index).program != 0;
}

GlDevice::GlProgram& GlDevice::Program(int shaderIndex) {
    GlProgram& p = programs[static_cast<std::size_t>(shaderIndex)];
    if (p.tried) {
        return p;
    }
    p.tried = true;
    const EngineShaderSource& source = EngineShaderAt(shaderIndex);
    std::string error;
    GLuint vs = Compile(GL_VERTEX_SHADER, source.vertex, error);
    GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, source.fragment, error) : 0;
    if (!vs || !fs) {
        Engine::Get().Log().Warning(std::string("GlDevice: shader '") + source.name + "' does not compile: " + error);
        if (vs) {
            glDeleteShader(vs);
        }
        return p;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {0};
        glGetProgramInfoLog(program, sizeof(log) - 1, nullptr, log);
        Engine::Get().Log().Warning(std::string("GlDevice: shader '") + source.name + "' does not link: " + log);
        glDeleteProgram(program);
        return p;
    }
    p.program = program;
    p.mvp = glGetUniformLocation(program, "u_mvp");
    p.mainTex = glGetUniformLocation(program, "_MainTex");
    p.color = glGetUniformLocation(program, "_Color");
    p.fringeScale = glGetUniformLocation(program, "_fringeScale");
    return p;
}

int GlDevice::Location(GlProgram& program, int propertyId) {
    if (propertyId < 0) {
        return -1;
    }
    if (program.locations.size() <= static_cast<std::size_t>(propertyId)) {
        program.locations.resize(static_cast<std::size_t>(propertyId) + 1, -2);
    }
    int& location = program.locations[static_cast<std::size_t>(propertyId)];
    if (location == -2) {
        location = glGetUniformLocation(program.program, PropertyName(propertyId).c_str());
    }
    return location;
}

void GlDevice::OnMeshCreated(std::uint32_t index) {
    if (glMeshes.size() <= index) {
        glMeshes.resize(index + 1);
    }
    GlMesh& m = glMeshes[index];
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(5, m.buffers);
    for (bool& s : m.hasStream) {
        s = false;
    }
}

void GlDevice::OnMeshDestroyed(std::uint32_t index) {
    GlMesh& m = glMeshes[index];
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(5, m.buffers);
    m = GlMesh{};
}

void GlDevice::OnMeshData(std::uint32_t index, int stream, const void* data, int count) {
    GlMesh& m = glMeshes[index];
    const MeshInfo& info = meshes.entries[index].value;
    GLenum usage = info.isDynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    glBindVertexArray(0);
    if (stream == StreamClear) {
        for (bool& s : m.hasStream) {
            s = false;
        }
        return;
    }
    if (stream == StreamIndices) {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.buffers[4]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(count) * 4, data, usage);
        glBindVertexArray(0);
        return;
    }
    static constexpr GLsizeiptr Sizes[4] = {12, 12, 8, 4};
    glBindBuffer(GL_ARRAY_BUFFER, m.buffers[stream]);
    glBufferData(GL_ARRAY_BUFFER, Sizes[stream] * count, data, usage);
    m.hasStream[stream] = count > 0 && data;
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void GlDevice::OnTextureCreated(std::uint32_t index, const std::uint8_t* pixels) {
    if (glTextures.size() <= index) {
        glTextures.resize(index + 1);
    }
    const TextureInfo& info = textures.entries[index].value;
    GlTexture& t = glTextures[index];
    glGenTextures(1, &t.texture);
    glBindTexture(GL_TEXTURE_2D, t.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (info.format == TextureFormat::Alpha8) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, info.width, info.height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, info.width, info.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    }
    GLint filter = info.filter == TextureFilter::Point ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (info.isRenderTarget) {
        glGenFramebuffers(1, &t.framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
}

void GlDevice::OnTextureUpdated(std::uint32_t index, const std::uint8_t* pixels) {
    const TextureInfo& info = textures.entries[index].value;
    glBindTexture(GL_TEXTURE_2D, glTextures[index].texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (info.format == TextureFormat::Alpha8) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, info.width, info.height, GL_RED, GL_UNSIGNED_BYTE, pixels);
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, info.width, info.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

void GlDevice::OnTextureDestroyed(std::uint32_t index) {
    GlTexture& t = glTextures[index];
    if (t.framebuffer) {
        glDeleteFramebuffers(1, &t.framebuffer);
    }
    glDeleteTextures(1, &t.texture);
    t = GlTexture{};
}

void GlDevice::Render(int pixelWidth, int pixelHeight) {
    drawCalls = 0;
    renderWidth = pixelWidth;
    renderHeight = pixelHeight;
    CameraOrder(cameraOrder);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    for (int camera : cameraOrder) {
        RunPreRender(camera);
        DrawCamera(camera, pixelWidth, pixelHeight);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(0);
}

void GlDevice::DrawCamera(int index, int screenWidth, int screenHeight) {
    const CameraDesc& camera = cameras[static_cast<std::size_t>(index)];
    int width = screenWidth;
    int height = screenHeight;
    GLuint framebuffer = 0;
    if (const TextureInfo* target = Texture(camera.target); target && target->isRenderTarget) {
        framebuffer = glTextures[IndexOf(camera.target)].framebuffer;
        width = target->width;
        height = target->height;
    }
    if (width <= 0 || height <= 0) {
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    if (camera.clearsColor) {
        glClearColor(camera.clearColor.r, camera.clearColor.g, camera.clearColor.b, camera.clearColor.a);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    BuildDrawList(index, scratch);
    const float halfHeight = camera.orthographicSize > 0.0f ? camera.orthographicSize : 1.0f;
    const float halfWidth = halfHeight * static_cast<float>(width) / static_cast<float>(height);
    glEnable(GL_BLEND);
    int currentShader = -1;
    BlendMode currentBlend = BlendMode::Alpha;
    for (const DrawItem& item : scratch) {
        const MaterialInfo* material = Material(item.material);
        const MeshInfo* meshInfo = Mesh(item.mesh);
        GlProgram& program = Program(material->shaderIndex);
        if (!program.program) {
            continue;
        }
        if (material->shaderIndex != currentShader) {
            currentShader = material->shaderIndex;
            glUseProgram(program.program);
            BlendMode blend = EngineShaderAt(currentShader).blend;
            if (blend != currentBlend || drawCalls == 0) {
                currentBlend = blend;
                ApplyBlend(blend);
            }
        }
        // Object to clip space: the object's world placement, then the orthographic view of a camera at z -10
        // with near plane 0 and far plane 500 (z beyond them is clipped).
        const GfxAffine& w = item.world;
        const float mvp[16] = {w.a / halfWidth,
                               w.b / halfHeight,
                               0.0f,
                               0.0f,
                               w.c / halfWidth,
                               w.d / halfHeight,
                               0.0f,
                               0.0f,
                               0.0f,
                               0.0f,
                               2.0f / 500.0f,
                               0.0f,
                               (w.tx - camera.x) / halfWidth,
                               (w.ty - camera.y) / halfHeight,
                               20.0f / 500.0f - 1.0f,
                               1.0f};
        glUniformMatrix4fv(program.mvp, 1, GL_FALSE, mvp);
        Color color = material->ColorValue(colorId, Color::White());
        if (program.color >= 0) {
            glUniform4f(program.color, color.r, color.g, color.b, color.a);
        }
        if (program.fringeScale >= 0) {
            glUniform1f(program.fringeScale, material->Float(fringeScaleId));
        }
        for (const auto& [id, value] : material->colors) {
            if (id != colorId) {
                if (int location = Location(program, id); location >= 0) {
                    glUniform4f(location, value.r, value.g, value.b, value.a);
                }
            }
        }
        for (const auto& [id, value] : material->floats) {
            if (id != fringeScaleId) {
                if (int location = Location(program, id); location >= 0) {
                    glUniform1f(location, value);
                }
            }
        }
        glActiveTexture(GL_TEXTURE0);
        GLuint texture = whiteTexture;
        if (Texture(material->texture)) {
            texture = glTextures[IndexOf(material->texture)].texture;
        }
        glBindTexture(GL_TEXTURE_2D, texture);
        if (program.mainTex >= 0) {
            glUniform1i(program.mainTex, 0);
        }

        GlMesh& m = glMeshes[IndexOf(item.mesh)];
        glBindVertexArray(m.vao);
        static constexpr GLint Components[4] = {3, 3, 2, 4};
        for (GLuint s = 0; s < 4; ++s) {
            if (m.hasStream[s]) {
                glBindBuffer(GL_ARRAY_BUFFER, m.buffers[s]);
                glEnableVertexAttribArray(s);
                if (s == 3) {
                    glVertexAttribPointer(s, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, nullptr);
                } else {
                    glVertexAttribPointer(s, Components[s], GL_FLOAT, GL_FALSE, 0, nullptr);
                }
            } else {
                glDisableVertexAttribArray(s);
            }
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        // Defaults of streams a mesh does not have: no normal, UV (0, 0), opaque white.
        glVertexAttrib4f(1, 0.0f, 0.0f, 0.0f, 0.0f);
        glVertexAttrib4f(2, 0.0f, 0.0f, 0.0f, 0.0f);
        glVertexAttrib4f(3, 1.0f, 1.0f, 1.0f, 1.0f);
        glDrawElements(GL_TRIANGLES, meshInfo->indexCount, GL_UNSIGNED_INT, nullptr);
        ++drawCalls;
    }
    glBindVertexArray(0);
}

bool GlDevice::ReadPixels(int x, int y, int width, int height, std::vector<std::uint8_t>& rgba) {
    if (width <= 0 || height <= 0) {
        return false;
    }
    rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return glGetError() == GL_NO_ERROR;
}

bool GlDevice::IsShaderSupported(GfxHandle shader) {
    if (!shader) {
        return false;
    }
    const int index = static_cast<int>(IndexOf(shader));
    return index >= 0 && index < EngineShaderCount() && Program(index).program != 0;
}

bool GlDevice::Blit(GfxHandle source, GfxHandle destination, GfxHandle material, int pass) {
    const MaterialInfo* m = Material(material);
    if (!m || m->shaderIndex < 0) {
        return false;
    }
    GlProgram& program = Program(m->shaderIndex);
    if (!program.program) {
        return false;
    }
    int width = renderWidth;
    int height = renderHeight;
    GLuint framebuffer = 0;
    if (destination) {
        const TextureInfo* target = Texture(destination);
        if (!target || !target->isRenderTarget) {
            return false;
        }
        framebuffer = glTextures[IndexOf(destination)].framebuffer;
        width = target->width;
        height = target->height;
    }
    if (width <= 0 || height <= 0) {
        return false;
    }
    if (!blitVao) {
        // The quad covers clip space; its UVs run 0 .. 1 with the texture's bottom row at v 0.
        const float positions[12] = {-1.0f, -1.0f, 0.0f, 1.0f, -1.0f, 0.0f, 1.0f, 1.0f, 0.0f, -1.0f, 1.0f, 0.0f};
        const float uvs[8] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
        const std::uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
        glGenVertexArrays(1, &blitVao);
        glGenBuffers(3, blitBuffers);
        glBindVertexArray(blitVao);
        glBindBuffer(GL_ARRAY_BUFFER, blitBuffers[0]);
        glBufferData(GL_ARRAY_BUFFER, sizeof(positions), positions, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, blitBuffers[1]);
        glBufferData(GL_ARRAY_BUFFER, sizeof(uvs), uvs, GL_STATIC_DRAW);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, blitBuffers[2]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    glUseProgram(program.program);
    glEnable(GL_BLEND);
    ApplyBlend(EngineShaderAt(m->shaderIndex).blend);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glUniformMatrix4fv(program.mvp, 1, GL_FALSE, identity);
    if (program.color >= 0) {
        const Color color = m->ColorValue(colorId, Color::White());
        glUniform4f(program.color, color.r, color.g, color.b, color.a);
    }
    for (const auto& [id, value] : m->colors) {
        if (int location = id != colorId ? Location(program, id) : -1; location >= 0) {
            glUniform4f(location, value.r, value.g, value.b, value.a);
        }
    }
    for (const auto& [id, value] : m->floats) {
        if (int location = Location(program, id); location >= 0) {
            glUniform1f(location, value);
        }
    }
    if (int location = Location(program, passId); location >= 0) {
        glUniform1f(location, static_cast<float>(pass));
    }
    auto bind = [this](int unit, GfxHandle texture) {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, Texture(texture) ? glTextures[IndexOf(texture)].texture : whiteTexture);
    };
    bind(0, source);
    if (program.mainTex >= 0) {
        glUniform1i(program.mainTex, 0);
    }
    int unit = 1;
    for (const auto& [id, texture] : m->textureProperties) {
        if (int location = Location(program, id); location >= 0 && unit < 8) {
            bind(unit, texture);
            glUniform1i(location, unit);
            ++unit;
        }
    }
    glBindVertexArray(blitVao);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
    // Camera drawing starts from the alpha blend.
    ApplyBlend(BlendMode::Alpha);
    ++drawCalls;
    return true;
}
