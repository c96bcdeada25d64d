/*
 * Keeps the state common to the graphics devices in pools of textures, meshes, materials and
 * objects, and turns it into what a camera draws. The setters look a handle up and change its
 * entry. For textures and meshes, On... hooks pass the pool index and the data on to the derived
 * device. A camera's drawing is prepared by BuildDrawList, which filters and sorts the objects,
 * then by GroupDrawList, which splits that same list into instanced calls and may reorder it. With
 * mergeAcrossObjects set, grouping relies on the bounds that PlaceBounds stored while the list was
 * built, so the flag must not change between the two steps.
 */
#include "engine/GraphicsDeviceBase.h"

#include "engine/EngineShaders.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// A point goes through this placement first and through `o` second; one placement maps (x, y) to
// (a x + c y + tx, b x + d y + ty). The order matters: a move by (1, 0) followed by a scale of 2
// gives tx = 2, while scaling first and then moving gives tx = 1.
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

// A property that was never set reads as 0, so PlaceBounds adds no room for a material without a
// fringe scale.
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

// The kind takes the top 4 bits, the generation the next 8 and the index the low 20. Generation 3
// at index 5 gives 0x300005 below the kind's bits.
GfxHandle GraphicsDeviceBase::MakeHandle(Kind kind, std::uint32_t index, std::uint32_t generation) {
    return (static_cast<std::uint32_t>(kind) << 28) | ((generation & 0xffu) << 20) | (index & 0xfffffu);
}

// Answers null unless the kind, the index and the generation all fit a live entry; this is what
// makes stale handles harmless to the setters. The pointer leads into the pool's own entry, which
// Remove resets, so use it at once and do not store it.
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

// The cast only lets both versions share one search: the other overload changes nothing in the
// pool, and the result is const again here.
template <typename T> const T* GraphicsDeviceBase::Lookup(const Pool<T>& pool, Kind kind, GfxHandle handle) {
    return Lookup(const_cast<Pool<T>&>(pool), kind, handle);
}

// Takes the most recently freed slot before growing the pool. The slot keeps the generation that
// Remove gave it, so the new handle differs from the one its previous owner held.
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

// Raising the generation makes every handle given out for the old value fail in Lookup, even once
// the slot is used again. Assigning an empty value releases what the old one owned, such as a
// material's property lists.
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
    // 255 + 1 is masked to 0 and becomes 1, so a slot goes through 255 generations before one
    // repeats.
    if (e.generation == 0) {
        e.generation = 1;
    }
    pool.freeList.push_back(index);
    return true;
}

// These three names get the ids 0, 1 and 2 by their position. CanDrawTogether relies on "_Color"
// being 0 and PlaceBounds on "_fringeScale" being 1, so new names may only be added after them.
GraphicsDeviceBase::GraphicsDeviceBase() : propertyNames{"_Color", "_fringeScale", "_MainTex"} {
    batchedGeoShader = EngineShaderIndex("BatchedGeo");
}

// The id is the name's place in the list, which only grows, so an id stays valid for the life of
// the device. The search is linear; callers do better to keep the id than to ask every frame.
int GraphicsDeviceBase::PropertyToId(std::string_view name) {
    for (std::size_t i = 0; i < propertyNames.size(); ++i) {
        if (propertyNames[i] == name) {
            return static_cast<int>(i);
        }
    }
    propertyNames.emplace_back(name);
    const int id = static_cast<int>(propertyNames.size() - 1);
    // Remembered because PlaceBounds has to find the slot array and the quad's extent among a
    // material's properties by id.
    if (name == "_InstanceData") {
        instanceDataId = id;
    } else if (name == "_QuadExtent") {
        quadExtentId = id;
    }
    return id;
}

// Shaders live in no pool: the handle wraps the index in the engine's shader table, with a fixed
// generation of 1. CreateMaterial therefore checks only its kind and index.
GfxHandle GraphicsDeviceBase::FindShader(std::string_view name) {
    int index = EngineShaderIndex(name);
    if (index < 0) {
        return 0;
    }
    return MakeHandle(KindShader, static_cast<std::uint32_t>(index), 1);
}

