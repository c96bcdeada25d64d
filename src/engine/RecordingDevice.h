#pragma once
// A graphics device without GL: it keeps every mesh stream, texture and material as it was last set, counts the
// uploads per stream, and on Render records what each camera would draw, in order. Scene code is tested through
// it; the game uses it when there is no GL context. A frame that changes nothing allocates nothing.

#include "engine/GraphicsDeviceBase.h"

#include <vector>

class RecordingDevice final : public GraphicsDeviceBase {
public:
    struct MeshData {
        std::vector<Vector3> vertices;
        std::vector<Vector3> normals;
        std::vector<Vector2> uvs;
        std::vector<Color32> colors;
        std::vector<GfxVector4> uv2s;
        std::vector<std::int32_t> indices;
        // Uploads of each stream since creation.
        int vertexUploads = 0;
        int normalUploads = 0;
        int uvUploads = 0;
        int colorUploads = 0;
        int indexUploads = 0;
    };
    struct DrawRecord {
        int camera;
        GfxHandle object;
        GfxHandle mesh;
        GfxHandle material;
        int renderQueue;
        GfxAffine world;
        int drawCall; // objects drawn together share it; counts from 0 in each frame
    };

    // A blit as the device was asked for it.
    struct BlitRecord {
        GfxHandle source;
        GfxHandle destination; // 0: the screen
        GfxHandle material;
        int pass;
    };

    RecordingDevice();

    std::string VersionText() const override { return "OpenGL ES 3.0 (recording device)"; }
    std::string DeviceName() const override { return "Recording device"; }
    std::string VendorName() const override { return "Quelmir"; }

    // Every shader of the table runs, unless a test says one does not (a machine without the feature), except
    // "BatchedGeo": the batched passengers take their CPU path here, so that a recorded frame holds their
    // vertices (a test may turn it on).
    bool IsShaderSupported(GfxHandle shader) override;
    void SetShaderSupported(std::string_view name, bool supported);
    // Recorded in order; the list is cleared at the start of each Render (blits outside one pile up).
    bool Blit(GfxHandle source, GfxHandle destination, GfxHandle material, int pass) override;
    const std::vector<BlitRecord>& Blits() const { return blits; }

    // A camera drawn outside a Render: what it drew is recorded as a frame of its own (CameraRenders()).
    bool RenderCamera(int index, int pixelWidth, int pixelHeight) override;
    struct CameraRender {
        int camera;
        GfxHandle target;
        int objects; // what it drew
    };
    const std::vector<CameraRender>& CameraRenders() const { return cameraRenders; }

    void Render(int pixelWidth, int pixelHeight) override;
    // Recorded frames have no pixels.
    bool ReadPixels(int, int, int, int, std::vector<std::uint8_t>&) override { return false; }

    // Null for a stale handle.
    const MeshData* Data(GfxHandle mesh) const;
    const std::vector<std::uint8_t>* Pixels(GfxHandle texture) const;
    // What the last Render drew, cameras in depth order, each in render-queue order.
    const std::vector<DrawRecord>& LastFrame() const { return lastFrame; }
    int RenderCount() const { return renders; }
    int LastWidth() const { return lastWidth; }
    int LastHeight() const { return lastHeight; }

private:
    void OnMeshCreated(std::uint32_t index) override;
    void OnMeshDestroyed(std::uint32_t index) override;
    void OnMeshData(std::uint32_t index, int stream, const void* data, int count) override;
    void OnTextureCreated(std::uint32_t index, const std::uint8_t* pixels) override;
    void OnTextureDestroyed(std::uint32_t index) override;
    void OnTextureUpdated(std::uint32_t index, const std::uint8_t* pixels) override;

    std::vector<MeshData> meshData;                // by mesh pool index
    std::vector<std::vector<std::uint8_t>> texels; // by texture pool index
    std::vector<DrawRecord> lastFrame;
    std::vector<BlitRecord> blits;
    std::vector<CameraRender> cameraRenders;
    std::vector<int> unsupportedShaders; // engine shader indices
    std::vector<DrawItem> scratch;
    std::vector<DrawBatch> batches;
    std::vector<int> cameraOrder;
    int renders = 0;
    int lastWidth = 0;
    int lastHeight = 0;
};
