#include "engine/GraphicsDeviceBase.h"

#include "engine/EngineShaders.h"

#include <algorithm>
#include <cmath>

GfxAffine GfxAffine::Then(const GfxAffine& o) const {
    GfxAffine r;
    r.a = o.a * a + o.c * b;
    r.b = o.b * a + o.d * b;
    r.c = o.a * c + o.c * d;
    r.d = o.b * c + o.d * d;
    r.tx = o.a * tx + o.c * ty + o.tx;
    r.ty = o.b * tx + o.d * ty + o.ty;
    return r;
}

float GraphicsDeviceBase::MaterialInfo::Float(int id) const {
    for (const auto& [key, value] : floats) {
        if (key == id) {
            return value;
        }
    }
    return 0.0f;
}

Color GraphicsDeviceBase::MaterialInfo::ColorValue(int id, Color fallback) const {
    for (const auto& [key, value] : colors) {
        if (key == id) {
            return value;
        }
    }
    return fallback;
}

GfxHandle GraphicsDeviceBase::MakeHandle(Kind kind, std::uint32_t index, std::uint32_t generation) {
    return (static_cast<std::uint32_t>(kind) << 28) | ((generation & 0xffu) << 20) | (index & 0xfffffu);
}

template <typename T> T* GraphicsDeviceBase::Lookup(Pool<T>& pool, Kind kind, GfxHandle handle) {
    if ((handle >> 28) != static_cast<std::uint32_t>(kind)) {
        return nullptr;
    }
    std::uint32_t index = IndexOf(handle);
    if (index >= pool.entries.size()) {
        return nullptr;
    }
    auto& e = pool.entries[index];
    if (!e.alive || (e.generation & 0xffu) != ((handle >> 20) & 0xffu)) {
        return nullptr;
    }
    return &e.value;
}

template <typename T> const T* GraphicsDeviceBase::Lookup(const Pool<T>& pool, Kind kind, GfxHandle handle) {
    return Lookup(const_cast<Pool<T>&>(pool), kind, handle);
}

template <typename T> GfxHandle GraphicsDeviceBase::Add(Pool<T>& pool, Kind kind, T value, std::uint32_t* indexOut) {
    std::uint32_t index;
    if (!pool.freeList.empty()) {
        index = pool.freeList.back();
        pool.freeList.pop_back();
    } else {
        index = static_cast<std::uint32_t>(pool.entries.size());
        pool.entries.emplace_back();
    }
    auto& e = pool.entries[index];
    e.value = std::move(value);
    e.alive = true;
    if (indexOut) {
        *indexOut = index;
    }
    return MakeHandle(kind, index, e.generation);
}

template <typename T> bool GraphicsDeviceBase::Remove(Pool<T>& pool, Kind kind, GfxHandle handle) {
    if (!Lookup(pool, kind, handle)) {
        return false;
    }
    std::uint32_t index = IndexOf(handle);
    auto& e = pool.entries[index];
    e.alive = false;
    e.value = T{};
    // Generation 0 never appears in a handle, so that a zeroed handle cannot match.
    e.generation = (e.generation + 1) & 0xffu;
    if (e.generation == 0) {
        e.generation = 1;
    }
    pool.freeList.push_back(index);
    return true;
}

GraphicsDeviceBase::GraphicsDeviceBase() : propertyNames{"_Color", "_fringeScale", "_MainTex"} {}

int GraphicsDeviceBase::PropertyToId(std::string_view name) {
    for (std::size_t i = 0; i < propertyNames.size(); ++i) {
        if (propertyNames[i] == name) {
            return static_cast<int>(i);
        }
    }
    propertyNames.emplace_back(name);
    return static_cast<int>(propertyNames.size() - 1);
}

GfxHandle GraphicsDeviceBase::FindShader(std::string_view name) {
    int index = EngineShaderIndex(name);
    if (index < 0) {
        return 0;
    }
    return MakeHandle(KindShader, static_cast<std::uint32_t>(index), 1);
}

GfxHandle GraphicsDeviceBase::CreateTexture(int width, int height, TextureFormat format, TextureFilter filter,
                                            const std::uint8_t* pixels) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        return 0;
    }
    std::uint32_t index = 0;
    GfxHandle h = Add(textures, KindTexture, TextureInfo{width, height, format, filter, false}, &index);
    OnTextureCreated(index, pixels);
    return h;
}

