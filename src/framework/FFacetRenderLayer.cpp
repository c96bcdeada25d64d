/*
 * Collects the facets of many nodes into one engine mesh per layer, with CPU arrays recycled
 * through a pool for each kind. A fill pass runs in order: Open resets the counts,
 * GetNextFacetIndex hands out ranges, AllocateFacets picks arrays for the total, nodes write and
 * raise flags, and Close hides the unused tail. Update then uploads what the flags name.
 * AllocateFacets sizes the arrays from the count reached so far, so the ranges must be handed out
 * first. FreeFacets returns the arrays to the pool, which PruneMeshPool thins by age.
 */
#include "framework/FFacetRenderLayer.h"

#include "base/Debug.h"
#include "engine/Engine.h"
#include "framework/Corvane.h"
#include "framework/FAtlas.h"
#include "framework/FShader.h"
#include "framework/FStage.h"

#include <algorithm>
#include <cmath>

namespace {

int CurrentFrame() {
    return Engine::Get().Time().FrameCount();
}

// Takes the first pooled mesh of exactly `vertexCount` vertices, or null.
std::unique_ptr<FFacetRenderLayer::FFacetMesh>
TakePooled(std::vector<std::unique_ptr<FFacetRenderLayer::FFacetMesh>>& pool, int vertexCount) {
    for (auto it = pool.begin(); it != pool.end(); ++it) {
        // Within one kind's pool an equal vertex count also means an equal index count, so the
        // indices written at creation still suit the next owner.
        if ((*it)->VertexCount() == vertexCount) {
            // Moved out before the erase, which would otherwise destroy the mesh along with its
            // slot.
            auto mesh = std::move(*it);
            pool.erase(it);
            return mesh;
        }
    }
    return nullptr;
}

void Prune(std::vector<std::unique_ptr<FFacetRenderLayer::FFacetMesh>>& pool, int limit, int& newMeshes,
           int& newVertices, const char* name, const char* indent) {
    long long total = 0;
    for (const auto& m : pool) {
        total += m->VertexCount();
    }
    int releasedMeshes = 0;
    long long releasedVertices = 0;
    // The limit only decides whether pruning happens; age decides what goes. With a limit of 10240
    // and three meshes of 4000 vertices, each one unused for more than MaxAge frames is dropped,
    // even once the total is below the limit, while younger ones stay even if it remains above.
    if (total > limit) {
        const int now = CurrentFrame();
        for (auto it = pool.begin(); it != pool.end();) {
            if (now - (*it)->LastUsedFrame > FFacetRenderLayer::FFacetMesh::MaxAge) {
                ++releasedMeshes;
                releasedVertices += (*it)->VertexCount();
                it = pool.erase(it);
            } else {
                ++it;
            }
        }
    }
    long long remaining = 0;
    for (const auto& m : pool) {
        remaining += m->VertexCount();
    }
    std::string message = std::string(name) + ": {0} unused meshes ({1} vertices).\n" + indent +
                          "allocated {2} meshes ({3} vertices)\n" + indent + "released {4} meshes ({5} vertices).";
    Veldra::Debug::Log(message, static_cast<long long>(pool.size()), remaining, newMeshes, newVertices, releasedMeshes,
                       releasedVertices);
    // These refer to the kind's static counters, so each log line counts allocations since the
    // previous prune.
    newMeshes = 0;
    newVertices = 0;
}

} // namespace

// The four vertex arrays share one length, which lets VertexCount read it from `_vertices` alone.
FFacetRenderLayer::FFacetMesh::FFacetMesh(int vertexCount, int indexCount)
    : _vertices(static_cast<std::size_t>(vertexCount)), _normals(static_cast<std::size_t>(vertexCount)),
      _uvs(static_cast<std::size_t>(vertexCount)), _colors(static_cast<std::size_t>(vertexCount)),
      _indices(static_cast<std::size_t>(indexCount)), LastUsedFrame(CurrentFrame()) {}

void FFacetRenderLayer::FFacetMesh::Release() {
    _vertices = {};
    _normals = {};
    _uvs = {};
    _colors = {};
    _indices = {};
}

