/*
 * Turns a buffer of values into a strip of quads with two mesh vertices per point. Start fixes the
 * number of points and builds the mesh, colours and indices; after that, the data handlers move
 * the points and Redraw rewrites the vertices. DrawFFTModule supplies its own point count and
 * heights but shares the ribbon code. Without a graphics device the points are still updated and
 * nothing is drawn.
 */
#include "framework/DrawAudioModule.h"

#include "engine/Engine.h"
#include "framework/FStage.h"

#include <algorithm>
#include <cmath>

namespace {

Color32 Mix(Color32 a, Color32 b, float t) {
    const auto lerp = [t](std::uint8_t x, std::uint8_t y) {
        // The difference is taken in float, so a falling channel doesn't wrap: 200 to 100 at t =
        // 0.25 gives 175.
        return static_cast<std::uint8_t>(std::lround(static_cast<float>(x) + (static_cast<float>(y) - x) * t));
    };
    return Color32(lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b), lerp(a.a, b.a));
}

} // namespace

DrawAudioModule::DrawAudioModule() = default;

// The object goes before the mesh and material it refers to. A zero handle means that Start never
// made that resource.
DrawAudioModule::~DrawAudioModule() {
    if (device) {
        if (object) {
            device->DestroyObject(object);
        }
        if (mesh) {
            device->DestroyMesh(mesh);
        }
        if (material) {
            device->DestroyMaterial(material);
        }
    }
}

int DrawAudioModule::VertexCount() const {
    return static_cast<int>(Data().size());
}

void DrawAudioModule::Start(FStage& stage, int layer, Vector2 position) {
    device = Engine::Get().GraphicsPtr();
    // Read once, so the data must have its final size before Start. At least two points give one
    // quad and keep count - 1 above zero.
    const int count = std::max(2, VertexCount());
    points.assign(static_cast<std::size_t>(count), Vector2(0.0f, 0.0f));
    for (int i = 0; i < count; ++i) {
        points[static_cast<std::size_t>(i)].x = xFactor * static_cast<float>(i);
    }
    vertices.assign(static_cast<std::size_t>(count) * 2, Vector3(0, 0, 0));
    colors.assign(vertices.size(), startColor);
    if (!device) {
        return; // nothing to draw on: the points still follow the data
    }
    mesh = device->CreateMesh(true);
    std::vector<std::int32_t> indices;
    indices.reserve(static_cast<std::size_t>(count - 1) * 6);
    for (std::int32_t i = 0; i + 1 < count; ++i) {
        const std::int32_t v = i * 2;
        // Each point owns vertices 2i and 2i + 1, so a quad spans four consecutive ones: for i = 0
        // the triangles are 0, 1, 3 and 3, 2, 0.
        indices.insert(indices.end(), {v, v + 1, v + 3, v + 3, v + 2, v});
    }
    for (int i = 0; i < count; ++i) {
        const float t = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.0f;
        colors[static_cast<std::size_t>(2 * i)] = colors[static_cast<std::size_t>(2 * i + 1)] = Mix(startColor, endColor, t);
    }
    // Vertices are uploaded first, so the colours and indices that follow refer to vertices the
    // mesh already has.
    Redraw();
    device->SetMeshColors(mesh, colors.data(), static_cast<int>(colors.size()));
    device->SetMeshIndices(mesh, indices.data(), static_cast<int>(indices.size()));
    material = device->CreateMaterial(device->FindShader("Corvane/SolidColored"), 0);
    object = device->CreateObject(stage.transform(), layer);
    device->SetObjectMesh(object, mesh);
    device->SetObjectMaterial(object, material);
    device->SetObjectPlacement(object, position.x, position.y, 0.0f, 1.0f, 1.0f);
    if (handleNoMoreDataInStart) {
        HandleNoMoreData();
    }
}

void DrawAudioModule::Redraw() {
    const int count = static_cast<int>(points.size());
    for (int i = 0; i < count; ++i) {
        // The direction at a point runs from its previous to its next neighbour; clamping the
        // index makes the two ends use their single neighbour.
        const Vector2 before = points[static_cast<std::size_t>(std::max(0, i - 1))];
        const Vector2 after = points[static_cast<std::size_t>(std::min(count - 1, i + 1))];
        Vector2 along(after.x - before.x, after.y - before.y);
        const float length = std::sqrt(along.x * along.x + along.y * along.y);
        // The direction turned by 90 degrees. Coinciding neighbours, as with an xFactor of 0,
        // would divide by zero, so they get a normal straight up.
        const Vector2 normal = length > 0.0f ? Vector2(-along.y / length, along.x / length) : Vector2(0.0f, 1.0f);
        const float t = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.0f;
        // Half the width goes to either side: a width of 1 on a flat line puts the vertices at y =
        // 0.5 and -0.5.
        const float half = 0.5f * (lineWidthStart + (lineWidthEnd - lineWidthStart) * t);
        const Vector2 p = points[static_cast<std::size_t>(i)];
        vertices[static_cast<std::size_t>(2 * i)] = Vector3(p.x + normal.x * half, p.y + normal.y * half, 0.0f);
        vertices[static_cast<std::size_t>(2 * i + 1)] = Vector3(p.x - normal.x * half, p.y - normal.y * half, 0.0f);
    }
    if (device && mesh) {
        device->SetMeshVertices(mesh, vertices.data(), static_cast<int>(vertices.size()));
    }
}

void DrawAudioModule::HandleAudioDataUpdate() {
    const std::vector<float>& values = Data();
    // A shorter buffer leaves the remaining points where they were; surplus values are not drawn.
    const std::size_t count = std::min(values.size(), points.size());
    for (std::size_t i = 0; i < count; ++i) {
        points[i] = Vector2(xFactor * static_cast<float>(i), values[i] * yFactor);
    }
    Redraw();
}

void DrawAudioModule::HandleNoMoreData() {
    for (std::size_t i = 0; i < points.size(); ++i) {
        points[i] = Vector2(xFactor * static_cast<float>(i), 0.0f);
    }
    Redraw();
}

// The last bin is exclusive: bins 4 to 20 give 16 points. The module is held by raw pointer and
// must outlive this object.
int DrawFFTModule::VertexCount() const {
    return std::max(0, fftModule->LastOutputBinIndex - fftModule->FirstOutputBinIndex);
}

void DrawFFTModule::HandleAudioDataUpdate() {
    std::vector<float>& values = MutableData();
    fftModule->RealFFT(values);
    const int from = fftModule->FirstOutputBinIndex;
    const std::size_t count = std::min(points.size(), values.size() - static_cast<std::size_t>(std::max(0, from)));
    for (std::size_t i = 0; i < count; ++i) {
        // Point 0 shows the first output bin, not bin 0, so x starts at 0 whatever band is chosen.
        points[i] = Vector2(xFactor * static_cast<float>(i), values[i + static_cast<std::size_t>(from)] * yFactor);
    }
    std::fill(values.begin(), values.end(), 0.0f);
    Redraw();
}

void DrawFFTModule::HandleNoMoreData() {
    DrawAudioModule::HandleNoMoreData();
}