GfxHandle GraphicsDeviceBase::CreateRenderTexture(int width, int height) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        return 0;
    }
    std::uint32_t index = 0;
    GfxHandle h = Add(textures, KindTexture,
                      TextureInfo{width, height, TextureFormat::RGBA32, TextureFilter::Bilinear, true}, &index);
    OnTextureCreated(index, nullptr);
    return h;
}

void GraphicsDeviceBase::UpdateTexture(GfxHandle texture, const std::uint8_t* pixels) {
    const TextureInfo* info = Lookup(textures, KindTexture, texture);
    if (info && pixels && !info->isRenderTarget) {
        OnTextureUpdated(IndexOf(texture), pixels);
    }
}

void GraphicsDeviceBase::DestroyTexture(GfxHandle texture) {
    if (Lookup(textures, KindTexture, texture)) {
        OnTextureDestroyed(IndexOf(texture));
        Remove(textures, KindTexture, texture);
    }
}

GfxHandle GraphicsDeviceBase::CreateMesh(bool isDynamic) {
    MeshInfo info;
    info.isDynamic = isDynamic;
    std::uint32_t index = 0;
    GfxHandle h = Add(meshes, KindMesh, info, &index);
    OnMeshCreated(index);
    return h;
}

void GraphicsDeviceBase::DestroyMesh(GfxHandle mesh) {
    if (Lookup(meshes, KindMesh, mesh)) {
        OnMeshDestroyed(IndexOf(mesh));
        Remove(meshes, KindMesh, mesh);
    }
}

void GraphicsDeviceBase::ClearMesh(GfxHandle mesh) {
    if (MeshInfo* m = Lookup(meshes, KindMesh, mesh)) {
        bool dynamic = m->isDynamic;
        *m = MeshInfo{};
        m->isDynamic = dynamic;
        OnMeshData(IndexOf(mesh), StreamClear, nullptr, 0);
    }
}

void GraphicsDeviceBase::SetMeshVertices(GfxHandle mesh, const Vector3* vertices, int count) {
    if (MeshInfo* m = Lookup(meshes, KindMesh, mesh); m && count >= 0) {
        m->vertexCount = count;
        OnMeshData(IndexOf(mesh), StreamVertices, vertices, count);
    }
}

void GraphicsDeviceBase::SetMeshNormals(GfxHandle mesh, const Vector3* normals, int count) {
    if (MeshInfo* m = Lookup(meshes, KindMesh, mesh); m && count >= 0) {
        m->hasNormals = count > 0;
        OnMeshData(IndexOf(mesh), StreamNormals, normals, count);
    }
}

void GraphicsDeviceBase::SetMeshUVs(GfxHandle mesh, const Vector2* uvs, int count) {
    if (MeshInfo* m = Lookup(meshes, KindMesh, mesh); m && count >= 0) {
        m->hasUVs = count > 0;
        OnMeshData(IndexOf(mesh), StreamUVs, uvs, count);
    }
}

void GraphicsDeviceBase::SetMeshColors(GfxHandle mesh, const Color32* colors, int count) {
    if (MeshInfo* m = Lookup(meshes, KindMesh, mesh); m && count >= 0) {
        m->hasColors = count > 0;
        OnMeshData(IndexOf(mesh), StreamColors, colors, count);
    }
}

void GraphicsDeviceBase::SetMeshUV2s(GfxHandle mesh, const GfxVector4* uvs, int count) {
    if (MeshInfo* m = Lookup(meshes, KindMesh, mesh); m && count >= 0) {
        m->hasUV2s = count > 0;
        OnMeshData(IndexOf(mesh), StreamUV2s, uvs, count);
    }
}

void GraphicsDeviceBase::SetMeshIndices(GfxHandle mesh, const std::int32_t* indices, int count) {
    if (MeshInfo* m = Lookup(meshes, KindMesh, mesh); m && count >= 0) {
        m->indexCount = count - count % 3;
        OnMeshData(IndexOf(mesh), StreamIndices, indices, m->indexCount);
    }
}