void FFacetRenderLayer::FFacetMesh::DegenerateFacets(int firstDegenerateVertex) {
    const Vector3 far{50.0f, 0.0f, 10000.0f};
    // A negative index is taken as 0. The indices keep pointing at these vertices, but triangles
    // whose corners all meet in one point have no area and draw nothing.
    for (std::size_t i = static_cast<std::size_t>(std::max(0, firstDegenerateVertex)); i < _vertices.size(); ++i) {
        _vertices[i] = far;
    }
}

FFacetRenderLayer::FFacetRenderLayer(FRenderPartition& partition, const FFacetRenderContext& context, bool isDynamic)
    : _partition(partition), _context(context), device(partition.Stage().DevicePtr()),
      _expansionAmount(context.facetType.expansionAmount()), _maxEmptyFacets(context.facetType.maxEmptyAmount()) {
    IGraphicsDevice& d = *device;
    _object = d.CreateObject(partition.Stage().transform(), context.layer);
    _mesh = d.CreateMesh(isDynamic);
    // A context without a shader or atlas passes handle 0.
    GfxHandle shader = context.shader ? context.shader->shader : 0;
    GfxHandle texture = context.atlas ? context.atlas->texture() : 0;
    _material = d.CreateMaterial(shader, texture);
    d.SetObjectMesh(_object, _mesh);
    d.SetObjectMaterial(_object, _material);
    // Stays inactive until AddToWorld.
    d.SetObjectActive(_object, false);
}

FFacetRenderLayer::~FFacetRenderLayer() {
    Destroy();
}

void FFacetRenderLayer::Destroy() {
    // `_object` doubles as the mark that the engine objects exist. Zeroing the handles makes a
    // second call harmless, as when the destructor follows an explicit Destroy.
    if (_object) {
        device->DestroyObject(_object);
        device->DestroyMesh(_mesh);
        device->DestroyMaterial(_material);
        _object = _mesh = _material = 0;
    }
}

void FFacetRenderLayer::AddToWorld() {
    inWorld = true;
    device->SetObjectActive(_object, true);
}

void FFacetRenderLayer::RemoveFromWorld() {
    inWorld = false;
    device->SetObjectActive(_object, false);
}

void FFacetRenderLayer::Open() {
    _nextAvailableFacetIndex = 0;
    _maxFacetCount = 0;
    // Each pass starts without these streams; they are uploaded again only if a node asks for the
    // arrays.
    _hasNormals = false;
    _hasUVs = false;
}

bool FFacetRenderLayer::CanFitFacets(int n) const {
    // Either limit can decide. At four vertices a quad, 10834 quads make 43336 vertices, well
    // under 65000, yet exceed the quad kind's LargestMesh. For triangles the two nearly coincide:
    // 21666 make 64998 vertices.
    const int total = _nextAvailableFacetIndex + n;
    return total * _context.facetType.vertexCount() <= MaxVerticesPerLayer && total <= MaxMeshFacets();
}

// Hands out consecutive blocks: requests for 3 and then 2 return 0 and 3 and leave a count of 5.
// Nothing is checked here, so CanFitFacets has to be asked first.
int FFacetRenderLayer::GetNextFacetIndex(int n) {
    int first = _nextAvailableFacetIndex;
    _nextAvailableFacetIndex += n;
    _maxFacetCount += n;
    return first;
}

void FFacetRenderLayer::FillUnusedFacetsWithZeroes() {
    if (_localMesh) {
        // The mesh is usually larger than the count and may come from the pool with another
        // layer's facets in it. With 5 quads in a mesh of 100, vertices 20 to 399 are moved away.
        _localMesh->DegenerateFacets(_maxFacetCount * _context.facetType.vertexCount());
        _isMeshDirty = true;
        _didVertsChange = true;
    }
}

Vector3* FFacetRenderLayer::normals() {
    _hasNormals = true;
    return _localMesh ? _localMesh->_normals.data() : nullptr;
}

Vector2* FFacetRenderLayer::uvs() {
    _hasUVs = true;
    return _localMesh ? _localMesh->_uvs.data() : nullptr;
}

// Normals have no flag of their own; they are uploaded together with the vertices.
void FFacetRenderLayer::HandleVertsChange() {
    _isMeshDirty = true;
    _didVertsChange = true;
    _didUVsChange = true;
    _didColorsChange = true;
}

