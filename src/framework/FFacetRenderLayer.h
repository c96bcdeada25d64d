#pragma once
// A shared facet layer: one engine mesh object holding the facets of many nodes of one render context. Nodes
// write their facets straight into the layer's CPU arrays and raise the change flags; the per-frame update
// uploads only the streams that changed. The CPU arrays come from a per-class pool matched by exact size.

#include "engine/Color.h"
#include "engine/GraphicsDevice.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "framework/FFacetRenderContext.h"
#include "framework/FRenderer.h"

#include <memory>
#include <vector>

class FStage;

class FFacetRenderLayer : public FRenderableLayerInterface {
public:
    // Pooled CPU-side arrays of a layer's mesh.
    class FFacetMesh {
    public:
        static constexpr int MaxAge = 3600; // frames

        FFacetMesh(int vertexCount, int indexCount);
        std::vector<Vector3> _vertices;
        std::vector<Vector3> _normals;
        std::vector<Vector2> _uvs;
        std::vector<Color32> _colors;
        std::vector<std::int32_t> _indices;
        int LastUsedFrame = 0;

        int VertexCount() const { return static_cast<int>(_vertices.size()); }
        int TriangleCount() const { return static_cast<int>(_indices.size()) / 3; }
        void Release();
        // Every vertex from the index on goes to (50, 0, 10000): one point far behind the drawing plane.
        void DegenerateFacets(int firstDegenerateVertex);
    };

    // Every layer keeps within one 16-bit-indexable mesh.
    static constexpr int MaxVerticesPerLayer = 65000;

    FFacetRenderLayer(FRenderPartition& partition, const FFacetRenderContext& context, bool isDynamic);
    ~FFacetRenderLayer() override;

    void Destroy();
    void AddToWorld();
    void RemoveFromWorld();
    bool IsInWorld() const { return inWorld; }
    void Open();
    // Whether n more facets fit: within the vertex limit and within the largest mesh of the class.
    bool CanFitFacets(int n) const;
    int GetNextFacetIndex(int n);
    virtual void AllocateFacets() = 0;
    virtual void FreeFacets() = 0;
    void Close() { FillUnusedFacetsWithZeroes(); }
    virtual void FillUnusedFacetsWithZeroes();

    // Arrays for the nodes (null without a mesh). Reading normals or UVs switches their upload on.
    Vector3* vertices() { return _localMesh ? _localMesh->_vertices.data() : nullptr; }
    Color32* colors() { return _localMesh ? _localMesh->_colors.data() : nullptr; }
    Vector3* normals();
    Vector2* uvs();
    void HandleVertsChange();
    void HandleColorsChange();
    void MarkVertsChanged() {
        _isMeshDirty = true;
        _didVertsChange = true;
    }

    void Update(FRenderPartition& partition, int depth) override;
    int SortOrder() const override { return 0; }

    FRenderPartition& partition() const { return _partition; }
    FStage& stage() const;
    GfxHandle material() const { return _material; }
    GfxHandle engineObject() const { return _object; }
    GfxHandle engineMesh() const { return _mesh; }
    const FFacetRenderContext& Context() const { return _context; }
    int expansionAmount() const { return _expansionAmount; }
    void SetExpansionAmount(int value) { _expansionAmount = value; }
    int MaxFacetCount() const { return _maxFacetCount; }
    int Depth() const { return _depth; }
    const FFacetMesh* LocalMesh() const { return _localMesh.get(); }
    IGraphicsDevice& Device() const { return *device; }

protected:
    virtual int MaxMeshFacets() const = 0;
    void UpdateMeshProperties();

    FRenderPartition& _partition;
    FFacetRenderContext _context;
    std::shared_ptr<IGraphicsDevice> device;
    GfxHandle _object = 0;
    GfxHandle _material = 0;
    GfxHandle _mesh = 0;
    std::unique_ptr<FFacetMesh> _localMesh;
    bool _hasNormals = false;
    bool _hasUVs = false;
    bool _isMeshDirty = false;
    bool _didVertsChange = false;
    bool _didUVsChange = false;
    bool _didColorsChange = false;
    bool _didVertCountChange = false;
    bool inWorld = false;
    int _expansionAmount = 0;
    int _maxEmptyFacets = 0;
    int _maxFacetCount = 0;
    int _depth = -1;
    int _nextAvailableFacetIndex = 0;
};

// A facet layer whose meshes come from a pool of its kind (quads or triangles): a layer leaving the world gives
// its mesh back, the next one of a size it fits takes it, and unused meshes are pruned above the kind's limit.
// `Kind` gives LargestMesh, PoolVertexLimit, VerticesPerFacet, IndicesPerFacet, GetMeshSize, FillIndices and
// PoolName.
template <typename Kind> class FPooledFacetLayer : public FFacetRenderLayer {
public:
    using FFacetRenderLayer::FFacetRenderLayer;
    static void PruneMeshPool();
    // Tests and teardown: drops every pooled mesh and the counters.
    static void ClearMeshPool();
    static const std::vector<std::unique_ptr<FFacetMesh>>& MeshPool() { return meshPool; }
    static inline int newMeshCount = 0;
    static inline int newVertexCount = 0;

    void AllocateFacets() override;
    void FreeFacets() override;

private:
    int MaxMeshFacets() const override { return Kind::LargestMesh; }
    static inline std::vector<std::unique_ptr<FFacetMesh>> meshPool;
};

class FQuadRenderLayer final : public FPooledFacetLayer<FQuadRenderLayer> {
public:
    static constexpr int LargestMesh = 10833;     // quads
    static constexpr int PoolVertexLimit = 10240; // pruning starts above this many pooled vertices
    static constexpr int VerticesPerFacet = 4;
    static constexpr int IndicesPerFacet = 6;
    static constexpr const char* PoolName = "FQuadLayer";

    using FPooledFacetLayer::FPooledFacetLayer;
    static std::unique_ptr<FFacetRenderLayer> CreateQuadLayer(FRenderPartition& partition,
                                                              const FFacetRenderContext& context, bool isDynamic);
    // The mesh size in quads for a count (a count above the top step asserts and gets the top step).
    static int GetMeshSize(int facetCount);
    // Two triangles a quad: 0 1 2, 0 2 3.
    static void FillIndices(std::vector<std::int32_t>& indices, int facets);
};

class FTriangleRenderLayer final : public FPooledFacetLayer<FTriangleRenderLayer> {
public:
    static constexpr int LargestMesh = 21666; // triangles
    static constexpr int PoolVertexLimit = 262144;
    static constexpr int VerticesPerFacet = 3;
    static constexpr int IndicesPerFacet = 3;
    static constexpr const char* PoolName = "FTriangleLayer";

    using FPooledFacetLayer::FPooledFacetLayer;
    static std::unique_ptr<FFacetRenderLayer> CreateTriLayer(FRenderPartition& partition,
                                                             const FFacetRenderContext& context, bool isDynamic);
    static int GetMeshSize(int facetCount);
    // The vertices in order.
    static void FillIndices(std::vector<std::int32_t>& indices, int facets);
};