// A size outside 1 to 16384 on either side gives handle 0 and no hook call. The entry is added
// first because the hook gets only an index and must find the size and format already stored
// there.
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

// Shares the texture pool, so its handle works wherever a texture is accepted; the isRenderTarget
// flag set here is what makes UpdateTexture refuse it.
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

// The hook comes before Remove, while the entry still describes the texture. Materials that use it
// are not touched; they keep a handle that no longer matches the slot.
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

// The handle stays valid and the dynamic flag survives the reset, since it was chosen at creation.
// With the index count back at 0, BuildDrawList leaves the mesh's objects out until it is filled
// again.
void GraphicsDeviceBase::ClearMesh(GfxHandle mesh) {
    if (MeshInfo* m = Lookup(meshes, KindMesh, mesh)) {
        bool dynamic = m->isDynamic;
        *m = MeshInfo{};
        m->isDynamic = dynamic;
        OnMeshData(IndexOf(mesh), StreamClear, nullptr, 0);
    }
}

// Also takes the box around the vertices in x and y, from which PlaceBounds starts; z plays no
// part. The box starts at the first vertex rather than at zero, else a mesh far from the origin
// would get a box reaching back to it.
void GraphicsDeviceBase::SetMeshVertices(GfxHandle mesh, const Vector3* vertices, int count) {
    if (MeshInfo* m = Lookup(meshes, KindMesh, mesh); m && count >= 0) {
        m->vertexCount = count;
        m->minX = m->minY = m->maxX = m->maxY = 0.0f;
        if (vertices && count > 0) {
            m->minX = m->maxX = vertices[0].x;
            m->minY = m->maxY = vertices[0].y;
            for (int i = 1; i < count; ++i) {
                m->minX = std::min(m->minX, vertices[i].x);
                m->maxX = std::max(m->maxX, vertices[i].x);
                m->minY = std::min(m->minY, vertices[i].y);
                m->maxY = std::max(m->maxY, vertices[i].y);
            }
        }
        OnMeshData(IndexOf(mesh), StreamVertices, vertices, count);
    }
}