void FFacetRenderLayer::HandleColorsChange() {
    _isMeshDirty = true;
    _didColorsChange = true;
}

FStage& FFacetRenderLayer::stage() const {
    return _partition.Stage();
}

void FFacetRenderLayer::Update(FRenderPartition& partition, int depth) {
    device->SetObjectMaskUse(_object, partition.MaskUseFor(_context.layer));
    // The render queue is set only when the depth changes. `_depth` starts at -1, so a first
    // update at depth 0 does set it.
    if (depth != _depth) {
        _depth = depth;
        device->SetMaterialRenderQueue(_material, Corvane::baseRenderQueueDepth + depth);
    }
    if (_isMeshDirty) {
        UpdateMeshProperties();
    }
    if (_context.shader) {
        _context.shader->Update(*this);
    }
    if (_context.transform) {
        // Splits the matrix into position, rotation in degrees and two scales. The scales are the
        // lengths of (a, b) and (c, d): a = 0, b = 2 gives 2. A length cannot be negative, so
        // mirroring does not show up as a negative scale.
        const FMatrix& m = _context.transform->concatenatedMatrix();
        device->SetObjectPlacement(_object, m.tx, m.ty, m.GetRotation() * 57.29578f, std::sqrt(m.a * m.a + m.b * m.b),
                                   std::sqrt(m.c * m.c + m.d * m.d));
    }
}

void FFacetRenderLayer::UpdateMeshProperties() {
    _isMeshDirty = false;
    if (!_localMesh) {
        return;
    }
    FFacetMesh& m = *_localMesh;
    const int n = m.VertexCount();
    IGraphicsDevice& d = *device;
    // New arrays make every stream stale, so all are sent and the single flags dropped. Clearing
    // comes first because the old indices may reach past the new vertices: going from 500 quads to
    // 100 leaves 400 vertices, while the old indices run up to 1999.
    if (_didVertCountChange) {
        _didVertCountChange = false;
        _didVertsChange = _didColorsChange = _didUVsChange = false;
        d.ClearMesh(_mesh);
        d.SetMeshVertices(_mesh, m._vertices.data(), n);
        d.SetMeshIndices(_mesh, m._indices.data(), static_cast<int>(m._indices.size()));
        if (_hasUVs) {
            d.SetMeshUVs(_mesh, m._uvs.data(), n);
        }
        if (_hasNormals) {
            d.SetMeshNormals(_mesh, m._normals.data(), n);
        }
        d.SetMeshColors(_mesh, m._colors.data(), n);
        return;
    }
    if (_didVertsChange) {
        _didVertsChange = false;
        d.SetMeshVertices(_mesh, m._vertices.data(), n);
        if (_hasNormals) {
            d.SetMeshNormals(_mesh, m._normals.data(), n);
        }
    }
    if (_didColorsChange) {
        _didColorsChange = false;
        d.SetMeshColors(_mesh, m._colors.data(), n);
    }
    if (_didUVsChange) {
        // Cleared even if no node uses UVs in this pass, in which case nothing is sent.
        _didUVsChange = false;
        if (_hasUVs) {
            d.SetMeshUVs(_mesh, m._uvs.data(), n);
        }
    }
}

namespace {
// Returns the first step that holds the count, so the steps must be in ascending order. A count of
// 0 gets the smallest step, 100 gets 100 and 101 gets 500.
template <std::size_t N> int StepFor(const int (&steps)[N], int count, int top, const char* what) {
    for (int step : steps) {
        if (count <= step) {
            return step;
        }
    }
    Veldra::Debug::Assert(count <= top, "{0}: no mesh holds {1} facets; using {2}.", what, count, top);
    return top;
}
} // namespace

// Pooled meshes are matched by exact size, so coarse steps let layers of different counts reuse
// them: 120 and 480 quads both take a mesh of 500.
int FQuadRenderLayer::GetMeshSize(int facetCount) {
    static constexpr int Steps[] = {1, 100, 500, 1000, 2000, 3000, 4000, 5000, 10000, LargestMesh};
    return StepFor(Steps, facetCount, LargestMesh, "FQuadRenderLayer");
}

