#pragma once
// What both graphics devices keep alike: the generation-checked pools of meshes, textures, materials and draw
// objects, the property ids, the cameras, and the per-camera draw list (objects sorted by render queue, then by
// creation). The devices add what they store of mesh and texture data and how they draw.

#include "engine/GraphicsDevice.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

// An affine 2D placement: (x, y) maps to (a x + c y + tx, b x + d y + ty).
struct GfxAffine {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

    // This placement applied after `inner` (inner first).
    GfxAffine Then(const GfxAffine& outer) const;
};

class GraphicsDeviceBase : public IGraphicsDevice {
public:
    struct MeshInfo {
        bool isDynamic = false;
        int vertexCount = 0;
        int indexCount = 0;
        bool hasNormals = false;
        bool hasUVs = false;
        bool hasColors = false;
        bool hasUV2s = false;
        // The vertices' extent in the mesh's own space (valid once vertices are set), and the longest normal (a
        // fringe shader moves vertices along their normals by "_fringeScale").
        float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
        float maxNormal = 0.0f;
    };
    struct TextureInfo {
        int width = 0;
        int height = 0;
        TextureFormat format = TextureFormat::RGBA32;
        TextureFilter filter = TextureFilter::Point;
        bool isRenderTarget = false;
    };
    struct MaterialInfo {
        GfxHandle shader = 0;
        int shaderIndex = -1; // in the engine shader table
        GfxHandle texture = 0;
        int renderQueue = 2000;
        std::vector<std::pair<int, float>> floats;
        std::vector<std::pair<int, Color>> colors;
        std::vector<std::pair<int, GfxHandle>> textureProperties;
        std::vector<std::pair<int, std::vector<GfxVector4>>> vectorArrays;

        // 0 (or white for "_Color") when never set.
        float Float(int id) const;
        Color ColorValue(int id, Color fallback) const;
    };
    struct ObjectInfo {
        GfxHandle parent = 0;
        int layer = 0;
        bool active = true;
        GfxAffine local;
        GfxHandle mesh = 0;
        GfxHandle material = 0;
        std::uint64_t sequence = 0;   // creation order, the tie-break of equal render queues
        MaskUse mask = MaskUse::None; // SetObjectMaskUse's; None: the shader's own
    };
    struct DrawItem {
        GfxHandle object;
        GfxHandle mesh;
        GfxHandle material;
        int renderQueue;
        std::uint64_t sequence;
        GfxAffine world;
        MaskUse mask = MaskUse::None; // the shader's, or the object's own
        int layer = 0;
        // Where it can touch pixels, in world units: the placed corners of its local extent and their bounding
        // box; `unbounded` when the device cannot tell (it then overlaps everything).
        bool unbounded = false;
        std::array<float, 8> corners{};
        float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
    };
    // Items first .. first + count - 1 of a draw list, drawn as one (instanced) draw call.
    struct DrawBatch {
        int first;
        int count;
    };
    // Objects a single draw call takes at most.
    static constexpr int MaxBatchInstances = 1024;

    // "_Color", "_fringeScale" and "_MainTex" have the ids 0, 1 and 2 on every device.
    GraphicsDeviceBase();

    int PropertyToId(std::string_view name) override;
    const std::string& PropertyName(int id) const { return propertyNames[static_cast<std::size_t>(id)]; }

    GfxHandle FindShader(std::string_view name) override;

    GfxHandle CreateTexture(int width, int height, TextureFormat format, TextureFilter filter,
                            const std::uint8_t* pixels) override;
    void UpdateTexture(GfxHandle texture, const std::uint8_t* pixels) override;
    GfxHandle CreateRenderTexture(int width, int height) override;
    void DestroyTexture(GfxHandle texture) override;

    GfxHandle CreateMesh(bool isDynamic) override;
    void DestroyMesh(GfxHandle mesh) override;
    void ClearMesh(GfxHandle mesh) override;
    void SetMeshVertices(GfxHandle mesh, const Vector3* vertices, int count) override;
    void SetMeshNormals(GfxHandle mesh, const Vector3* normals, int count) override;
    void SetMeshUVs(GfxHandle mesh, const Vector2* uvs, int count) override;
    void SetMeshColors(GfxHandle mesh, const Color32* colors, int count) override;
    void SetMeshUV2s(GfxHandle mesh, const GfxVector4* uvs, int count) override;
    void SetMeshIndices(GfxHandle mesh, const std::int32_t* indices, int count) override;

    GfxHandle CreateMaterial(GfxHandle shader, GfxHandle mainTexture) override;
    void DestroyMaterial(GfxHandle material) override;
    void SetMaterialRenderQueue(GfxHandle material, int renderQueue) override;
    void SetMaterialFloat(GfxHandle material, int propertyId, float value) override;
    void SetMaterialColor(GfxHandle material, int propertyId, Color value) override;
    void SetMaterialTexture(GfxHandle material, GfxHandle texture) override;
    void SetMaterialVectorArray(GfxHandle material, int propertyId, const GfxVector4* values, int count) override;

    GfxHandle CreateObject(GfxHandle parent, int layer) override;
    void DestroyObject(GfxHandle object) override;
    void SetObjectActive(GfxHandle object, bool active) override;
    void SetObjectLayer(GfxHandle object, int layer) override;
    void SetObjectPlacement(GfxHandle object, float x, float y, float rotationDegrees, float scaleX,
                            float scaleY) override;
    void SetObjectMesh(GfxHandle object, GfxHandle mesh) override;
    void SetObjectMaterial(GfxHandle object, GfxHandle material) override;

