#pragma once
// The graphics device over OpenGL ES 3 in the current context (the host's SDL window, or SDL's offscreen EGL
// surface). Construct and use it only while that context is current; it must be destroyed before the context.

#include "engine/GraphicsDeviceBase.h"

#include <vector>

class GlDevice final : public GraphicsDeviceBase {
public:
    GlDevice();
    ~GlDevice() override;
    GlDevice(const GlDevice&) = delete;
    GlDevice& operator=(const GlDevice&) = delete;

    std::string VersionText() const override { return version; }
    std::string DeviceName() const override { return renderer; }
    std::string VendorName() const override { return vendor; }
    GfxHandle FindShader(std::string_view name) override;
    void Render(int pixelWidth, int pixelHeight) override;
    bool ReadPixels(int x, int y, int width, int height, std::vector<std::uint8_t>& rgba) override;
    bool ReadRenderTexture(GfxHandle target, int x, int y, int width, int height,
                           std::vector<std::uint8_t>& rgba) override;

    // A shader program that failed to compile or link is logged once and draws nothing.
    bool ShaderCompiled(std::string_view name);
    bool IsShaderSupported(GfxHandle shader) override;
    bool Blit(GfxHandle source, GfxHandle destination, GfxHandle material, int pass) override;
    bool RenderCamera(int index, int pixelWidth, int pixelHeight) override;

private:
    struct GlMesh {
        unsigned vao = 0;
        unsigned buffers[6] = {0, 0, 0, 0, 0, 0}; // positions, normals, UVs, colours, indices, second UVs
        bool hasStream[5] = {false, false, false, false, false}; // the vertex streams, by attribute location
    };
    struct GlTexture {
        unsigned texture = 0;
        unsigned framebuffer = 0; // render textures only
        unsigned stencil = 0;     // their mask marks (a stencil renderbuffer)
    };
    struct GlProgram {
        bool tried = false;
        unsigned program = 0; // 0 when it failed
        int mvp = -1, mainTex = -1, fringeScale = -1;
        std::vector<int> locations; // by property id; -2 not looked up yet
    };

    void OnMeshCreated(std::uint32_t index) override;
    void OnMeshDestroyed(std::uint32_t index) override;
    void OnMeshData(std::uint32_t index, int stream, const void* data, int count) override;
    void OnTextureCreated(std::uint32_t index, const std::uint8_t* pixels) override;
    void OnTextureDestroyed(std::uint32_t index) override;
    void OnTextureUpdated(std::uint32_t index, const std::uint8_t* pixels) override;
    GlProgram& Program(int shaderIndex);
    int Location(GlProgram& program, int propertyId);
    void DrawCamera(int index, int screenWidth, int screenHeight);
    // The steps of a camera's drawing: every object's placement and colour (and the merged passenger slots) into
    // the instance streams, then per batch its textures and its mesh drawn instanced.
    void UploadInstances();
    void BindTextures(GlProgram& program, const MaterialInfo& material);
    void DrawMesh(const DrawBatch& batch, const DrawItem& item, const MeshInfo& meshInfo);
    void ApplyBlend(BlendMode blend);
    void ApplyMask(MaskUse mask, int layer = 0);
    void SetUniforms(GlProgram& program, const MaterialInfo& material, bool withFringeScale);
    // The slots of a batch's items as instances of the unit quad (`slotData` from `first`, `count` of them).
    void WriteSlots(const DrawBatch& batch);
    void BindQuad(std::size_t firstSlot);

    std::string version;
    std::string renderer;
    std::string vendor;
    std::vector<GlMesh> glMeshes;
    std::vector<GlTexture> glTextures;
    std::vector<GlProgram> programs;
    std::vector<DrawItem> scratch;
    std::vector<DrawBatch> batches;
    std::vector<float> instanceData; // a camera's per-object values, InstanceFloats an object, in draw order
    std::vector<float> slotData;     // the merged slot batches' instances, SlotFloats each, in draw order
    std::vector<int> slotFirst;      // by draw call: its first instance in slotData (-1: not a slot batch)
    std::vector<int> slotCount;
    unsigned slotBuffer = 0;
    unsigned quadVao = 0;
    unsigned quadBuffers[3] = {0, 0, 0}; // the unit quad's corners, UVs and indices
    int slotsShader = -1;
    std::vector<int> cameraOrder;
    unsigned instanceBuffer = 0;
    int appliedBlend = -1; // the blend mode GL is in; -1 unknown (at the start of a Render)
    int appliedMask = -1;  // the mask use GL is set up for; -1 unknown
    unsigned whiteTexture = 0;
    unsigned blitVao = 0;
    unsigned blitBuffers[3] = {0, 0, 0}; // positions, UVs, indices of the full-screen quad
    int renderWidth = 0;                 // the screen of the Render in progress
    int renderHeight = 0;
    int passId = -1;
    int colorId = -1;
    int fringeScaleId = -1;
};