GfxHandle GraphicsDeviceBase::CreateMaterial(GfxHandle shader, GfxHandle mainTexture) {
    if ((shader >> 28) != KindShader || static_cast<int>(IndexOf(shader)) >= EngineShaderCount()) {
        return 0;
    }
    MaterialInfo info;
    info.shader = shader;
    info.shaderIndex = static_cast<int>(IndexOf(shader));
    info.texture = Lookup(textures, KindTexture, mainTexture) ? mainTexture : 0;
    return Add(materials, KindMaterial, std::move(info), nullptr);
}

void GraphicsDeviceBase::DestroyMaterial(GfxHandle material) {
    Remove(materials, KindMaterial, material);
}

void GraphicsDeviceBase::SetMaterialRenderQueue(GfxHandle material, int renderQueue) {
    if (MaterialInfo* m = Lookup(materials, KindMaterial, material)) {
        m->renderQueue = renderQueue;
    }
}

void GraphicsDeviceBase::SetMaterialFloat(GfxHandle material, int propertyId, float value) {
    if (MaterialInfo* m = Lookup(materials, KindMaterial, material)) {
        for (auto& [key, stored] : m->floats) {
            if (key == propertyId) {
                stored = value;
                return;
            }
        }
        m->floats.emplace_back(propertyId, value);
    }
}

void GraphicsDeviceBase::SetMaterialColor(GfxHandle material, int propertyId, Color value) {
    if (MaterialInfo* m = Lookup(materials, KindMaterial, material)) {
        for (auto& [key, stored] : m->colors) {
            if (key == propertyId) {
                stored = value;
                return;
            }
        }
        m->colors.emplace_back(propertyId, value);
    }
}

void GraphicsDeviceBase::SetMaterialTexture(GfxHandle material, GfxHandle texture) {
    if (MaterialInfo* m = Lookup(materials, KindMaterial, material)) {
        m->texture = Lookup(textures, KindTexture, texture) ? texture : 0;
    }
}

void GraphicsDeviceBase::SetMaterialVectorArray(GfxHandle material, int propertyId, const GfxVector4* values,
                                                int count) {
    MaterialInfo* m = Lookup(materials, KindMaterial, material);
    if (!m || propertyId < 0 || count < 0 || (count > 0 && !values)) {
        return;
    }
    for (auto& [key, stored] : m->vectorArrays) {
        if (key == propertyId) {
            // Same length every frame: the room is kept.
            stored.assign(values, values + count);
            return;
        }
    }
    m->vectorArrays.emplace_back(propertyId, std::vector<GfxVector4>(values, values + count));
}

GfxHandle GraphicsDeviceBase::CreateObject(GfxHandle parent, int layer) {
    ObjectInfo info;
    info.parent = Lookup(objects, KindObject, parent) ? parent : 0;
    info.layer = layer;
    info.sequence = nextSequence++;
    return Add(objects, KindObject, std::move(info), nullptr);
}

void GraphicsDeviceBase::DestroyObject(GfxHandle object) {
    if (!Lookup(objects, KindObject, object)) {
        return;
    }
    // Children first; collected before removal since removal changes nothing else of the pool.
    std::vector<GfxHandle> children;
    for (std::uint32_t i = 0; i < objects.entries.size(); ++i) {
        const auto& e = objects.entries[i];
        if (e.alive && e.value.parent == object) {
            children.push_back(MakeHandle(KindObject, i, e.generation));
        }
    }
    for (GfxHandle child : children) {
        DestroyObject(child);
    }
    Remove(objects, KindObject, object);
}

void GraphicsDeviceBase::SetObjectActive(GfxHandle object, bool active) {
    if (ObjectInfo* o = Lookup(objects, KindObject, object)) {
        o->active = active;
    }
}

void GraphicsDeviceBase::SetObjectLayer(GfxHandle object, int layer) {
    if (ObjectInfo* o = Lookup(objects, KindObject, object)) {
        o->layer = layer;
    }
}

void GraphicsDeviceBase::SetObjectMaskUse(GfxHandle object, MaskUse use) {
    if (ObjectInfo* o = Lookup(objects, KindObject, object)) {
        o->mask = use == MaskUse::Mark ? MaskUse::None : use;
    }
}

