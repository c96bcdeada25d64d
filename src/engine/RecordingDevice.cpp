/*
 * A graphics device that draws nothing: it keeps copies of uploaded mesh streams and texels and
 * records what would have been drawn. The On... methods fill slots found by resource index, which
 * Data and Pixels look up again from a handle. Render walks the cameras in order, builds and
 * groups each one's draw list, and stores one record per item.
 */
#include "engine/RecordingDevice.h"

#include "engine/EngineShaders.h"

#include <algorithm>

namespace {
// count is in elements of T, not bytes. Null data or a count of zero or less empties the stream.
template <typename T> void Store(std::vector<T>& into, const void* data, int count) {
    const T* p = static_cast<const T*>(data);
    if (!p || count <= 0) {
        into.clear();
        return;
    }
    into.assign(p, p + count);
}
} // namespace

RecordingDevice::RecordingDevice() {
    // This shader is reported as unsupported until SetShaderSupported turns it on.
    SetShaderSupported("BatchedGeo", false);
}

// A reused index starts over with empty streams and upload counters.
void RecordingDevice::OnMeshCreated(std::uint32_t index) {
    if (meshData.size() <= index) {
        meshData.resize(index + 1);
    }
    meshData[index] = MeshData{};
}

void RecordingDevice::OnMeshDestroyed(std::uint32_t index) {
    meshData[index] = MeshData{};
}

void RecordingDevice::OnMeshData(std::uint32_t index, int stream, const void* data, int count) {
    MeshData& m = meshData[index];
    switch (stream) {
    case StreamVertices:
        Store(m.vertices, data, count);
        ++m.vertexUploads;
        break;
    case StreamNormals:
        Store(m.normals, data, count);
        ++m.normalUploads;
        break;
    case StreamUVs:
        Store(m.uvs, data, count);
        ++m.uvUploads;
        break;
    case StreamColors:
        Store(m.colors, data, count);
        ++m.colorUploads;
        break;
    case StreamUV2s:
        Store(m.uv2s, data, count);
        break;
    case StreamIndices:
        Store(m.indices, data, count);
        ++m.indexUploads;
        break;
    // Any other stream value empties all six streams but leaves the upload counters as they are.
    default:
        m.vertices.clear();
        m.normals.clear();
        m.uvs.clear();
        m.colors.clear();
        m.uv2s.clear();
        m.indices.clear();
        break;
    }
}

// `pixels` must hold as many bytes as the texture got at creation, since the stored size sets the
// length of the copy.
void RecordingDevice::OnTextureUpdated(std::uint32_t index, const std::uint8_t* pixels) {
    if (index < texels.size()) {
        std::copy(pixels, pixels + texels[index].size(), texels[index].begin());
    }
}

void RecordingDevice::OnTextureCreated(std::uint32_t index, const std::uint8_t* pixels) {
    if (texels.size() <= index) {
        texels.resize(index + 1);
    }
    // The size comes from the texture's entry, which must therefore be filled in before this call.
    // A 4 x 4 Alpha8 texture takes 16 bytes, any other format 64; without pixels they are all
    // zero.
    const TextureInfo& t = textures.entries[index].value;
    std::size_t bytes = static_cast<std::size_t>(t.width) * static_cast<std::size_t>(t.height) *
                        (t.format == TextureFormat::Alpha8 ? 1u : 4u);
    if (pixels) {
        texels[index].assign(pixels, pixels + bytes);
    } else {
        texels[index].assign(bytes, 0);
    }
}

void RecordingDevice::OnTextureDestroyed(std::uint32_t index) {
    texels[index].clear();
    texels[index].shrink_to_fit();
}

// The pointer goes into meshData, so creating another mesh may invalidate it.
const RecordingDevice::MeshData* RecordingDevice::Data(GfxHandle mesh) const {
    return Mesh(mesh) ? &meshData[IndexOf(mesh)] : nullptr;
}

const std::vector<std::uint8_t>* RecordingDevice::Pixels(GfxHandle texture) const {
    return Texture(texture) ? &texels[IndexOf(texture)] : nullptr;
}

void RecordingDevice::Render(int pixelWidth, int pixelHeight) {
    ++renders;
    lastWidth = pixelWidth;
    lastHeight = pixelHeight;
    lastFrame.clear();
    // Cleared before the cameras run, so blits made during this Render stay readable until the
    // next one.
    blits.clear();
    drawCalls = 0;
    CameraOrder(cameraOrder);
    for (int camera : cameraOrder) {
        RunPreRender(camera);
        BuildDrawList(camera, scratch);
        GroupDrawList(scratch, batches);
        for (const DrawBatch& batch : batches) {
            for (int i = batch.first; i < batch.first + batch.count; ++i) {
                const DrawItem& item = scratch[static_cast<std::size_t>(i)];
                lastFrame.push_back(
                    DrawRecord{camera, item.object, item.mesh, item.material, item.renderQueue, item.world, drawCalls});
            }
            // Counted per batch, not per item: batches of 3 and 2 items give five records numbered
            // 0, 0, 0, 1, 1 and a total of 2.
            ++drawCalls;
        }
    }
}

bool RecordingDevice::RenderCamera(int index, int, int) {
    if (index < 0 || index >= CameraCount) {
        return false;
    }
    // Overwrites the scratch list that Render uses too; Render builds its own list only after
    // RunPreRender, so a call from there does not disturb it. lastFrame and drawCalls stay
    // unchanged.
    BuildDrawList(index, scratch);
    cameraRenders.push_back(CameraRender{index, Camera(index).target, static_cast<int>(scratch.size())});
    return true;
}

bool RecordingDevice::IsShaderSupported(GfxHandle shader) {
    if (!shader) {
        return false;
    }
    const int index = static_cast<int>(IndexOf(shader));
    // The list holds only the exceptions, so a shader not named in it counts as supported.
    return std::find(unsupportedShaders.begin(), unsupportedShaders.end(), index) == unsupportedShaders.end();
}

void RecordingDevice::SetShaderSupported(std::string_view name, bool supported) {
    const int index = EngineShaderIndex(name);
    if (index < 0) {
        return;
    }
    // Adding only when absent keeps each index in the list once, so a single erase is enough to
    // support the shader again.
    auto at = std::find(unsupportedShaders.begin(), unsupportedShaders.end(), index);
    if (supported && at != unsupportedShaders.end()) {
        unsupportedShaders.erase(at);
    } else if (!supported && at == unsupportedShaders.end()) {
        unsupportedShaders.push_back(index);
    }
}

bool RecordingDevice::Blit(GfxHandle source, GfxHandle destination, GfxHandle material, int pass) {
    const MaterialInfo* m = Material(material);
    // A null destination is accepted, but a non-null one must be a live texture, and the material
    // must exist.
    if (!m || (destination && !Texture(destination))) {
        return false;
    }
    blits.push_back(BlitRecord{source, destination, material, pass});
    return true;
}