int FTriangleRenderLayer::GetMeshSize(int facetCount) {
    static constexpr int Steps[] = {1, 100, 500, 1000, 2000, 3000, 4000, 5000, 10000, 15000, 20000, LargestMesh};
    return StepFor(Steps, facetCount, LargestMesh, "FTriangleRenderLayer");
}

std::unique_ptr<FFacetRenderLayer>
FQuadRenderLayer::CreateQuadLayer(FRenderPartition& partition, const FFacetRenderContext& context, bool isDynamic) {
    return std::make_unique<FQuadRenderLayer>(partition, context, isDynamic);
}

std::unique_ptr<FFacetRenderLayer>
FTriangleRenderLayer::CreateTriLayer(FRenderPartition& partition, const FFacetRenderContext& context, bool isDynamic) {
    return std::make_unique<FTriangleRenderLayer>(partition, context, isDynamic);
}

void FQuadRenderLayer::FillIndices(std::vector<std::int32_t>& indices, int facets) {
    for (int k = 0; k < facets; ++k) {
        // Quad 2 fills slots 12 to 17 with 8, 9, 10 and 8, 10, 11. The vector must already hold
        // six entries a quad.
        std::int32_t* q = &indices[static_cast<std::size_t>(k) * 6];
        const std::int32_t v = k * 4;
        q[0] = v;
        q[1] = v + 1;
        q[2] = v + 2;
        q[3] = v;
        q[4] = v + 2;
        q[5] = v + 3;
    }
}

void FTriangleRenderLayer::FillIndices(std::vector<std::int32_t>& indices, int facets) {
    // Triangles share no vertices, so each index is simply its own position.
    for (int i = 0; i < facets * 3; ++i) {
        indices[static_cast<std::size_t>(i)] = i;
    }
}

template <typename Kind> void FPooledFacetLayer<Kind>::AllocateFacets() {
    // Relies on the final facet count of the pass. A mesh the layer still holds is destroyed by
    // the assignment below instead of going back to the pool, so FreeFacets comes first.
    const int size = Kind::GetMeshSize(_maxFacetCount);
    _localMesh = TakePooled(meshPool, size * Kind::VerticesPerFacet);
    if (!_localMesh) {
        _localMesh = std::make_unique<FFacetMesh>(size * Kind::VerticesPerFacet, size * Kind::IndicesPerFacet);
        // Written once, at creation: the pattern depends only on the size, and reuse keeps it.
        Kind::FillIndices(_localMesh->_indices, size);
        ++newMeshCount;
        newVertexCount += size * Kind::VerticesPerFacet;
    }
    // Set even if the new mesh has the size of the last one, since its contents and indices have
    // not been uploaded for this layer.
    _didVertCountChange = _isMeshDirty = _didVertsChange = _didUVsChange = _didColorsChange = true;
}

template <typename Kind> void FPooledFacetLayer<Kind>::FreeFacets() {
    if (_localMesh) {
        // The mesh's age in the pool counts from this frame. After the move the layer has no mesh,
        // so its array getters return null and a second call does nothing.
        _localMesh->LastUsedFrame = CurrentFrame();
        meshPool.push_back(std::move(_localMesh));
    }
}

template <typename Kind> void FPooledFacetLayer<Kind>::PruneMeshPool() {
    // The log's columns line up under the pool's name.
    const std::string indent(std::string_view(Kind::PoolName).size() + 2, ' ');
    // The indent covers the name and the colon and space after it: 12 spaces for the ten letters
    // of FQuadLayer.
    Prune(meshPool, Kind::PoolVertexLimit, newMeshCount, newVertexCount, Kind::PoolName, indent.c_str());
}

template <typename Kind> void FPooledFacetLayer<Kind>::ClearMeshPool() {
    // Only meshes waiting in the pool are dropped; those held by layers stay and can still be
    // returned later.
    meshPool.clear();
    newMeshCount = newVertexCount = 0;
}

// The member templates are defined in this source file, so other sources can link only to the
// kinds instantiated here. A new kind needs a line of its own.
template class FPooledFacetLayer<FQuadRenderLayer>;
template class FPooledFacetLayer<FTriangleRenderLayer>;