    void SetCamera(int index, const CameraDesc& camera) override;
    void SetCameraPreRender(int index, std::function<void()> callback) override;
    void SetMaterialTextureProperty(GfxHandle material, int propertyId, GfxHandle texture) override;
    int DrawCallCount() const override { return drawCalls; }
    void SetObjectMaskUse(GfxHandle object, MaskUse use) override;

    // Queries (null or default for a stale handle).
    const MeshInfo* Mesh(GfxHandle mesh) const;
    const TextureInfo* Texture(GfxHandle texture) const;
    const MaterialInfo* Material(GfxHandle material) const;
    const ObjectInfo* Object(GfxHandle object) const;
    const CameraDesc& Camera(int index) const { return cameras[static_cast<std::size_t>(index)]; }
    int LiveObjectCount() const;
    int LiveMeshCount() const;
    int LiveMaterialCount() const;
    // Whether the object and every ancestor are active.
    bool IsActiveInHierarchy(GfxHandle object) const;
    // Object placement in the world.
    GfxAffine WorldPlacement(GfxHandle object) const;

protected:
    enum Kind : std::uint32_t { KindTexture = 1, KindMesh = 2, KindMaterial = 3, KindObject = 4, KindShader = 5 };

    template <typename T> struct Pool {
        struct Entry {
            T value;
            std::uint32_t generation = 1;
            bool alive = false;
        };
        std::vector<Entry> entries;
        std::vector<std::uint32_t> freeList;
    };

    static GfxHandle MakeHandle(Kind kind, std::uint32_t index, std::uint32_t generation);
    template <typename T> static T* Lookup(Pool<T>& pool, Kind kind, GfxHandle handle);
    template <typename T> static const T* Lookup(const Pool<T>& pool, Kind kind, GfxHandle handle);
    template <typename T> static GfxHandle Add(Pool<T>& pool, Kind kind, T value, std::uint32_t* indexOut);
    template <typename T> static bool Remove(Pool<T>& pool, Kind kind, GfxHandle handle);
    static std::uint32_t IndexOf(GfxHandle handle) { return handle & 0xfffffu; }

    // Hooks for device storage; the pools are already updated when they run (created: after, destroyed: before).
    virtual void OnMeshCreated(std::uint32_t) {}
    virtual void OnMeshDestroyed(std::uint32_t) {}
    virtual void OnMeshData(std::uint32_t index, int stream, const void* data, int count) = 0;
    virtual void OnTextureCreated(std::uint32_t, const std::uint8_t*) {}
    virtual void OnTextureDestroyed(std::uint32_t) {}
    virtual void OnTextureUpdated(std::uint32_t, const std::uint8_t*) {}

    // Fills `out` (reused; never shrinks its capacity) with what camera `index` draws, in draw order.
    void BuildDrawList(int index, std::vector<DrawItem>& out) const;
    // Splits a draw list into draw calls: runs of neighbours that CanDrawTogether (`out` reused). Merging
    // across objects (MergesAcrossObjects) also lets an item join an earlier draw call of its kind when it
    // touches none of the pixels drawn in between; the list is then reordered so that every call's items are
    // neighbours (each call keeps its items in their order), and what the screen shows is the same.
    void GroupDrawList(std::vector<DrawItem>& items, std::vector<DrawBatch>& out);
    // Same mesh, and materials alike in everything but "_Color" (the same material always is, unless it holds
    // a vector array, which is not per object). While merging, batches of the "BatchedGeo" shader alike in their
    // texture and properties draw together whatever their meshes and slot arrays (IsMergedSlotBatch).
    bool CanDrawTogether(const DrawItem& first, const DrawItem& next) const;
    // Whether a draw call of these items draws each item's "BatchedGeo" slots as instances of one quad.
    bool IsMergedSlotBatch(const DrawItem& first, int count) const;

public:
    // On by default on the GL device, off on the recording device (whose recorded lists keep the order).
    bool MergesAcrossObjects() const { return mergeAcrossObjects; }
    void SetMergesAcrossObjects(bool value) { mergeAcrossObjects = value; }

protected:
    // An item's placed bounds (BuildDrawList fills them while merging).
    void PlaceBounds(DrawItem& item, const MaterialInfo& material, const MeshInfo& mesh) const;
    // Items an item looks back over for a call to join.
    static constexpr int MergeLookBack = 2048;
    // The ids of "_InstanceData" and "_QuadExtent" (-1 until a material names them) and the engine index of
    // "BatchedGeo".
    int instanceDataId = -1;
    int quadExtentId = -1;
    int batchedGeoShader = -1;
    bool mergeAcrossObjects = false;
    std::vector<int> batchOfItem;
    std::vector<int> batchFirst;
    std::vector<int> batchSize;
    std::vector<DrawItem> reordered;
    // Cameras by ascending depth (enabled only), in `order` (reused).
    void CameraOrder(std::vector<int>& order) const;
    // The camera's pre-render callback, when one is set.
    void RunPreRender(int index) const;

    enum Stream : int {
        StreamVertices = 0,
        StreamNormals,
        StreamUVs,
        StreamColors,
        StreamIndices,
        StreamClear,
        StreamUV2s
    };

    Pool<MeshInfo> meshes;
    Pool<TextureInfo> textures;
    Pool<MaterialInfo> materials;
    Pool<ObjectInfo> objects;
    std::array<CameraDesc, CameraCount> cameras{};
    std::array<std::function<void()>, CameraCount> preRender;
    std::vector<std::string> propertyNames;
    std::uint64_t nextSequence = 1;
    int drawCalls = 0;
    int colorPropertyId = -1;
    mutable std::vector<std::uint32_t> scratchChildren;
};
