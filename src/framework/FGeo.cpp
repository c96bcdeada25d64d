/*
 * Builds triangle and quad meshes in large reusable buffers and then copies them into arrays of
 * exact size. A geo under construction holds a scaffold, shared or private, and the adding,
 * clipping and fringe methods write there. Build copies the content into the geo's own arrays and
 * gives the scaffold back; after that single vertices and indices are refused, though AddGeo can
 * still append whole geos. The built arrays serve bounds, copies and the binary record, whose
 * reader fills them directly.
 */
#include "framework/FGeo.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/Debug.h"
#include "engine/Mathf.h"
#include "framework/FPath.h"
#include "math/PlaneGeometry.h"
#include "native/QuelmirX.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <unordered_map>

// addAlphaFringe writes straight into the scaffold's arrays, so both sides must agree on their
// size.
static_assert(FGeo::ScaffoldCapacity == quelmirx::FringeBufferCapacity);

std::atomic<int> FGeo::nextId{0};

namespace {

// This many geos can be under construction at once on shared buffers; a further one gets a private
// buffer from EnsureScaffold.
constexpr std::size_t SharedScaffoldCount = 3;

// Created on the first construction of a building geometry and kept for the whole run (never freed, so that
// geometry destroyed during static destruction can still release its scaffold). Any thread may claim one: a
// claim is one atomic exchange, and a scaffold is touched only by the geometry that holds it.
std::array<FGeo::FGeoScaffold*, SharedScaffoldCount>& SharedScaffolds() {
    static std::array<FGeo::FGeoScaffold*, SharedScaffoldCount> scaffolds = [] {
        std::array<FGeo::FGeoScaffold*, SharedScaffoldCount> made{};
        for (auto& s : made) {
            s = new FGeo::FGeoScaffold();
        }
        return made;
    }();
    return scaffolds;
}

bool IsFinite(Vector2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// The y hash is multiplied and offset before the XOR, so that (1, 2) and (2, 1) do not collide and
// a point with equal coordinates does not hash to 0.
std::size_t HashPoint(Vector2 p) {
    std::size_t hx = std::hash<float>()(p.x);
    std::size_t hy = std::hash<float>()(p.y);
    return hx ^ (hy * 0x9e3779b97f4a7c15ull + 0x7f4a7c15ull);
}

// Exact endpoint matching in either order, consistent with Edge::Hash, for the boundary count.
struct ExactEdgeEqual {
    bool operator()(const FGeo::Edge& a, const FGeo::Edge& b) const {
        return (a.start == b.start && a.end == b.end) || (a.start == b.end && a.end == b.start);
    }
};
struct EdgeHash {
    std::size_t operator()(const FGeo::Edge& e) const { return e.Hash(); }
};

// Scratch of the builders below, reused between calls (the thread's: games on two threads build at once).
struct FGeoScratch {
    std::vector<Vector2> clipped;
    std::vector<Vector2> clippedTriangle;
    std::unordered_map<FGeo::Edge, std::size_t, EdgeHash, ExactEdgeEqual> edgeSlots;
    std::vector<FGeo::Edge> edges;
    std::vector<int> edgeCounts;
    std::vector<FGeo::Edge> boundary;
    std::vector<Vector2> loop;
};

FGeoScratch& Scratch() {
    thread_local FGeoScratch scratch;
    return scratch;
}

} // namespace

// --- Scaffold -------------------------------------------------------------------------------------------------

FGeo::FGeoScaffold::FGeoScaffold()
    : vertices(ScaffoldCapacity), fringeNormals(ScaffoldCapacity), alphas(ScaffoldCapacity), indices(ScaffoldCapacity) {
}

// Succeeds only if nobody holds the scaffold. The acquire here pairs with the release store in
// Release, so a new holder on another thread sees the counters already reset.
bool FGeo::FGeoScaffold::Claim(FGeo* claimant) {
    FGeo* free = nullptr;
    return geo.compare_exchange_strong(free, claimant, std::memory_order_acquire, std::memory_order_relaxed);
}

// The holder pointer must be cleared last: from that store on, another thread may claim the
// scaffold, and a reset after it would wipe the new holder's work. The arrays keep their old
// content, which is dead once the counters are 0.
void FGeo::FGeoScaffold::Release() {
    vertexCount = 0;
    indexCount = 0;
    overflowed = false;
    lookup.Reset();
    geo.store(nullptr, std::memory_order_release);
}

// --- Vertex lookup --------------------------------------------------------------------------------------------

namespace {

// Cells four times the point tolerance wide (PointsEqual: a distance below about 1e-5); a query reaches 1.5
// tolerances out, so every vertex that PointsEqual can accept lies in the cells it touches, at most two a side.
constexpr double LookupCellSize = 4.0e-5;
constexpr double LookupReach = 1.5e-5;
// Keeps the cell number well inside the 64-bit range, because converting a larger double to an
// integer is undefined. A coordinate of 1e15 would give 2.5e19 and is held at 4e18.
constexpr double LookupKeyLimit = 4.0e18;

// Floor, not truncation, keeps all cells equally wide across zero: 1e-4 gives 2.5 and so cell 2,
// while -1e-5 gives -0.25 and so cell -1 instead of sharing cell 0.
std::int64_t LookupKey(double coordinate) {
    return static_cast<std::int64_t>(
        std::clamp(std::floor(coordinate / LookupCellSize), -LookupKeyLimit, LookupKeyLimit));
}

// The mask is BucketCount - 1, which reaches every bucket only if BucketCount is a power of two.
// The shift folds high bits down, since the mask keeps just the low ones.
std::size_t LookupBucket(std::int64_t x, std::int64_t y, std::size_t mask) {
    std::uint64_t h = static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull;
    h ^= (static_cast<std::uint64_t>(y) + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<std::size_t>(h ^ (h >> 29)) & mask;
}

} // namespace

// Empties the table without touching the buckets: one whose stamp differs from the current
// generation counts as empty. When the counter wraps to 0, old stamps could match again, so they
// are wiped once and counting restarts at 1.
void FGeo::VertexLookup::Reset() {
    count = 0;
    if (++generation == 0) {
        std::fill(stamps.begin(), stamps.end(), 0u);
        generation = 1;
    }
}

// Returns the highest index whose position, normal and alpha all match, or -1. It first brings the
// table up to date with the scaffold, so callers that append vertices need not tell it; those that
// overwrite existing ones must call Reset.
std::int32_t FGeo::VertexLookup::FindLast(const FGeoScaffold& s, Vector2 position, Vector2 normal, std::int32_t alpha) {
    // Allocated on the first search, so a scaffold that is never searched does not pay for the
    // table.
    if (heads.empty()) {
        heads.resize(BucketCount);
        stamps.assign(BucketCount, 0u);
        below.resize(static_cast<std::size_t>(ScaffoldCapacity));
    }
    const std::size_t mask = BucketCount - 1;
    // The scaffold has shrunk since the last search, so the chains name vertices that are gone and
    // must be rebuilt from index 0.
    if (count > s.vertexCount) {
        Reset();
    }
    // Vertices appended since the last search (by any route) join in rising order, so every bucket's chain runs
    // from its highest index down.
    for (; count < s.vertexCount; ++count) {
        const Vector2 p = s.vertices[static_cast<std::size_t>(count)];
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            continue; // equal to nothing
        }
        const std::size_t b = LookupBucket(LookupKey(p.x), LookupKey(p.y), mask);
        // Links to the previous head only if that head belongs to this generation; a stale one
        // would lead into vertices of an earlier use.
        below[static_cast<std::size_t>(count)] = stamps[b] == generation ? heads[b] : -1;
        heads[b] = count;
        stamps[b] = generation;
    }
    if (!std::isfinite(position.x) || !std::isfinite(position.y)) {
        return -1;
    }
    // Widened to double before the reach is applied. Near 1000 neighbouring floats are about 6e-5
    // apart, so adding 1.5e-5 in float would be rounded away.
    const std::int64_t x0 = LookupKey(static_cast<double>(position.x) - LookupReach);
    const std::int64_t x1 = LookupKey(static_cast<double>(position.x) + LookupReach);
    const std::int64_t y0 = LookupKey(static_cast<double>(position.y) - LookupReach);
    const std::int64_t y1 = LookupKey(static_cast<double>(position.y) + LookupReach);
    std::int32_t best = -1;
    for (std::int64_t x = x0; x <= x1; ++x) {
        for (std::int64_t y = y0; y <= y1; ++y) {
            const std::size_t b = LookupBucket(x, y, mask);
            if (stamps[b] != generation) {
                continue;
            }
            // A bucket may hold other cells too; the test below is the whole rule, the buckets only narrow it.
            for (std::int32_t i = heads[b]; i > best; i = below[static_cast<std::size_t>(i)]) {
                const auto k = static_cast<std::size_t>(i);
                if (s.alphas[k] == alpha && Mathf::PointsEqual(s.vertices[k], position) &&
                    Mathf::PointsEqual(s.fringeNormals[k], normal)) {
                    best = i;
                    break;
                }
            }
        }
    }
    return best;
}

// Counts shared scaffolds only, not private ones. Other threads may claim or release during the
// loop, so the result is a momentary figure.
int FGeo::ClaimedScaffoldCount() {
    int count = 0;
    for (FGeoScaffold* s : SharedScaffolds()) {
        count += s->Geo() != nullptr ? 1 : 0;
    }
    return count;
}

// --- Edge -----------------------------------------------------------------------------------------------------

bool FGeo::Edge::operator==(const Edge& other) const {
    // Tolerant and blind to direction. Two edges equal here can still have different hashes, which
    // is why the hash map uses ExactEdgeEqual instead.
    return (Mathf::PointsEqual(start, other.start) && Mathf::PointsEqual(end, other.end)) ||
           (Mathf::PointsEqual(start, other.end) && Mathf::PointsEqual(end, other.start));
}

std::size_t FGeo::Edge::Hash() const {
    // XOR gives the same value for both directions, as an edge shared by two triangles is often
    // walked once each way.
    return HashPoint(start) ^ HashPoint(end);
}

// --- Construction ---------------------------------------------------------------------------------------------

FGeo::FGeo(FFacetType facetType, bool isIndexed, FVertexType) : id(nextId++), facet(facetType), indexed(isIndexed) {
    // Takes the first free shared scaffold. If all are held, scaffold stays null and the first
    // method that adds something gets a private one through EnsureScaffold.
    building = true;
    for (FGeoScaffold* s : SharedScaffolds()) {
        if (s->Claim(this)) {
            scaffold = s;
            break;
        }
    }
}

// Sizes the arrays directly and takes no scaffold. Negative counts act as 0; 2 quads give 8
// vertices, while the index count is independent of the facets.
FGeo::FGeo(FFacetType facetType, int numFacets, int numIndices, FVertexType) : id(nextId++), facet(facetType) {
    std::size_t vertexCount =
        static_cast<std::size_t>(std::max(0, numFacets)) * static_cast<std::size_t>(VerticesPerFacet(facetType));
    vertexArray.resize(vertexCount);
    normalArray.resize(vertexCount);
    alphaArray.resize(vertexCount);
    indexArray.resize(static_cast<std::size_t>(std::max(0, numIndices)));
}

// Finishes the original first, so it can take no more single vertices afterwards. Each point is
// scaled, moved and then turned about the origin, in radians: with scale 2, translation (10, 0)
// and a quarter turn, (1, 0) becomes (12, 0) and then about (0, 12). Normals are turned but not
// scaled, and the colour is not used.
FGeo::FGeo(FGeo& originalGeo, Vector2 translation, float scale, Color32, float rotationAngle)
    : id(nextId++), facet(originalGeo.facet), indexed(originalGeo.indexed) {
    originalGeo.Build();
    const std::size_t count = originalGeo.vertexArray.size();
    vertexArray.resize(count);
    normalArray = originalGeo.normalArray;
    alphaArray = originalGeo.alphaArray;
    indexArray = originalGeo.indexArray;
    const float c = std::cos(rotationAngle);
    const float s = std::sin(rotationAngle);
    for (std::size_t i = 0; i < count; ++i) {
        Vector2 v = translation + originalGeo.vertexArray[i] * scale;
        if (rotationAngle != 0.0f) {
            v = Vector2(c * v.x - s * v.y, s * v.x + c * v.y);
            Vector2 n = normalArray[i];
            normalArray[i] = Vector2(c * n.x - s * n.y, s * n.x + c * n.y);
        }
        vertexArray[i] = v;
    }
}

FGeo::~FGeo() {
    // A geo dropped before Build still holds its scaffold; without this a shared one would stay
    // claimed for the rest of the run.
    ReleaseScaffold();
}

std::shared_ptr<FGeo> FGeo::Duplicate(Vector2 translation, float scale, Color32 color, float rotationAngle) {
    return std::make_shared<FGeo>(*this, translation, scale, color, rotationAngle);
}

// Every adding method gets its buffer here. The private scaffold is claimed as well, so that
// ReleaseScaffold can treat both kinds alike.
FGeo::FGeoScaffold& FGeo::EnsureScaffold() {
    if (scaffold == nullptr) {
        Veldra::Debug::Assert(false, "FGeo: geo {0} has no build buffer; using a private one.", id);
        privateScaffold = std::make_unique<FGeoScaffold>();
        privateScaffold->Claim(this);
        scaffold = privateScaffold.get();
        building = true;
    }
    return *scaffold;
}

// Release must come before the reset, because scaffold may point at the private one, which the
// reset destroys. Calling this without a scaffold does nothing.
void FGeo::ReleaseScaffold() {
    if (scaffold != nullptr) {
        scaffold->Release();
        scaffold = nullptr;
    }
    privateScaffold.reset();
}

// Needs a scaffold, so callers go through EnsureScaffold first. The flag limits the warning to one
// per build and makes Build drop the whole content, since a mesh cut off midway would draw
// wrongly.
void FGeo::MarkOverflow(const char* what) {
    if (!scaffold->overflowed) {
        Veldra::Debug::LogWarning("FGeo: the build buffer of geo {0} has no room for more {1}; this geo will not be "
                                  "rendered.",
                                  id, what);
        scaffold->overflowed = true;
    }
}

// --- Building -------------------------------------------------------------------------------------------------

int FGeo::AddVertex(Vector2 vertex, bool autoIndex) {
    return AddVertex(vertex, Vector2(), 255, autoIndex);
}

// Returns the vertex's index when autoIndex is set. Without autoIndex it returns -1 even on
// success, so -1 alone does not mean failure, and the caller must add the indices itself.
int FGeo::AddVertex(Vector2 vertex, Vector2 fringeNormal, int alpha, bool autoIndex) {
    if (!building) {
        Veldra::Debug::Assert(false, "FGeo: AddVertex on built geo {0}.", id);
        return -1;
    }
    FGeoScaffold& s = EnsureScaffold();
    // One unsigned comparison catches both ends: -1 becomes a huge value and is clamped to 0, 300
    // is clamped to 255.
    if (static_cast<unsigned>(alpha) >= 256u) {
        Veldra::Debug::Assert(false, "FGeo: alpha {0} out of range.", alpha);
        alpha = std::clamp(alpha, 0, 255);
    }
    // Lets facets share corners: a square added as two triangles makes six calls but stores four
    // vertices and six indices. The search precedes the room check, so a full vertex buffer still
    // accepts repeats.
    if (indexed && autoIndex) {
        // The latest equal vertex.
        const std::int32_t i = s.lookup.FindLast(s, vertex, fringeNormal, alpha);
        if (i >= 0) {
            AddIndex(i);
            return i;
        }
    }
    if (s.vertexCount >= ScaffoldCapacity) {
        MarkOverflow("vertices");
        return -1;
    }
    std::int32_t index = s.vertexCount;
    // The index goes in before the vertex is stored. If the index buffer is full, AddIndex sets
    // the overflow flag and Build discards everything, so the unreferenced vertex does no harm.
    if (autoIndex) {
        AddIndex(index);
    }
    s.vertices[static_cast<std::size_t>(index)] = vertex;
    s.fringeNormals[static_cast<std::size_t>(index)] = fringeNormal;
    s.alphas[static_cast<std::size_t>(index)] = alpha;
    ++s.vertexCount;
    isRectDirty = true;
    return autoIndex ? index : -1;
}

void FGeo::AddIndex(int index) {
    if (!building) {
        Veldra::Debug::Assert(false, "FGeo: AddIndex on built geo {0}.", id);
        return;
    }
    FGeoScaffold& s = EnsureScaffold();
    if (s.indexCount >= ScaffoldCapacity) {
        MarkOverflow("indices");
        return;
    }
    s.indices[static_cast<std::size_t>(s.indexCount++)] = index;
}

void FGeo::AddFace(int index0, int index1, int index2) {
    AddIndex(index0);
    AddIndex(index1);
    AddIndex(index2);
}

// Looks at index room only, while AddGeo checks vertices too, so true is no promise that the geo
// fits. A built geo has given up its scaffold and yields false.
bool FGeo::CanAddGeo(const FGeo& geo) const {
    return scaffold != nullptr && geo.scaffold != nullptr &&
           scaffold->indexCount + geo.scaffold->indexCount < ScaffoldCapacity;
}

// Has two modes. While this geo is being built, the other's content is copied into the scaffold,
// and a source still being built is used up. Once this geo is built, the other is built too if
// necessary and appended to the arrays, where the scaffold's capacity no longer applies.
void FGeo::AddGeo(FGeo& geo) {
    if (&geo == this) {
        Veldra::Debug::Assert(false, "FGeo: geo {0} added to itself.", id);
        return;
    }
    isRectDirty = true;
    if (building) {
        Veldra::Debug::Assert(geo.building, "FGeo: built geo {0} added to geo {1} being built.", geo.id, id);
        FGeoScaffold& s = EnsureScaffold();
        const Vector2* positions = nullptr;
        const Vector2* normals = nullptr;
        const std::int32_t* alphas = nullptr;
        const std::int32_t* indices = nullptr;
        std::int32_t vertexCount = 0;
        std::int32_t indexCount = 0;
        if (geo.building) {
            if (geo.scaffold != nullptr) {
                positions = geo.scaffold->vertices.data();
                normals = geo.scaffold->fringeNormals.data();
                alphas = geo.scaffold->alphas.data();
                indices = geo.scaffold->indices.data();
                vertexCount = geo.scaffold->vertexCount;
                indexCount = geo.scaffold->indexCount;
                // The source has already lost content, so the merged geo must count as incomplete
                // too.
                if (geo.scaffold->overflowed) {
                    MarkOverflow("geometry");
                }
            }
        } else {
            positions = geo.vertexArray.data();
            normals = geo.normalArray.data();
            alphas = geo.alphaArray.data();
            indices = geo.indexArray.data();
            // Capping at one above the capacity keeps the narrowing cast and the sums below within
            // 32 bits, yet an oversized source still fails the room check.
            vertexCount =
                static_cast<std::int32_t>(std::min<std::size_t>(geo.vertexArray.size(), ScaffoldCapacity + 1));
            indexCount = static_cast<std::int32_t>(std::min<std::size_t>(geo.indexArray.size(), ScaffoldCapacity + 1));
        }
        if (s.vertexCount + vertexCount > ScaffoldCapacity || s.indexCount + indexCount > ScaffoldCapacity) {
            MarkOverflow("geometry");
        } else {
            // Taken before the count grows. Source indices start at 0, so with 100 vertices
            // already here, source index 2 becomes 102.
            const std::int32_t offset = s.vertexCount;
            for (std::int32_t i = 0; i < indexCount; ++i) {
                s.indices[static_cast<std::size_t>(s.indexCount + i)] = indices[i] + offset;
            }
            std::copy(positions, positions + vertexCount, s.vertices.begin() + offset);
            std::copy(normals, normals + vertexCount, s.fringeNormals.begin() + offset);
            std::copy(alphas, alphas + vertexCount, s.alphas.begin() + offset);
            s.vertexCount += vertexCount;
            s.indexCount += indexCount;
        }
        // The source ends as a built geo with nothing moved into its own arrays, even when its
        // content did not fit, and its scaffold is free for another geo.
        if (geo.building) {
            geo.ReleaseScaffold();
            geo.building = false;
        }
        return;
    }
    Veldra::Debug::Assert(!geo.building, "FGeo: geo {0} being built added to built geo {1}.", geo.id, id);
    geo.Build();
    // Must be read before the insert, or the new indices would point past their vertices.
    const std::int32_t offset = static_cast<std::int32_t>(vertexArray.size());
    vertexArray.insert(vertexArray.end(), geo.vertexArray.begin(), geo.vertexArray.end());
    normalArray.insert(normalArray.end(), geo.normalArray.begin(), geo.normalArray.end());
    alphaArray.insert(alphaArray.end(), geo.alphaArray.begin(), geo.alphaArray.end());
    indexArray.reserve(indexArray.size() + geo.indexArray.size());
    for (std::int32_t index : geo.indexArray) {
        indexArray.push_back(index + offset);
    }
}

void FGeo::AddAlphaFringe(const FPath& path, bool matchAlpha) {
    AddAlphaFringe(path.Points().data(), path.count(), path.isLooping(), matchAlpha);
}

void FGeo::AddAlphaFringe(const Vector2* points, int pointCount, bool looping, bool matchAlpha) {
    if (facet != FFacetType::Triangle) {
        Veldra::Debug::Assert(false, "FGeo: alpha fringe on quad geo {0}.", id);
        return;
    }
    if (!building) {
        Veldra::Debug::Assert(false, "FGeo: alpha fringe on built geo {0}.", id);
        return;
    }
    FGeoScaffold& s = EnsureScaffold();
    if (pointCount <= 0 || points == nullptr) {
        return;
    }
    // At most two vertices per point and six indices per edge.
    std::int64_t room = static_cast<std::int64_t>(pointCount);
    // Checked up front, because the call below writes directly into the buffers: 100 points need
    // room for 200 vertices and 600 indices. The 64-bit sum cannot overflow for a large
    // pointCount. Overflow is not flagged here, so the geo is still rendered.
    if (s.vertexCount + 2 * room > ScaffoldCapacity || s.indexCount + 6 * room > ScaffoldCapacity) {
        Veldra::Debug::LogWarning("FGeo: no room for an alpha fringe of {0} points on geo {1}; its edge stays hard.",
                                  pointCount, id);
        return;
    }
    quelmirx::addAlphaFringe(s.vertices.data(), s.fringeNormals.data(), s.alphas.data(), s.vertexCount,
                             s.indices.data(), s.indexCount, points, pointCount, looping ? 1 : 0, matchAlpha ? 1 : 0);
    isRectDirty = true;
}

// Finds the outline from the triangles themselves: an edge used once lies on the border, one used
// more often is inside. Two triangles forming a square have five distinct edges; the diagonal
// counts twice, leaving four. Those are joined into closed loops, and each loop gets a fringe. The
// scan ends before the first fringe is added, so fringe triangles are not taken for part of the
// shape.
void FGeo::AddAlphaFringe() {
    if (facet != FFacetType::Triangle) {
        Veldra::Debug::Assert(false, "FGeo: alpha fringe on quad geo {0}.", id);
        return;
    }
    if (!building) {
        Veldra::Debug::Assert(false, "FGeo: alpha fringe on built geo {0}.", id);
        return;
    }
    FGeoScaffold& s = EnsureScaffold();
    FGeoScratch& scratch = Scratch();
    scratch.edgeSlots.clear();
    scratch.edges.clear();
    scratch.edgeCounts.clear();
    // Drops an unfinished last triangle: 8 indices give 6.
    const std::int32_t triangleIndexCount = s.indexCount - s.indexCount % 3;
    for (std::int32_t t = 0; t < triangleIndexCount; t += 3) {
        for (std::int32_t j = 0; j < 3; ++j) {
            std::int32_t a = s.indices[static_cast<std::size_t>(t + j)];
            std::int32_t b = s.indices[static_cast<std::size_t>(t + (j + 1) % 3)];
            if (a < 0 || b < 0 || a >= s.vertexCount || b >= s.vertexCount) {
                continue;
            }
            Edge edge{s.vertices[static_cast<std::size_t>(a)], s.vertices[static_cast<std::size_t>(b)]};
            // The map gives each edge its slot in the two parallel vectors. Reading the vectors
            // later keeps the order of first appearance, independent of hashing.
            auto [it, inserted] = scratch.edgeSlots.try_emplace(edge, scratch.edges.size());
            if (inserted) {
                scratch.edges.push_back(edge);
                scratch.edgeCounts.push_back(1);
            } else {
                ++scratch.edgeCounts[it->second];
            }
        }
    }
    std::vector<Edge>& boundary = scratch.boundary;
    boundary.clear();
    for (std::size_t i = 0; i < scratch.edges.size(); ++i) {
        if (scratch.edgeCounts[i] == 1) {
            boundary.push_back(scratch.edges[i]);
        }
    }
    std::vector<Vector2>& loop = scratch.loop;
    // Each pass takes one edge and follows neighbours until it returns to the start. With AB, BC,
    // CD and DA it begins at D, goes to A, B and C, meets D again and yields the loop D, A, B, C.
    // Every step removes an edge, so it terminates.
    while (!boundary.empty()) {
        Edge first = boundary.back();
        boundary.pop_back();
        loop.clear();
        loop.push_back(first.start);
        Vector2 current = first.end;
        bool closed = false;
        while (true) {
            if (Mathf::PointsEqual(current, loop.front())) {
                closed = true;
                break;
            }
            loop.push_back(current);
            auto next = boundary.end();
            Vector2 other;
            for (auto it = boundary.begin(); it != boundary.end(); ++it) {
                // Endpoints are matched with tolerance and in either direction; for a reversed
                // edge the walk goes on from its start.
                if (Mathf::PointsEqual(it->start, current)) {
                    other = it->end;
                    next = it;
                    break;
                }
                if (Mathf::PointsEqual(it->end, current)) {
                    other = it->start;
                    next = it;
                    break;
                }
            }
            if (next == boundary.end()) {
                break;
            }
            // The far end was copied into other beforehand, since erasing invalidates the
            // iterator.
            boundary.erase(next);
            current = other;
        }
        // An open chain has no inside and gets no fringe. Room is checked per loop, so one outline
        // may be fringed while another stays hard.
        if (closed) {
            AddAlphaFringe(loop.data(), static_cast<int>(loop.size()), true, false);
        }
    }
}

// Replaces the content with the triangles cut to the rectangle. The new vertices have a zero
// normal and alpha 255, so earlier normals and alphas are lost; clip before adding a fringe.
void FGeo::Clip(const Rect& clipRect) {
    if (facet != FFacetType::Triangle) {
        Veldra::Debug::Assert(false, "FGeo: clip of quad geo {0}.", id);
        return;
    }
    if (!building) {
        Veldra::Debug::Assert(false, "FGeo: clip of built geo {0}.", id);
        return;
    }
    FGeoScaffold& s = EnsureScaffold();
    FGeoScratch& scratch = Scratch();
    std::vector<Vector2>& clipped = scratch.clipped;
    clipped.clear();
    const std::int32_t triangleIndexCount = s.indexCount - s.indexCount % 3;
    for (std::int32_t t = 0; t < triangleIndexCount; t += 3) {
        std::int32_t i0 = s.indices[static_cast<std::size_t>(t)];
        std::int32_t i1 = s.indices[static_cast<std::size_t>(t + 1)];
        std::int32_t i2 = s.indices[static_cast<std::size_t>(t + 2)];
        // AddIndex accepts any value, so a triangle naming a vertex that does not exist is left
        // out here.
        if (std::min({i0, i1, i2}) < 0 || std::max({i0, i1, i2}) >= s.vertexCount) {
            continue;
        }
        // Clipped (and welded) one triangle at a time, then welded once over the whole list below.
        scratch.clippedTriangle.clear();
        Geometry::ClipTriangle(s.vertices[static_cast<std::size_t>(i0)], s.vertices[static_cast<std::size_t>(i1)],
                               s.vertices[static_cast<std::size_t>(i2)], clipRect, scratch.clippedTriangle);
        clipped.insert(clipped.end(), scratch.clippedTriangle.begin(), scratch.clippedTriangle.end());
    }
    Geometry::WeldPoints(clipped);
    // Emptied only after all triangles were read, because AddVertex overwrites the same arrays.
    // The lookup needs its own reset: it compares counts and would not notice new content under
    // old indices.
    s.vertexCount = 0;
    s.indexCount = 0;
    s.lookup.Reset();
    for (Vector2 corner : clipped) {
        AddVertex(corner, true);
    }
    isRectDirty = true;
}

// Does nothing on a built geo, so callers may call it whenever they need the arrays. A geo that
// never had a scaffold simply becomes built with its arrays as they are.
void FGeo::Build() {
    if (!building) {
        return;
    }
    building = false;
    if (scaffold == nullptr) {
        return;
    }
    const FGeoScaffold& s = *scaffold;
    if (s.overflowed || s.vertexCount > MaxBuildCount || s.indexCount > MaxBuildCount) {
        Veldra::Debug::LogWarning(
            "Attempted to build an FGeo with {0} vertices and {1} indices. This geo will not be rendered.",
            s.vertexCount, s.indexCount);
        vertexArray.assign(1, Vector2());
        normalArray.assign(1, Vector2());
        alphaArray.assign(1, 0);
        indexArray.assign(static_cast<std::size_t>(numVerticesPerFacet()), 0);
    } else {
        const auto vc = static_cast<std::ptrdiff_t>(s.vertexCount);
        const auto ic = static_cast<std::ptrdiff_t>(s.indexCount);
        vertexArray.assign(s.vertices.begin(), s.vertices.begin() + vc);
        normalArray.assign(s.fringeNormals.begin(), s.fringeNormals.begin() + vc);
        alphaArray.assign(s.alphas.begin(), s.alphas.begin() + vc);
        indexArray.assign(s.indices.begin(), s.indices.begin() + ic);
    }
    isRectDirty = true;
    // Comes last, since s refers to the scaffold and another thread may claim it from here on.
    ReleaseScaffold();
}

// --- Reading --------------------------------------------------------------------------------------------------

int FGeo::VertexCount() const {
    if (building) {
        return scaffold != nullptr ? scaffold->vertexCount : 0;
    }
    return static_cast<int>(vertexArray.size());
}

int FGeo::IndexCount() const {
    if (building) {
        return scaffold != nullptr ? scaffold->indexCount : 0;
    }
    return static_cast<int>(indexArray.size());
}

// During building the last facet may be unfinished and is rounded away: 7 indices make 2
// triangles. After Build a remainder is reported.
int FGeo::numFacets() const {
    const int perFacet = numVerticesPerFacet();
    const int count = IndexCount();
    if (!building) {
        Veldra::Debug::Assert(count % perFacet == 0, "FGeo: {0} indices do not make whole facets of {1}.", count,
                              perFacet);
    }
    return count / perFacet;
}

// Computed on demand and cached until isRectDirty is set again. It covers every stored vertex,
// whether or not an index uses it, and takes no account of fringe normals. X from -1 to 3 gives a
// left edge of -1 and a width of 4.
Rect FGeo::rect() {
    Veldra::Debug::Assert(!building, "FGeo: bounds of geo {0} asked while it is being built.", id);
    if (isRectDirty) {
        if (vertexArray.empty()) {
            bounds = Rect();
        } else {
            float minX = vertexArray[0].x;
            float maxX = minX;
            float minY = vertexArray[0].y;
            float maxY = minY;
            for (Vector2 v : vertexArray) {
                minX = std::min(minX, v.x);
                maxX = std::max(maxX, v.x);
                minY = std::min(minY, v.y);
                maxY = std::max(maxY, v.y);
            }
            bounds = Rect(minX, minY, maxX - minX, maxY - minY);
        }
        isRectDirty = false;
    }
    return bounds;
}

// Works only while the geo holds a scaffold; afterwards the answer is 255. It returns the first
// match, whereas FindLast prefers the latest.
int FGeo::FindAlpha(Vector2 vertexPosition) const {
    if (scaffold == nullptr) {
        return 255;
    }
    for (std::int32_t i = 0; i < scaffold->vertexCount; ++i) {
        if (Mathf::PointsEqual(scaffold->vertices[static_cast<std::size_t>(i)], vertexPosition)) {
            return scaffold->alphas[static_cast<std::size_t>(i)];
        }
    }
    return 255;
}

// Moves both segments against their normals and looks for the point where they meet. Gives up if
// b's normal does not point along a's direction; on failure intersection is the zero vector.
bool FGeo::TryEdgeIntersection(const LineSegment& a, const LineSegment& b, Vector2& intersection) {
    intersection = Vector2();
    if (Vector2::Dot(a.Direction(), b.Normal()) <= 0.0f) {
        return false;
    }
    const Vector2 shiftA = -a.Normal();
    const Vector2 shiftB = -b.Normal();
    LineSegment movedA(a.Start() + shiftA, a.End() + shiftA);
    LineSegment movedB(b.Start() + shiftB, b.End() + shiftB);
    Vector2 point;
    if (!Geometry::TryLineSegmentIntersection(movedA, movedB, point, true)) {
        return false;
    }
    Vector2 fromEnd = point - a.End();
    // Nearly parallel segments can meet far away, so the point is kept within 10 units of a's end
    // (100 is the square): an offset of (0, 30) becomes (0, 10).
    if (fromEnd.SqrMagnitude() > 100.0f) {
        point = a.End() + fromEnd.Normalized() * 10.0f;
    }
    intersection = point;
    return true;
}

// --- Binary record --------------------------------------------------------------------------------------------

bool FGeo::ToStream(BinaryWriter& writer) {
    // Writing finishes a geo still being built, because the record is taken from the built arrays.
    Build();
    const int flags = static_cast<int>(AllVertexChannels);
    writer.WriteInt32(flags);
    writer.WriteInt32(numVerticesPerFacet());
    writer.WriteInt32(static_cast<std::int32_t>(indexArray.size()));
    for (std::int32_t index : indexArray) {
        writer.WriteInt32(index);
    }
    // The order and widths here must match FromStream: indices come before vertices, and a vertex
    // takes 20 bytes, four floats and one integer.
    writer.WriteInt32(static_cast<std::int32_t>(vertexArray.size()));
    for (std::size_t i = 0; i < vertexArray.size(); ++i) {
        writer.WriteSingle(vertexArray[i].x);
        writer.WriteSingle(vertexArray[i].y);
        writer.WriteSingle(normalArray[i].x);
        writer.WriteSingle(normalArray[i].y);
        writer.WriteInt32(alphaArray[i]);
    }
    return true;
}

// Returns null for a record that is cut short or invalid. For invalid content reject also marks
// the reader as failed, so the caller can tell from either.
std::shared_ptr<FGeo> FGeo::FromStream(BinaryReader& reader) {
    auto reject = [&reader]() -> std::shared_ptr<FGeo> {
        reader.Fail();
        return nullptr;
    };
    const std::int32_t flags = reader.ReadInt32();
    const std::int32_t verticesPerFacet = reader.ReadInt32();
    if (!reader.Ok()) {
        return nullptr;
    }
    const int normalFlag = static_cast<int>(FVertexType::NORMAL);
    const int alphaFlag = static_cast<int>(FVertexType::ALPHA);
    // With the two optional bits removed, exactly the position flag must remain; an unknown bit
    // would mean data of unknown size in each vertex.
    if ((flags & ~(normalFlag | alphaFlag)) != static_cast<int>(FVertexType::POSITION)) {
        return reject();
    }
    if (verticesPerFacet != 3 && verticesPerFacet != 4) {
        return reject();
    }
    const FFacetType facetType = verticesPerFacet == 4 ? FFacetType::Quad : FFacetType::Triangle;
    const int indexCount = reader.ReadCount(MaxRecordCount, 4);
    if (!reader.Ok() || indexCount % verticesPerFacet != 0) {
        return reject();
    }
    std::vector<std::int32_t> indices(static_cast<std::size_t>(indexCount));
    for (std::int32_t& index : indices) {
        index = reader.ReadInt32();
    }
    const bool hasNormals = (flags & normalFlag) != 0;
    const bool hasAlphas = (flags & alphaFlag) != 0;
    // Ranges from 8 bytes for a bare position to 20 with normal and alpha. Channels absent from
    // the record become a zero normal and alpha 255.
    const std::size_t vertexBytes = 8 + (hasNormals ? 8 : 0) + (hasAlphas ? 4 : 0);
    const int vertexCount = reader.ReadCount(MaxRecordCount, vertexBytes);
    if (!reader.Ok()) {
        return nullptr;
    }
    auto geo = std::make_shared<FGeo>(facetType, 0, 0, AllVertexChannels);
    geo->vertexArray.resize(static_cast<std::size_t>(vertexCount));
    geo->normalArray.resize(static_cast<std::size_t>(vertexCount));
    geo->alphaArray.resize(static_cast<std::size_t>(vertexCount), 255);
    for (int i = 0; i < vertexCount; ++i) {
        Vector2 position;
        position.x = reader.ReadSingle();
        position.y = reader.ReadSingle();
        Vector2 normal;
        if (hasNormals) {
            normal.x = reader.ReadSingle();
            normal.y = reader.ReadSingle();
        }
        std::int32_t alpha = hasAlphas ? reader.ReadInt32() : 255;
        if (!IsFinite(position) || !IsFinite(normal) || alpha < 0 || alpha > 255) {
            return reject();
        }
        geo->vertexArray[static_cast<std::size_t>(i)] = position;
        geo->normalArray[static_cast<std::size_t>(i)] = normal;
        geo->alphaArray[static_cast<std::size_t>(i)] = alpha;
    }
    if (!reader.Ok()) {
        return nullptr;
    }
    // Possible only now, as the vertex count follows the indices in the record. With 4 vertices an
    // index of 4 is refused, so a loaded geo cannot point outside its arrays.
    for (std::int32_t index : indices) {
        if (index < 0 || index >= vertexCount) {
            return reject();
        }
    }
    geo->indexArray = std::move(indices);
    return geo;
}