// Keeps the longest normal, measured in x and y only, as the measure of how far a fringe can
// reach: (3, 4) counts as 5. PlaceBounds multiplies it by the fringe scale.
void GraphicsDeviceBase::SetMeshNormals(GfxHandle mesh, const Vector3* normals, int count) {
    if (MeshInfo* m = Lookup(meshes, KindMesh, mesh); m && count >= 0) {
        m->hasNormals = count > 0;
        m->maxNormal = 0.0f;
        for (int i = 0; normals && i < count; ++i) {
            m->maxNormal = std::max(m->maxNormal, std::sqrt(normals[i].x * normals[i].x + normals[i].y * normals[i].y));
        }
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

// Drops an incomplete last triangle: a count of 8 is stored and passed on as 6.
void GraphicsDeviceBase::SetMeshIndices(GfxHandle mesh, const std::int32_t* indices, int count) {
    if (MeshInfo* m = Lookup(meshes, KindMesh, mesh); m && count >= 0) {
        m->indexCount = count - count % 3;
        OnMeshData(IndexOf(mesh), StreamIndices, indices, m->indexCount);
    }
}

// Needs a valid shader and gives 0 without one, but accepts a missing or stale texture and stores
// it as 0.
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

// No hook is called. Objects that name the material keep the stale handle, and BuildDrawList
// passes them over.
void GraphicsDeviceBase::DestroyMaterial(GfxHandle material) {
    Remove(materials, KindMaterial, material);
}

void GraphicsDeviceBase::SetMaterialRenderQueue(GfxHandle material, int renderQueue) {
    if (MaterialInfo* m = Lookup(materials, KindMaterial, material)) {
        m->renderQueue = renderQueue;
    }
}

// Overwrites an existing entry, so that an id occurs once in the list. Float and SameProperties
// stop at the first match and would miss a later duplicate.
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

// Copies the values, so the caller's array may go away afterwards. A count of 0 still leaves an
// entry behind, and having any entry keeps the material from being grouped with other materials,
// slot batches aside.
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

// A stale parent counts as none, which places the object in the world. The sequence number, not
// the slot, records the creation order, because slots are reused.
GfxHandle GraphicsDeviceBase::CreateObject(GfxHandle parent, int layer) {
    ObjectInfo info;
    info.parent = Lookup(objects, KindObject, parent) ? parent : 0;
    info.layer = layer;
    info.sequence = nextSequence++;
    return Add(objects, KindObject, std::move(info), nullptr);
}

// Finds the children by scanning the whole pool, once for every object destroyed, so the cost
// grows with the pool as well as with the tree. Leaving no orphans matters: an object whose parent
// is gone counts as inactive but would still hold its slot.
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

// Marking is up to the shader alone, so a request for Mark is stored as None, which means the
// shader's own use.
void GraphicsDeviceBase::SetObjectMaskUse(GfxHandle object, MaskUse use) {
    if (ObjectInfo* o = Lookup(objects, KindObject, object)) {
        o->mask = use == MaskUse::Mark ? MaskUse::None : use;
    }
}

// Multiplies out the scale, then the rotation, then the move. With 90 degrees, scale (2, 1) and
// position (5, 0), the matrix is about a = 0, b = 2, c = -1, d = 0, and the point (1, 0) lands on
// (5, 2).
void GraphicsDeviceBase::SetObjectPlacement(GfxHandle object, float x, float y, float rotationDegrees, float scaleX,
                                            float scaleY) {
    if (ObjectInfo* o = Lookup(objects, KindObject, object)) {
        float r = rotationDegrees * 0.017453292519943295f;
        float cs = std::cos(r);
        float sn = std::sin(r);
        o->local = GfxAffine{cs * scaleX, sn * scaleX, -sn * scaleY, cs * scaleY, x, y};
    }
}

// The handle is stored unchecked; BuildDrawList looks it up for each list, so a mesh destroyed
// later just stops the object from being drawn.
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

// True only when the walk reaches an object without a parent and every object on the way is
// active; a stale handle ends it with false. The guard ends overlong chains: the 64th object
// brings it to 0, so at most 63 objects, itself included, can count as active.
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

// Walks from the object up to its root and applies each local placement after those already
// gathered, so the object's own comes first and the root's last.
GfxAffine GraphicsDeviceBase::WorldPlacement(GfxHandle object) const {
    GfxAffine world;
    int guard = 64;
    for (const ObjectInfo* o = Object(object); o && guard-- > 0; o = Object(o->parent)) {
        world = world.Then(o->local);
    }
    return world;
}

// Does not look at the camera's enabled flag, which CameraOrder handles, and takes `index`
// unchecked, so it must be below CameraCount.
void GraphicsDeviceBase::BuildDrawList(int index, std::vector<DrawItem>& out) const {
    out.clear();
    const CameraDesc& camera = cameras[static_cast<std::size_t>(index)];
    for (std::uint32_t i = 0; i < objects.entries.size(); ++i) {
        const auto& e = objects.entries[i];
        if (!e.alive || e.value.mesh == 0 || e.value.material == 0) {
            continue;
        }
        const ObjectInfo& o = e.value;
        // The range test has to come before the shift, since shifting a 32-bit value by a negative
        // amount or by 32 and more is undefined.
        if (o.layer < 0 || o.layer > 31 || (camera.cullingMask & (1u << o.layer)) == 0) {
            continue;
        }
        GfxHandle handle = MakeHandle(KindObject, i, e.generation);
        const MaterialInfo* material = Material(o.material);
        const MeshInfo* mesh = Mesh(o.mesh);
        // A destroyed mesh or material looks up as null and takes the object out of the list. The
        // walk through the parents comes last, as the costliest test.
        if (!material || !mesh || mesh->indexCount == 0 || mesh->vertexCount == 0 || !IsActiveInHierarchy(handle)) {
            continue;
        }
        // The object's own mask use replaces the shader's, except for a shader that makes marks,
        // which stays a mask whatever the object asks for.
        MaskUse mask = material->shaderIndex >= 0 ? EngineShaderAt(material->shaderIndex).mask : MaskUse::None;
        if (mask != MaskUse::Mark && o.mask != MaskUse::None) {
            mask = o.mask;
        }
        out.push_back(DrawItem{handle, o.mesh, o.material, material->renderQueue, o.sequence, WorldPlacement(handle),
                               mask, o.layer});
        if (mergeAcrossObjects) {
            PlaceBounds(out.back(), *material, *mesh);
        }
    }
    // The sequence settles equal render queues. Without it std::sort, which is not stable, could
    // swap such objects from frame to frame.
    std::sort(out.begin(), out.end(), [](const DrawItem& x, const DrawItem& y) {
        return x.renderQueue != y.renderQueue ? x.renderQueue < y.renderQueue : x.sequence < y.sequence;
    });
}

namespace {
// Whether two property lists hold the same pairs (in any order), leaving out the key `skip`.
template <typename V>
bool SameProperties(const std::vector<std::pair<int, V>>& x, const std::vector<std::pair<int, V>>& y, int skip) {
    // An absent property differs from one set to its default: a float stored as 0 does not match a
    // list without that key, though Float reads both as 0.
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
    // Both directions are needed: the first loop misses keys that only `y` has, the second finds
    // them.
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

// Decides whether one draw call, with one set of uniforms and textures, can serve both items. The
// render queue is not compared: items of queues 3000 and 3001 may share a call, as they keep their
// order within it.
bool GraphicsDeviceBase::CanDrawTogether(const DrawItem& first, const DrawItem& next) const {
    // Masks work by the low three bits of the layer, so layers 1 and 9 go together. Without
    // masking the layer makes no difference here.
    if (first.mask != next.mask || (first.mask != MaskUse::None && (first.layer & 7) != (next.layer & 7))) {
        return false;
    }
    // Must precede the array test below: objects sharing one material also share its arrays and
    // can be drawn together.
    if (first.mesh == next.mesh && first.material == next.material) {
        return true;
    }
    const MaterialInfo* x = Material(first.material);
    const MaterialInfo* y = Material(next.material);
    if (!x || !y || x->shaderIndex != y->shaderIndex || x->texture != y->texture) {
        return false;
    }
    // Slot batches: the slots of every item become instances of one quad, so meshes and arrays may differ.
    const bool slots = mergeAcrossObjects && x->shaderIndex == batchedGeoShader && batchedGeoShader >= 0;
    if (!slots && (first.mesh != next.mesh || !x->vectorArrays.empty() || !y->vectorArrays.empty())) {
        return false;
    }
    // The colour is left out because it travels with each instance; any other difference would
    // need its own uniforms or textures.
    return SameProperties(x->floats, y->floats, -1) && SameProperties(x->colors, y->colors, 0 /* "_Color" */) &&
           SameProperties(x->textureProperties, y->textureProperties, -1);
}

// Looking at the first item is enough, since CanDrawTogether lets only items of the same shader
// into a call. A lone item is no merged batch.
bool GraphicsDeviceBase::IsMergedSlotBatch(const DrawItem& first, int count) const {
    if (!mergeAcrossObjects || count < 2 || batchedGeoShader < 0) {
        return false;
    }
    const MaterialInfo* m = Material(first.material);
    return m && m->shaderIndex == batchedGeoShader;
}

namespace {
// Half of the world units by which placed bounds are widened, against rounding.
constexpr float BoundsMargin = 0.05f;

// Whether the parallelograms `p` and `q` (four corners each, in order) are apart along one of their edge normals.
bool SeparatedAlongEdges(const std::array<float, 8>& p, const std::array<float, 8>& q) {
    // Opposite edges of a parallelogram are parallel, so the normals of two neighbouring edges are
    // all the directions it has to offer.
    for (int edge = 0; edge < 2; ++edge) {
        const float ex = p[static_cast<std::size_t>(2 * edge + 2)] - p[static_cast<std::size_t>(2 * edge)];
        const float ey = p[static_cast<std::size_t>(2 * edge + 3)] - p[static_cast<std::size_t>(2 * edge + 1)];
        const float nx = -ey;
        const float ny = ex;
        // A shape flattened to a line or a point has edges of no length, which give no direction
        // to test.
        if (nx == 0.0f && ny == 0.0f) {
            continue;
        }
        float pMin = 0.0f, pMax = 0.0f, qMin = 0.0f, qMax = 0.0f;
        for (int k = 0; k < 4; ++k) {
            const float a = p[static_cast<std::size_t>(2 * k)] * nx + p[static_cast<std::size_t>(2 * k + 1)] * ny;
            const float b = q[static_cast<std::size_t>(2 * k)] * nx + q[static_cast<std::size_t>(2 * k + 1)] * ny;
            pMin = k == 0 ? a : std::min(pMin, a);
            pMax = k == 0 ? a : std::max(pMax, a);
            qMin = k == 0 ? b : std::min(qMin, b);
            qMax = k == 0 ? b : std::max(qMax, b);
        }
        // The normal is as long as its edge, and so the projections are scaled by that length; the
        // slack must be too. For an edge of length 4 it is 0.1 x 4 = 0.4, and a real gap of 0.2
        // shows as 0.8, which counts as apart.
        const float slack = BoundsMargin * 2.0f * std::sqrt(nx * nx + ny * ny);
        if (pMax + slack < qMin || qMax + slack < pMin) {
            return true;
        }
    }
    return false;
}

// Errs towards true, which costs at most a merge, while a wrong false could change the picture.
// The cheap box test comes first and settles most distant pairs.
bool Overlap(const GraphicsDeviceBase::DrawItem& x, const GraphicsDeviceBase::DrawItem& y) {
    if (x.unbounded || y.unbounded) {
        return true;
    }
    if (x.maxX < y.minX || y.maxX < x.minX || x.maxY < y.minY || y.maxY < x.minY) {
        return false;
    }
    // Each call tests only its first shape's edge normals, so both orders are needed; two turned
    // shapes can be apart along a normal of just one of them.
    return !SeparatedAlongEdges(x.corners, y.corners) && !SeparatedAlongEdges(y.corners, x.corners);
}
} // namespace

// Stores the item's area in world units twice: as four corners for the exact test and as an
// upright box for the quick one.
void GraphicsDeviceBase::PlaceBounds(DrawItem& item, const MaterialInfo& material, const MeshInfo& mesh) const {
    item.unbounded = false;
    const int shader = material.shaderIndex;
    // Bounds in world units mean something only if the vertex program puts its positions through
    // ToClip, which is looked for in its source text. Renaming that function would make every item
    // unbounded and end merging across what lies between.
    if (shader < 0 || !std::strstr(EngineShaderAt(shader).vertex, "ToClip(")) {
        item.unbounded = true; // a screen-space program: it may cover anything
        return;
    }
    float minX = mesh.minX, minY = mesh.minY, maxX = mesh.maxX, maxY = mesh.maxY;
    if (shader == batchedGeoShader) {
        // The slots place the quads: their extent, leaving out the transparent (free) ones.
        const std::vector<GfxVector4>* slots = nullptr;
        for (const auto& [id, values] : material.vectorArrays) {
            if (id == instanceDataId) {
                slots = &values;
            }
        }
        const float e = std::abs(material.Float(quadExtentId));
        bool any = false;
        // Three vectors make a slot: the 2 x 2 matrix, the position in the first two values, and
        // one whose fourth value is 0 for a free slot. An incomplete last slot is dropped by the
        // division.
        const std::size_t count = slots ? std::min<std::size_t>(slots->size() / 3, BatchedGeoMaxInstances) : 0;
        for (std::size_t s = 0; s < count; ++s) {
            const GfxVector4& m = (*slots)[s * 3];
            const GfxVector4& t = (*slots)[s * 3 + 1];
            if ((*slots)[s * 3 + 2][3] == 0.0f) {
                continue;
            }
            // Half the width and height of the turned quad's box. With e = 0.5 and the matrix
            // (0.7, 0.7, -0.7, 0.7), hx is 0.5 x 1.4 = 0.7, so a slot at x = 3 spans 2.3 to 3.7.
            const float hx = e * (std::abs(m[0]) + std::abs(m[2]));
            const float hy = e * (std::abs(m[1]) + std::abs(m[3]));
            minX = any ? std::min(minX, t[0] - hx) : t[0] - hx;
            maxX = any ? std::max(maxX, t[0] + hx) : t[0] + hx;
            minY = any ? std::min(minY, t[1] - hy) : t[1] - hy;
            maxY = any ? std::max(maxY, t[1] + hy) : t[1] + hy;
            any = true;
        }
        if (!any) {
            // Nothing visible: a point that overlaps nothing drawn.
            item.corners.fill(0.0f);
            item.minX = item.minY = 1.0f;
            item.maxX = item.maxY = -1.0f;
            return;
        }
    } else if (mesh.maxNormal > 0.0f) {
        // Leaves room for vertices pushed out along their normals: with a longest normal of 1 and
        // a scale of 0.25, a box from 0 to 2 becomes -0.25 to 2.25.
        const float pad = mesh.maxNormal * std::abs(material.Float(1 /* "_fringeScale" */));
        minX -= pad;
        minY -= pad;
        maxX += pad;
        maxY += pad;
    }
    if (!std::isfinite(minX) || !std::isfinite(minY) || !std::isfinite(maxX) || !std::isfinite(maxY)) {
        item.unbounded = true;
        return;
    }
    const GfxAffine& w = item.world;
    // The corners go round the box in order, as SeparatedAlongEdges takes neighbouring entries for
    // edges. Rotation and uneven scales turn the box into a parallelogram.
    const float local[8] = {minX, minY, maxX, minY, maxX, maxY, minX, maxY};
    for (int k = 0; k < 4; ++k) {
        const float x = local[2 * k];
        const float y = local[2 * k + 1];
        item.corners[static_cast<std::size_t>(2 * k)] = w.a * x + w.c * y + w.tx;
        item.corners[static_cast<std::size_t>(2 * k + 1)] = w.b * x + w.d * y + w.ty;
    }
    item.minX = item.maxX = item.corners[0];
    item.minY = item.maxY = item.corners[1];
    for (int k = 1; k < 4; ++k) {
        item.minX = std::min(item.minX, item.corners[static_cast<std::size_t>(2 * k)]);
        item.maxX = std::max(item.maxX, item.corners[static_cast<std::size_t>(2 * k)]);
        item.minY = std::min(item.minY, item.corners[static_cast<std::size_t>(2 * k + 1)]);
        item.maxY = std::max(item.maxY, item.corners[static_cast<std::size_t>(2 * k + 1)]);
    }
    // Only the box is widened; the corners stay exact, because SeparatedAlongEdges adds the same
    // total of 0.1 as its slack.
    item.minX -= BoundsMargin;
    item.minY -= BoundsMargin;
    item.maxX += BoundsMargin;
    item.maxY += BoundsMargin;
    // Finite local bounds can still overflow once placed, so the result is tested again.
    if (!std::isfinite(item.minX) || !std::isfinite(item.minY) || !std::isfinite(item.maxX) ||
        !std::isfinite(item.maxY)) {
        item.unbounded = true;
    }
}

// Every batch is a range of `items`, so `out` fits only the list as this function leaves it.
// Without mergeAcrossObjects only neighbours are joined and the list keeps its order.
void GraphicsDeviceBase::GroupDrawList(std::vector<DrawItem>& items, std::vector<DrawBatch>& out) {
    out.clear();
    const int count = static_cast<int>(items.size());
    if (!mergeAcrossObjects) {
        for (int i = 0; i < count;) {
            int n = 1;
            // Comparing with the first item of the run is enough, since being drawable together
            // rests on equal state.
            while (i + n < count && n < MaxBatchInstances &&
                   CanDrawTogether(items[static_cast<std::size_t>(i)], items[static_cast<std::size_t>(i + n)])) {
                ++n;
            }
            out.push_back(DrawBatch{i, n});
            i += n;
        }
        return;
    }
    // Each item joins the earliest call of its kind that no item between that call's start and it, in a later
    // call, overlaps; else it starts a call of its own. Calls draw in the order of their
    // first items, so whatever an item passes over in the list it does not touch.
    batchOfItem.resize(items.size());
    batchFirst.clear();
    batchSize.clear();
    for (int j = 0; j < count; ++j) {
        const DrawItem& item = items[static_cast<std::size_t>(j)];
        int joined = -1;
        int highestOverlap = -1;
        // Walks back from the item over at most MergeLookBack places, which keeps long lists from
        // costing the square of their length. Take A, B, A with both A alike: if the last A
        // overlaps B, it starts a third call; if not, it joins the first, and B is drawn after
        // both.
        for (int k = j - 1, looked = 0; k >= 0 && looked < MergeLookBack; --k, ++looked) {
            const int b = batchOfItem[static_cast<std::size_t>(k)];
            // Only an overlap with a later call than the highest so far can change the outcome, so
            // the geometry test is skipped for the others.
            if (b > highestOverlap && Overlap(item, items[static_cast<std::size_t>(k)])) {
                highestOverlap = b;
            }
            // A call is considered only at its first item. Calls are numbered by their first
            // items, so by then every item of a later call within reach has been tested for
            // overlap.
            if (batchFirst[static_cast<std::size_t>(b)] != k) {
                continue;
            }
            if (b < highestOverlap) {
                break; // every call left starts earlier still, and something in between is in the way
            }
            // The earliest call it may join: later items then find the later calls free for what lies on them.
            if (batchSize[static_cast<std::size_t>(b)] < MaxBatchInstances &&
                CanDrawTogether(items[static_cast<std::size_t>(k)], item)) {
                joined = b;
            }
        }
        if (joined < 0) {
            joined = static_cast<int>(batchFirst.size());
            batchFirst.push_back(j);
            batchSize.push_back(0);
        }
        batchOfItem[static_cast<std::size_t>(j)] = joined;
        ++batchSize[static_cast<std::size_t>(joined)];
    }
    // The items of each call side by side, calls in order, each call's items in their order.
    int offset = 0;
    for (std::size_t b = 0; b < batchSize.size(); ++b) {
        out.push_back(DrawBatch{offset, batchSize[b]});
        offset += batchSize[b];
    }
    // As many calls as items means each call holds one item, so the ranges already fit the
    // unchanged order.
    if (static_cast<int>(batchSize.size()) == count) {
        return; // nothing merged: the list stands
    }
    reordered.resize(items.size());
    for (std::size_t b = 0; b < batchSize.size(); ++b) {
        batchSize[b] = out[b].first; // from here on: the next free place of the call
    }
    // For A, B, A with the two A joined, the sizes 2 and 1 gave the ranges from 0 and 2. The items
    // go to places 0, 2 and 1, which makes the list A, A, B.
    for (int j = 0; j < count; ++j) {
        const int b = batchOfItem[static_cast<std::size_t>(j)];
        reordered[static_cast<std::size_t>(batchSize[static_cast<std::size_t>(b)]++)] = items[static_cast<std::size_t>(j)];
    }
    // Swapping rather than copying leaves the old storage in `reordered`, ready for the next call.
    items.swap(reordered);
}

// Lists the enabled cameras by ascending depth; at equal depth the lower index draws first, which
// also makes the order definite for std::sort.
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

// Replaces the earlier function; an empty one removes it, as RunPreRender tests for that before
// calling. Calling an empty std::function would throw.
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

// Unlike SetMaterialTexture, this stores the handle without checking it, so whoever binds it must
// look it up. CanDrawTogether compares these handles as plain numbers.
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