void GraphicsDeviceBase::SetObjectPlacement(GfxHandle object, float x, float y, float rotationDegrees, float scaleX,
                                            float scaleY) {
    if (ObjectInfo* o = Lookup(objects, KindObject, object)) {
        float r = rotationDegrees * 0.017453292519943295f;
        float cs = std::cos(r);
        float sn = std::sin(r);
        o->local = GfxAffine{cs * scaleX, sn * scaleX, -sn * scaleY, cs * scaleY, x, y};
    }
}

void GraphicsDeviceBase::SetObjectMesh(GfxHandle object, GfxHandle mesh) {
    if (ObjectInfo* o = Lookup(objects, KindObject, object)) {
        o->mesh = mesh;
    }
}

void GraphicsDeviceBase::SetObjectMaterial(GfxHandle object, GfxHandle material) {
    if (ObjectInfo* o = Lookup(objects, KindObject, object)) {
        o->material = material;
    }
}

void GraphicsDeviceBase::SetCamera(int index, const CameraDesc& camera) {
    if (index >= 0 && index < CameraCount) {
        cameras[static_cast<std::size_t>(index)] = camera;
    }
}

const GraphicsDeviceBase::MeshInfo* GraphicsDeviceBase::Mesh(GfxHandle mesh) const {
    return Lookup(meshes, KindMesh, mesh);
}

const GraphicsDeviceBase::TextureInfo* GraphicsDeviceBase::Texture(GfxHandle texture) const {
    return Lookup(textures, KindTexture, texture);
}

const GraphicsDeviceBase::MaterialInfo* GraphicsDeviceBase::Material(GfxHandle material) const {
    return Lookup(materials, KindMaterial, material);
}

const GraphicsDeviceBase::ObjectInfo* GraphicsDeviceBase::Object(GfxHandle object) const {
    return Lookup(objects, KindObject, object);
}

namespace {
template <typename P> int CountAlive(const P& pool) {
    int n = 0;
    for (const auto& e : pool.entries) {
        n += e.alive ? 1 : 0;
    }
    return n;
}
} // namespace

int GraphicsDeviceBase::LiveObjectCount() const {
    return CountAlive(objects);
}

int GraphicsDeviceBase::LiveMeshCount() const {
    return CountAlive(meshes);
}

int GraphicsDeviceBase::LiveMaterialCount() const {
    return CountAlive(materials);
}

bool GraphicsDeviceBase::IsActiveInHierarchy(GfxHandle object) const {
    int guard = 64;
    for (const ObjectInfo* o = Object(object); o; o = Object(o->parent)) {
        if (!o->active || --guard == 0) {
            return false;
        }
        if (o->parent == 0) {
            return true;
        }
    }
    return false;
}

GfxAffine GraphicsDeviceBase::WorldPlacement(GfxHandle object) const {
    GfxAffine world;
    int guard = 64;
    for (const ObjectInfo* o = Object(object); o && guard-- > 0; o = Object(o->parent)) {
        world = world.Then(o->local);
    }
    return world;
}

void GraphicsDeviceBase::BuildDrawList(int index, std::vector<DrawItem>& out) const {
    out.clear();
    const CameraDesc& camera = cameras[static_cast<std::size_t>(index)];
    for (std::uint32_t i = 0; i < objects.entries.size(); ++i) {
        const auto& e = objects.entries[i];
        if (!e.alive || e.value.mesh == 0 || e.value.material == 0) {
            continue;
        }
        const ObjectInfo& o = e.value;
        if (o.layer < 0 || o.layer > 31 || (camera.cullingMask & (1u << o.layer)) == 0) {
            continue;
        }
        GfxHandle handle = MakeHandle(KindObject, i, e.generation);
        const MaterialInfo* material = Material(o.material);
        const MeshInfo* mesh = Mesh(o.mesh);
        if (!material || !mesh || mesh->indexCount == 0 || mesh->vertexCount == 0 || !IsActiveInHierarchy(handle)) {
            continue;
        }
        MaskUse mask = material->shaderIndex >= 0 ? EngineShaderAt(material->shaderIndex).mask : MaskUse::None;
        if (mask != MaskUse::Mark && o.mask != MaskUse::None) {
            mask = o.mask;
        }
        out.push_back(DrawItem{handle, o.mesh, o.material, material->renderQueue, o.sequence, WorldPlacement(handle),
                               mask, o.layer});
    }
    std::sort(out.begin(), out.end(), [](const DrawItem& x, const DrawItem& y) {
        return x.renderQueue != y.renderQueue ? x.renderQueue < y.renderQueue : x.sequence < y.sequence;
    });
}

