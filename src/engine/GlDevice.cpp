/*
 * Draws the engine's scene through OpenGL ES 3. GL meshes and textures are kept under the same
 * indices as the base class's tables, and shaders are compiled from the engine table when first
 * asked for. A frame runs from Render into DrawCamera, which builds and groups a draw list,
 * uploads one record per object and issues instanced draws; Blit draws one quad from a texture to
 * a target. Both share the cached blend and mask state, so those GL states must change through
 * ApplyBlend and ApplyMask. The GL context must be current from construction to destruction.
 */
#include "engine/GlDevice.h"

#include "engine/Engine.h"
#include "engine/EngineShaders.h"

#include <GLES3/gl3.h>

#include <algorithm>

namespace {

// Gives back 0 on failure, with the driver's log (cut to fit the buffer) in error and the shader
// object already deleted. On success error is left as it was and the caller owns the shader.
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

// The factors for alpha are given apart from those for colour, because a render target's alpha is
// sampled later. Alpha mode adds up coverage: 0.5 drawn over 0.5 leaves 0.5 + 0.5 * (1 - 0.5) =
// 0.75. Additive and Multiplicative keep the target's alpha unchanged.
void SetBlendFunction(BlendMode blend) {
    if (blend == BlendMode::Opaque) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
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
    // Not reached, since Opaque returned above; it keeps the switch complete over the modes.
    case BlendMode::Opaque:
        break;
    }
}

// Per object: the placement's a, b, c, d; tx, ty, 0, 0; the material colour (attributes 5, 6 and 7).
constexpr int InstanceFloats = 12;
// These three must stay consecutive and match the locations in the shaders: the loops in DrawMesh
// and BindQuad reach the later ones as MatrixAttribute + a.
constexpr GLuint MatrixAttribute = 5;
constexpr GLuint OffsetAttribute = 6;
constexpr GLuint TintAttribute = 7;
// A merged slot instance: its batch's InstanceFloats, then the slot's matrix, place and colour (attributes 8 to
// 10, right after the batch's three).
constexpr int SlotFloats = InstanceFloats + 12;

} // namespace

// glGetString gives null on an error, such as no current context, hence the fallback to empty
// strings.
GlDevice::GlDevice() {
    const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    version = v ? v : "";
    const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    renderer = r ? r : "";
    const char* n = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    vendor = n ? n : "";
    glGenBuffers(1, &instanceBuffer);
    // One opaque white texel, bound wherever a material or blit has no texture, so that a shader
    // multiplying by its sample keeps the other factor unchanged.
    glGenTextures(1, &whiteTexture);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // GL's default minifying filter wants mipmaps; with only level 0 present the texture would be
    // incomplete and would not sample as white.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // One entry per table shader, so a shader index is also an index here. Program hands out
    // references into this vector, which a later resize would leave dangling.
    programs.resize(static_cast<std::size_t>(EngineShaderCount()));
    colorId = PropertyToId("_Color");
    fringeScaleId = PropertyToId("_fringeScale");
    passId = PropertyToId("_Pass");
    // Is -1 when the table has no such shader; UploadInstances then merges no slots.
    slotsShader = EngineShaderIndex("BatchedGeoSlots");
    mergeAcrossObjects = true;
    glGenBuffers(1, &slotBuffer);
}