namespace {
// Whether two property lists hold the same pairs (in any order), leaving out the key `skip`.
template <typename V>
bool SameProperties(const std::vector<std::pair<int, V>>& x, const std::vector<std::pair<int, V>>& y, int skip) {
    auto contains = [skip](const std::vector<std::pair<int, V>>& list, const std::pair<int, V>& entry) {
        if (entry.first == skip) {
            return true;
        }
        for (const auto& other : list) {
            if (other.first == entry.first) {
                return other.second == entry.second;
            }
        }
        return false;
    };
    for (const auto& entry : x) {
        if (!contains(y, entry)) {
            return false;
        }
    }
    for (const auto& entry : y) {
        if (!contains(x, entry)) {
            return false;
        }
    }
    return true;
}
} // namespace

bool GraphicsDeviceBase::CanDrawTogether(const DrawItem& first, const DrawItem& next) const {
    if (first.mesh != next.mesh || first.mask != next.mask ||
        (first.mask != MaskUse::None && (first.layer & 7) != (next.layer & 7))) {
        return false;
    }
    if (first.material == next.material) {
        return true;
    }
    const MaterialInfo* x = Material(first.material);
    const MaterialInfo* y = Material(next.material);
    return x && y && x->shaderIndex == y->shaderIndex && x->texture == y->texture && x->vectorArrays.empty() &&
           y->vectorArrays.empty() && SameProperties(x->floats, y->floats, -1) &&
           SameProperties(x->colors, y->colors, 0 /* "_Color" */) &&
           SameProperties(x->textureProperties, y->textureProperties, -1);
}

void GraphicsDeviceBase::GroupDrawList(const std::vector<DrawItem>& items, std::vector<DrawBatch>& out) const {
    out.clear();
    const int count = static_cast<int>(items.size());
    for (int i = 0; i < count;) {
        int n = 1;
        while (i + n < count && n < MaxBatchInstances &&
               CanDrawTogether(items[static_cast<std::size_t>(i)], items[static_cast<std::size_t>(i + n)])) {
            ++n;
        }
        out.push_back(DrawBatch{i, n});
        i += n;
    }
}

void GraphicsDeviceBase::CameraOrder(std::vector<int>& order) const {
    order.clear();
    for (int i = 0; i < CameraCount; ++i) {
        if (cameras[static_cast<std::size_t>(i)].enabled) {
            order.push_back(i);
        }
    }
    std::sort(order.begin(), order.end(), [this](int x, int y) {
        const auto& cx = cameras[static_cast<std::size_t>(x)];
        const auto& cy = cameras[static_cast<std::size_t>(y)];
        return cx.depth != cy.depth ? cx.depth < cy.depth : x < y;
    });
}

void GraphicsDeviceBase::SetCameraPreRender(int index, std::function<void()> callback) {
    if (index >= 0 && index < CameraCount) {
        preRender[static_cast<std::size_t>(index)] = std::move(callback);
    }
}

void GraphicsDeviceBase::RunPreRender(int index) const {
    if (index >= 0 && index < CameraCount && preRender[static_cast<std::size_t>(index)]) {
        preRender[static_cast<std::size_t>(index)]();
    }
}

void GraphicsDeviceBase::SetMaterialTextureProperty(GfxHandle material, int propertyId, GfxHandle texture) {
    MaterialInfo* m = Lookup(materials, KindMaterial, material);
    if (!m || propertyId < 0) {
        return;
    }
    for (auto& entry : m->textureProperties) {
        if (entry.first == propertyId) {
            entry.second = texture;
            return;
        }
    }
    m->textureProperties.emplace_back(propertyId, texture);
}