GlDevice::~GlDevice() {
    for (auto& m : glMeshes) {
        // Entries emptied by OnMeshDestroyed have a zero vertex array and are passed over.
        if (m.vao) {
            glDeleteVertexArrays(1, &m.vao);
            glDeleteBuffers(6, m.buffers);
        }
    }
    glDeleteBuffers(1, &instanceBuffer);
    glDeleteBuffers(1, &slotBuffer);
    if (quadVao) {
        glDeleteVertexArrays(1, &quadVao);
        glDeleteBuffers(3, quadBuffers);
    }
    for (auto& t : glTextures) {
        if (t.framebuffer) {
            glDeleteFramebuffers(1, &t.framebuffer);
        }
        if (t.stencil) {
            glDeleteRenderbuffers(1, &t.stencil);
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

// Compiles at lookup, so the cost and a possible warning come here and not in the first draw. The
// handle is returned even when compiling fails; IsShaderSupported and ShaderCompiled tell the
// difference.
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

// Compiles and links on the first request and returns the cached entry afterwards. A failure
// leaves program at 0, which callers must check before they use the entry for drawing.
GlDevice::GlProgram& GlDevice::Program(int shaderIndex) {
    GlProgram& p = programs[static_cast<std::size_t>(shaderIndex)];
    if (p.tried) {
        return p;
    }
    // Set before the attempt, so that a broken shader warns once and is not compiled again at each
    // draw.
    p.tried = true;
    const EngineShaderSource& source = EngineShaderAt(shaderIndex);
    std::string error;
    GLuint vs = Compile(GL_VERTEX_SHADER, source.vertex, error);
    // Skipped when the vertex shader failed, so that error still holds that shader's log.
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
    // The linked program no longer needs the shader objects. GL only marks them here, while they
    // are attached, and frees them along with the program.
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
    p.fringeScale = glGetUniformLocation(program, "_fringeScale");
    return p;
}

// Caches uniform locations by property id. In the cache -2 means not asked yet and -1 is GL's own
// answer for a uniform the program lacks, so absent names are not looked up again either. Id 7 on
// an empty cache grows it to 8 entries of -2 and then fills only entry 7.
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

// The index is the mesh's place in the base class's table. That place may have served a mesh
// before, so the stream flags are cleared along with making new GL objects.
void GlDevice::OnMeshCreated(std::uint32_t index) {
    if (glMeshes.size() <= index) {
        glMeshes.resize(index + 1);
    }
    GlMesh& m = glMeshes[index];
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(6, m.buffers);
    for (bool& s : m.hasStream) {
        s = false;
    }
}

void GlDevice::OnMeshDestroyed(std::uint32_t index) {
    GlMesh& m = glMeshes[index];
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(6, m.buffers);
    // Zeroes the names, so that the destructor does not delete them a second time.
    m = GlMesh{};
}

// Replaces one whole stream. Vertex attributes are not set up here: DrawMesh does that from
// hasStream, so the streams may arrive in whatever order.
void GlDevice::OnMeshData(std::uint32_t index, int stream, const void* data, int count) {
    GlMesh& m = glMeshes[index];
    const MeshInfo& info = meshes.entries[index].value;
    GLenum usage = info.isDynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    // The index buffer binding belongs to the bound vertex array, so none is left bound while
    // buffers change.
    glBindVertexArray(0);
    // Only the flags are dropped. The buffers keep their storage until new data comes, and
    // DrawMesh uses the default values meanwhile.
    if (stream == StreamClear) {
        for (bool& s : m.hasStream) {
            s = false;
        }
        return;
    }
    if (stream == StreamIndices) {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        // Binding the index buffer with the mesh's vertex array bound records it there; DrawMesh
        // relies on this and never binds the indices itself. Indices are 32 bits wide, hence 4
        // bytes each.
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.buffers[4]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(count) * 4, data, usage);
        glBindVertexArray(0);
        return;
    }
    // Streams by attribute location: positions, normals, UVs, colours, second UVs (buffer 5).
    const int location = stream == StreamUV2s ? 4 : stream;
    // Buffer 4 holds the indices, so the second UVs, at attribute location 4, live in buffer 5.
    // DrawMesh makes the same step from location to buffer.
    const int buffer = stream == StreamUV2s ? 5 : stream;
    // Bytes per vertex by location: three floats, three floats, two floats, four colour bytes,
    // four floats. 100 first UVs thus take 8 * 100 = 800 bytes.
    static constexpr GLsizeiptr Sizes[5] = {12, 12, 8, 4, 16};
    glBindBuffer(GL_ARRAY_BUFFER, m.buffers[buffer]);
    glBufferData(GL_ARRAY_BUFFER, Sizes[location] * count, data, usage);
    // An empty or null stream counts as absent, so DrawMesh feeds the default value instead of
    // reading a buffer without data.
    m.hasStream[location] = count > 0 && data;
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Creates the GL texture under the base table's index and, for a render target, the framebuffer
// with its stencil buffer. With null pixels GL allocates the storage but leaves its contents
// undefined.
void GlDevice::OnTextureCreated(std::uint32_t index, const std::uint8_t* pixels) {
    if (glTextures.size() <= index) {
        glTextures.resize(index + 1);
    }
    const TextureInfo& info = textures.entries[index].value;
    GlTexture& t = glTextures[index];
    glGenTextures(1, &t.texture);
    glBindTexture(GL_TEXTURE_2D, t.texture);
    // Rows come without padding. At GL's default alignment of 4, a one-byte texture 5 texels wide
    // would be read as 8 bytes a row and come out skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (info.format == TextureFormat::Alpha8) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, info.width, info.height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
        // A single-channel texture samples as (1, 1, 1, value), so shaders can treat it like an
        // RGBA texture that is white with varying alpha.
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
        // Masks are drawn through the stencil, so an off-screen target needs a stencil buffer of
        // its own, of the same size as its colour texture.
        glGenRenderbuffers(1, &t.stencil);
        glBindRenderbuffer(GL_RENDERBUFFER, t.stencil);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, info.width, info.height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.stencil);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
}

// Overwrites the full image in place. Size and format stay those of creation, so pixels must hold
// width * height bytes for Alpha8 and four times that otherwise.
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
    if (t.stencil) {
        glDeleteRenderbuffers(1, &t.stencil);
    }
    glDeleteTextures(1, &t.texture);
    t = GlTexture{};
}

// Draws one frame, camera by camera in the order CameraOrder gives. The size is kept in
// renderWidth and renderHeight because a later Blit to the screen takes its viewport from them.
void GlDevice::Render(int pixelWidth, int pixelHeight) {
    drawCalls = 0;
    // Other code may have changed GL's state between frames. With -1 as the remembered state, the
    // first ApplyBlend and ApplyMask set theirs for certain.
    appliedBlend = -1;
    appliedMask = -1;
    renderWidth = pixelWidth;
    renderHeight = pixelHeight;
    CameraOrder(cameraOrder);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    for (int camera : cameraOrder) {
        // Comes before DrawCamera, which binds its own framebuffer, viewport and program, so GL
        // bindings changed in this step do not leak into the camera's drawing.
        RunPreRender(camera);
        DrawCamera(camera, pixelWidth, pixelHeight);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(0);
}

// Draws a single camera outside the frame loop. Unlike Render it does not call RunPreRender, keeps
// adding to drawCalls and leaves the size used by Blit as it was.
bool GlDevice::RenderCamera(int index, int pixelWidth, int pixelHeight) {
    if (index < 0 || index >= CameraCount) {
        return false;
    }
    appliedBlend = -1;
    appliedMask = -1;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    DrawCamera(index, pixelWidth, pixelHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(0);
    return true;
}

// Clears the target, then draws the camera's batches in list order. A camera without a valid
// render target draws to the screen at the size passed in. The clear happens even when the draw
// list turns out empty.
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
    // Mask marks belong to one camera: each starts with none (and with every colour channel written).
    ApplyMask(MaskUse::None);
    // glClear obeys the stencil write mask, and ApplyMask leaves that at one bit or at 0 after
    // masked drawing; without this line old marks could survive the clear.
    glStencilMask(0xFF);
    glClearStencil(0);
    if (camera.clearsColor) {
        glClearColor(camera.clearColor.r, camera.clearColor.g, camera.clearColor.b, camera.clearColor.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    } else {
        glClear(GL_STENCIL_BUFFER_BIT);
    }
    BuildDrawList(index, scratch);
    GroupDrawList(scratch, batches);
    if (scratch.empty()) {
        return;
    }
    // Must follow GroupDrawList: the records are written in scratch order, and each batch finds
    // its own by its first index.
    UploadInstances();

    // World to clip space: the orthographic view of a camera at z -10 with near plane 0 and far plane 500 (z
    // beyond them is clipped).
    const float halfHeight = camera.orthographicSize > 0.0f ? camera.orthographicSize : 1.0f;
    // A size of 5 on a 1920 x 1080 target gives a half width of 5 * 1920 / 1080 = 8.89, so world
    // units stay square on screen.
    const float halfWidth = halfHeight * static_cast<float>(width) / static_cast<float>(height);
    // Stored column by column, as GL expects, with the translation in the last four values. Depth
    // is 2 * (z + 10) / 500 - 1: z -10 maps to -1 and z 490 to 1.
    const float view[16] = {1.0f / halfWidth,
                            0.0f,
                            0.0f,
                            0.0f,
                            0.0f,
                            1.0f / halfHeight,
                            0.0f,
                            0.0f,
                            0.0f,
                            0.0f,
                            2.0f / 500.0f,
                            0.0f,
                            -camera.x / halfWidth,
                            -camera.y / halfHeight,
                            20.0f / 500.0f - 1.0f,
                            1.0f};
    // Starts afresh for each camera, because a Blit in between puts its own program in use.
    int currentShader = -1;
    for (std::size_t b = 0; b < batches.size(); ++b) {
        const DrawBatch& batch = batches[b];
        // The batch's first item speaks for the whole batch: its material supplies the uniforms
        // and textures, its mesh the geometry. Only placement and colour vary by instance.
        const DrawItem& item = scratch[static_cast<std::size_t>(batch.first)];
        const MaterialInfo* material = Material(item.material);
        const MeshInfo* meshInfo = Mesh(item.mesh);
        const bool slots = slotFirst[b] >= 0;
        if (slots && slotCount[b] == 0) {
            continue; // every slot transparent: nothing to draw
        }
        const int shaderIndex = slots ? slotsShader : material->shaderIndex;
        GlProgram& program = Program(shaderIndex);
        if (!program.program) {
            continue;
        }
        if (shaderIndex != currentShader) {
            currentShader = shaderIndex;
            glUseProgram(program.program);
        }
        // Compared with what GL is in, not with the last shader of this camera: a camera starts in the state
        // the one before it (or a blit) left.
        ApplyBlend(EngineShaderAt(currentShader).blend);
        ApplyMask(item.mask, item.layer);
        glUniformMatrix4fv(program.mvp, 1, GL_FALSE, view);
        SetUniforms(program, *material, true);
        BindTextures(program, *material);

        if (slots) {
            BindQuad(static_cast<std::size_t>(slotFirst[b]));
            glDrawElementsInstanced(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr, slotCount[b]);
            ++drawCalls;
            continue;
        }
        DrawMesh(batch, item, *meshInfo);
    }
    // Leaves colour writes on and the stencil test off, so that a clear or draw after this camera
    // is not masked by its last item.
    ApplyMask(MaskUse::None);
    glBindVertexArray(0);
}

// Fills the object stream for the whole draw list, then the slot stream for the batches that can
// be merged. Slot records copy from instanceData, so the object part has to come first.
void GlDevice::UploadInstances() {
    // Every object's placement and colour, in one stream the draw calls take their instances from.
    instanceData.resize(scratch.size() * InstanceFloats);
    for (std::size_t i = 0; i < scratch.size(); ++i) {
        const GfxAffine& w = scratch[i].world;
        const MaterialInfo* material = Material(scratch[i].material);
        const Color color = material ? material->ColorValue(colorId, Color::White()) : Color::White();
        float* out = &instanceData[i * InstanceFloats];
        const float values[InstanceFloats] = {w.a,  w.b,  w.c,     w.d,     w.tx,    w.ty,
                                              0.0f, 0.0f, color.r, color.g, color.b, color.a};
        std::copy(values, values + InstanceFloats, out);
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData.size() * sizeof(float)), instanceData.data(),
                 GL_STREAM_DRAW);
    // Batches of passenger slots drawn as one: every visible slot of their items, one instance each.
    slotData.clear();
    // A first slot of -1 marks an ordinary batch for DrawMesh. A merged batch has 0 or more, and a
    // count of 0 then means that nothing in it is visible.
    slotFirst.assign(batches.size(), -1);
    slotCount.assign(batches.size(), 0);
    if (slotsShader >= 0 && Program(slotsShader).program) {
        for (std::size_t b = 0; b < batches.size(); ++b) {
            if (IsMergedSlotBatch(scratch[static_cast<std::size_t>(batches[b].first)], batches[b].count)) {
                // Counted in records of SlotFloats = 24 floats. If slotData holds 120 floats and
                // WriteSlots adds 72, the batch starts at slot 5 and has 3 slots.
                slotFirst[b] = static_cast<int>(slotData.size() / SlotFloats);
                WriteSlots(batches[b]);
                slotCount[b] = static_cast<int>(slotData.size() / SlotFloats) - slotFirst[b];
            }
        }
    }
    if (!slotData.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, slotBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(slotData.size() * sizeof(float)), slotData.data(),
                     GL_STREAM_DRAW);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Unit 0 is for the main texture, units 1 to 7 for the material's others. Properties the program
// has no uniform for use up no unit, and those beyond unit 7 are not bound.
void GlDevice::BindTextures(GlProgram& program, const MaterialInfo& material) {
    glActiveTexture(GL_TEXTURE0);
    GLuint texture = whiteTexture;
    if (Texture(material.texture)) {
        texture = glTextures[IndexOf(material.texture)].texture;
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    if (program.mainTex >= 0) {
        glUniform1i(program.mainTex, 0);
    }
    int unit = 1;
    for (const auto& [id, extra] : material.textureProperties) {
        if (int location = Location(program, id); location >= 0 && unit < 8) {
            glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
            glBindTexture(GL_TEXTURE_2D, Texture(extra) ? glTextures[IndexOf(extra)].texture : whiteTexture);
            glUniform1i(location, unit);
            ++unit;
        }
    }
    glActiveTexture(GL_TEXTURE0);
}

// Draws one batch as instances of one mesh. The attributes are set again at each draw, since
// streams may have come or gone and the instance offset differs by batch.
void GlDevice::DrawMesh(const DrawBatch& batch, const DrawItem& item, const MeshInfo& meshInfo) {
    GlMesh& m = glMeshes[IndexOf(item.mesh)];
    glBindVertexArray(m.vao);
    static constexpr GLint Components[5] = {3, 3, 2, 4, 4};
    for (GLuint s = 0; s < 5; ++s) {
        if (m.hasStream[s]) {
            glBindBuffer(GL_ARRAY_BUFFER, m.buffers[s == 4 ? 5 : s]);
            glEnableVertexAttribArray(s);
            if (s == 3) {
                // Colours are four normalised bytes, so 255 reaches the shader as 1.0.
                glVertexAttribPointer(s, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, nullptr);
            } else {
                glVertexAttribPointer(s, Components[s], GL_FLOAT, GL_FALSE, 0, nullptr);
            }
            glVertexAttribDivisor(s, 0);
        } else {
            glDisableVertexAttribArray(s);
        }
    }
    // The batch's objects, one instance each.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    // ES 3.0 has no draw call with a base instance, so the batch's start goes into the attribute
    // pointers instead. A batch starting at object 3 begins at byte 3 * 12 * 4 = 144.
    const std::size_t base = static_cast<std::size_t>(batch.first) * InstanceFloats * sizeof(float);
    const GLsizei stride = InstanceFloats * sizeof(float);
    for (GLuint a = 0; a < 3; ++a) {
        glEnableVertexAttribArray(MatrixAttribute + a);
        glVertexAttribPointer(MatrixAttribute + a, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + a * 4 * sizeof(float)));
        glVertexAttribDivisor(MatrixAttribute + a, 1);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Defaults of streams a mesh does not have: no normal, UV (0, 0), opaque white, second UV 0.
    glVertexAttrib4f(1, 0.0f, 0.0f, 0.0f, 0.0f);
    glVertexAttrib4f(2, 0.0f, 0.0f, 0.0f, 0.0f);
    glVertexAttrib4f(3, 1.0f, 1.0f, 1.0f, 1.0f);
    glVertexAttrib4f(4, 0.0f, 0.0f, 0.0f, 0.0f);
    glDrawElementsInstanced(GL_TRIANGLES, meshInfo.indexCount, GL_UNSIGNED_INT, nullptr, batch.count);
    ++drawCalls;
}

// Appends a record for each visible slot of the batch, in item and slot order, so overlapping
// slots blend in the order of the list. Each record repeats its object's values, so slots of
// different objects fit in one draw.
void GlDevice::WriteSlots(const DrawBatch& batch) {
    for (int i = batch.first; i < batch.first + batch.count; ++i) {
        const DrawItem& item = scratch[static_cast<std::size_t>(i)];
        const MaterialInfo* material = Material(item.material);
        const MeshInfo* mesh = Mesh(item.mesh);
        if (!material || !mesh) {
            continue;
        }
        const std::vector<GfxVector4>* array = nullptr;
        for (const auto& [id, values] : material->vectorArrays) {
            if (id == instanceDataId) {
                array = &values;
            }
        }
        if (!array) {
            continue;
        }
        // As many slots as the shader's array and the item's mesh hold.
        const std::size_t count = std::min<std::size_t>(
            {array->size() / 3, static_cast<std::size_t>(BatchedGeoMaxInstances),
             static_cast<std::size_t>(mesh->indexCount / 6)});
        const float* object = &instanceData[static_cast<std::size_t>(i) * InstanceFloats];
        for (std::size_t s = 0; s < count; ++s) {
            const GfxVector4* slot = &(*array)[s * 3];
            // The third vector is the slot's colour, and its last value the alpha.
            if (slot[2][3] == 0.0f) {
                continue; // a transparent (free) slot changes no pixel
            }
            slotData.insert(slotData.end(), object, object + InstanceFloats);
            for (int v = 0; v < 3; ++v) {
                slotData.insert(slotData.end(), slot[v].begin(), slot[v].end());
            }
        }
    }
}

// Prepares the shared quad for a merged batch that starts at firstSlot. The quad's buffers and the
// enabled attributes are made once and stay in the vertex array; the instance pointers are set on
// each call because every batch starts elsewhere.
void GlDevice::BindQuad(std::size_t firstSlot) {
    if (!quadVao) {
        // The "BatchedGeo" mesh's quad at unit extent: corners and UVs in its order, two triangles.
        const float corners[12] = {-1.0f, -1.0f, 0.0f, -1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, -1.0f, 0.0f};
        const float uvs[8] = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f};
        const std::uint32_t indices[6] = {0, 1, 2, 2, 3, 0};
        glGenVertexArrays(1, &quadVao);
        glGenBuffers(3, quadBuffers);
        glBindVertexArray(quadVao);
        glBindBuffer(GL_ARRAY_BUFFER, quadBuffers[0]);
        glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, quadBuffers[1]);
        glBufferData(GL_ARRAY_BUFFER, sizeof(uvs), uvs, GL_STATIC_DRAW);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadBuffers[2]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);
        for (GLuint a = 0; a < 6; ++a) {
            glEnableVertexAttribArray(MatrixAttribute + a);
            glVertexAttribDivisor(MatrixAttribute + a, 1);
        }
    }
    glBindVertexArray(quadVao);
    // glVertexAttribPointer takes the buffer bound at the time of the call, so this must come
    // before the loop.
    glBindBuffer(GL_ARRAY_BUFFER, slotBuffer);
    const std::size_t base = firstSlot * SlotFloats * sizeof(float);
    const GLsizei stride = SlotFloats * sizeof(float);
    // Attributes 5 to 7 from the batch's object values, 8 to 10 from the slot's.
    for (GLuint a = 0; a < 6; ++a) {
        // For a = 2 the offset is 8 floats, for a = 3 it is 12, the first value after the object's
        // part, and for a = 5 it is 20.
        const std::size_t at = a < 3 ? a * 4 : InstanceFloats + (a - 3) * 4;
        glVertexAttribPointer(MatrixAttribute + a, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + at * sizeof(float)));
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttrib4f(1, 0.0f, 0.0f, 0.0f, 0.0f);
    glVertexAttrib4f(3, 1.0f, 1.0f, 1.0f, 1.0f);
    glVertexAttrib4f(4, 0.0f, 0.0f, 0.0f, 0.0f);
}

void GlDevice::ApplyMask(MaskUse mask, int layer) {
    // Each of engine layers 0 to 7 marks and tests its own stencil bit, so that one layer's masks leave another
    // layer's drawing alone.
    const GLuint bit = 1u << static_cast<unsigned>(layer & 7);
    // One number for the use and the layer together, so that a change of either sets GL again. The
    // layer is left out for None, whose state does not depend on it.
    const int key = mask == MaskUse::None ? 0 : static_cast<int>(mask) * 8 + (layer & 7);
    if (appliedMask == key) {
        return;
    }
    appliedMask = key;
    switch (mask) {
    case MaskUse::None:
        glDisable(GL_STENCIL_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        break;
    case MaskUse::Mark:
        glEnable(GL_STENCIL_TEST);
        glStencilMask(bit);
        // Every fragment passes and writes only its layer's bit. Colour writes are off, so the
        // marking shape itself stays invisible.
        glStencilFunc(GL_ALWAYS, static_cast<GLint>(bit), bit);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        break;
    case MaskUse::Masked:
    case MaskUse::Inside:
        glEnable(GL_STENCIL_TEST);
        // Masked and Inside only test the marks, never change them. Masked draws where the layer's
        // bit is not set, Inside where it is.
        glStencilMask(0);
        glStencilFunc(mask == MaskUse::Masked ? GL_NOTEQUAL : GL_EQUAL, static_cast<GLint>(bit), bit);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        break;
    }
}

void GlDevice::ApplyBlend(BlendMode blend) {
    if (appliedBlend != static_cast<int>(blend)) {
        appliedBlend = static_cast<int>(blend);
        SetBlendFunction(blend);
    }
}

// Sends the material's values to the program in use, so glUseProgram must come first. Properties
// the program does not have are passed over.
void GlDevice::SetUniforms(GlProgram& program, const MaterialInfo& material, bool withFringeScale) {
    // A uniform keeps its value between draws, so for camera drawing this one is sent even if the
    // material does not list it; otherwise the previous material's value would stay.
    if (withFringeScale && program.fringeScale >= 0) {
        glUniform1f(program.fringeScale, material.Float(fringeScaleId));
    }
    for (const auto& [id, value] : material.colors) {
        // The material colour travels as an instance attribute, which lets objects of different
        // colours share a draw.
        if (id != colorId) {
            if (int location = Location(program, id); location >= 0) {
                glUniform4f(location, value.r, value.g, value.b, value.a);
            }
        }
    }
    for (const auto& [id, value] : material.floats) {
        if (!withFringeScale || id != fringeScaleId) {
            if (int location = Location(program, id); location >= 0) {
                glUniform1f(location, value);
            }
        }
    }
    for (const auto& [id, values] : material.vectorArrays) {
        if (int location = Location(program, id); location >= 0 && !values.empty()) {
            // The vectors are passed as one run of floats. GL ignores elements beyond the length
            // of the shader's array.
            glUniform4fv(location, static_cast<GLsizei>(values.size()), values.data()->data());
        }
    }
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

// Unlike ReadPixels, this refuses a rectangle that leaves the image: on a texture 64 wide, x 60
// with width 4 is accepted and width 5 is not. Rows come bottom first, as GL delivers them.
bool GlDevice::ReadRenderTexture(GfxHandle target, int x, int y, int width, int height,
                                 std::vector<std::uint8_t>& rgba) {
    const TextureInfo* info = Texture(target);
    if (!info || !info->isRenderTarget || width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > info->width ||
        y + height > info->height) {
        return false;
    }
    rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, glTextures[IndexOf(target)].framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return glGetError() == GL_NO_ERROR;
}

// May compile the shader on the spot if no one has asked for it before.
bool GlDevice::IsShaderSupported(GfxHandle shader) {
    if (!shader) {
        return false;
    }
    const int index = static_cast<int>(IndexOf(shader));
    return index >= 0 && index < EngineShaderCount() && Program(index).program != 0;
}

// Draws source over the whole of destination, or over the screen when destination is null, with
// the material's shader and blend mode. It returns false, having drawn nothing, when the material,
// its program, the target or the size is unusable.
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
    ApplyBlend(EngineShaderAt(m->shaderIndex).blend);
    // A mask left by earlier drawing would cut holes in the quad or suppress its colour.
    ApplyMask(MaskUse::None);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glUniformMatrix4fv(program.mvp, 1, GL_FALSE, identity);
    // The quad is one object at the identity placement, in the material's colour.
    const Color color = m->ColorValue(colorId, Color::White());
    // The blit's vertex array enables no instance attributes, so GL takes these constant values
    // for every vertex.
    glVertexAttrib4f(MatrixAttribute, 1.0f, 0.0f, 0.0f, 1.0f);
    glVertexAttrib4f(OffsetAttribute, 0.0f, 0.0f, 0.0f, 0.0f);
    glVertexAttrib4f(TintAttribute, color.r, color.g, color.b, color.a);
    // Passing false treats the fringe scale as an ordinary float, sent only if the material lists
    // it.
    SetUniforms(program, *m, false);
    // Sent after the material's own values, so the pass argument wins over a "_Pass" float in the
    // material.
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
    // The screen is the target again, as after RenderCamera: whoever draws or clears next without binding a
    // target of their own (the host clears before each frame) must not land in this texture.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ++drawCalls;
    return true;
}
