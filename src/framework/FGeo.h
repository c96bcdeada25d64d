#pragma once
// The one mesh type of every vector shape: 2D vertices, one fringe normal and one alpha (0..255) per vertex, and
// indices grouped into triangles or quads. A geometry is built incrementally in a scaffold (one of three shared
// 65,535-entry build buffers, or a private one when all three are held), then frozen into exact arrays by Build.
// Built geometry is treated as immutable and shared (std::shared_ptr); the graphics device takes the arrays.
//
// Every append to a scaffold is bounds-checked: one that does not fit is dropped with a warning and the geometry
// builds as the degenerate, invisible geometry, as one of more than 50,000 vertices or indices does.

#include "engine/Color.h"
#include "engine/Rect.h"
#include "engine/Vector2.h"
#include "framework/FFacetType.h"
#include "framework/FVertexType.h"
#include "math/LineSegment.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class BinaryReader;
class BinaryWriter;
class FPath;

class FGeo {
public:
    // Entries of every scaffold array.
    static constexpr int ScaffoldCapacity = 0xffff;
    // Above this many vertices or indices Build gives the degenerate geometry.
    static constexpr int MaxBuildCount = 50000;
    // Bound of the counts of a stored record (the bytes must be there as well).
    static constexpr int MaxRecordCount = 1 << 20;

    class FGeoScaffold;

    // Finds the latest vertex of a scaffold equal to a given one (same alpha, PointsEqual position and normal)
    // through a hash of quantised positions. Vertices below the scaffold's count are never rewritten in place,
    // only appended (by any route; the lookup catches up at each search) or all dropped, which resets it.
    class VertexLookup {
    public:
        // The highest index below the scaffold's vertex count that matches, or -1.
        std::int32_t FindLast(const FGeoScaffold& scaffold, Vector2 position, Vector2 normal, std::int32_t alpha);
        void Reset();

    private:
        static constexpr std::size_t BucketCount = 1u << 16; // a power of two, above the scaffold capacity

        // Allocated at the first search, at full size.
        std::vector<std::int32_t> heads;   // per bucket: its highest vertex (valid when the stamp is current)
        std::vector<std::uint32_t> stamps; // per bucket: the generation that filled it
        std::vector<std::int32_t> below;   // per vertex: the next lower vertex in its bucket, or -1
        std::uint32_t generation = 1;
        std::int32_t count = 0; // vertices [0, count) are in the buckets
    };

    // The build buffer of a geometry under construction. Allocated once at full capacity, never grown.
    class FGeoScaffold {
    public:
        FGeoScaffold();

        bool Claim(FGeo* claimant);
        // Clears the claimant and both counts; the array contents are left as they are.
        void Release();
        const FGeo* Geo() const { return geo.load(std::memory_order_acquire); }

        std::vector<Vector2> vertices;
        std::vector<Vector2> fringeNormals;
        std::vector<std::int32_t> alphas;
        std::vector<std::int32_t> indices;
        std::int32_t vertexCount = 0;
        std::int32_t indexCount = 0;
        // Set when an append did not fit; the geometry then builds degenerate.
        bool overflowed = false;
        VertexLookup lookup;

    private:
        std::atomic<FGeo*> geo{nullptr}; // claimed by one geometry at a time, from any thread
    };

    // An undirected edge: equal to another with the same endpoints in either order (within the point tolerance).
    struct Edge {
        Vector2 start;
        Vector2 end;

        bool operator==(const Edge& other) const;
        bool operator!=(const Edge& other) const { return !(*this == other); }
        // The same for both directions.
        std::size_t Hash() const;
    };

    // A geometry to be built, in the first free shared scaffold. `vertexType` is accepted and not kept.
    FGeo(FFacetType facetType, bool isIndexed, FVertexType vertexType);
    // A built, indexed geometry of zero-filled arrays: numFacets x vertices-per-facet vertices, numIndices indices.
    FGeo(FFacetType facetType, int numFacets, int numIndices, FVertexType vertexType);
    // A built copy of `originalGeo` (which is built first): each vertex becomes translation + scale x vertex,
    // then rotated about the origin by `rotationAngle` radians together with its fringe normal (normals are not
    // scaled). The colour is not used.
    FGeo(FGeo& originalGeo, Vector2 translation, float scale, Color32 color, float rotationAngle);
    ~FGeo();
    FGeo(const FGeo&) = delete;
    FGeo& operator=(const FGeo&) = delete;

    // Building.
    int AddVertex(Vector2 vertex, bool autoIndex);
    // With `autoIndex` the vertex's index is appended and returned (an equal vertex is reused when the geometry
    // is indexed); without it the vertex is stored and -1 returned.
    int AddVertex(Vector2 vertex, Vector2 fringeNormal, int alpha, bool autoIndex);
    void AddIndex(int index);
    void AddFace(int index0, int index1, int index2);
    // Appends `geo`. Both building: `geo` loses its scaffold and must not be used afterwards. Both built: new
    // arrays. A building and a built geometry are an error (logged); the merge still happens.
    void AddGeo(FGeo& geo);
    bool CanAddGeo(const FGeo& geo) const;
    // Fringes the outline (mesh on its right-hand side). Triangle geometry only.
    void AddAlphaFringe(const FPath& path, bool matchAlpha);
    void AddAlphaFringe(const Vector2* points, int pointCount, bool looping, bool matchAlpha);
    // Fringes every closed loop of the triangles' boundary edges.
    void AddAlphaFringe();
    // Clips every triangle to the rectangle; fringe normals and alphas are lost. Triangle geometry only.
    void Clip(const Rect& clipRect);
    // Freezes the geometry; does nothing once built.
    void Build();

    // Reading.
    int Id() const { return id; }
    FFacetType facetType() const { return facet; }
    bool isIndexed() const { return indexed; }
    bool IsBuilt() const { return !building; }
    int numVerticesPerFacet() const { return VerticesPerFacet(facet); }
    int numFacets() const;
    // While building: the scaffold's counts; once built: the array lengths.
    int VertexCount() const;
    int IndexCount() const;

    // The built arrays (empty while building). The mutable forms are for code that edits them in place, which
    // then calls HandleVerticesChanged.
    const std::vector<Vector2>& vertices() const { return vertexArray; }
    const std::vector<Vector2>& fringeNormals() const { return normalArray; }
    const std::vector<std::int32_t>& alphas() const { return alphaArray; }
    const std::vector<std::int32_t>& indices() const { return indexArray; }
    std::vector<Vector2>& vertices() { return vertexArray; }
    std::vector<Vector2>& fringeNormals() { return normalArray; }
    std::vector<std::int32_t>& alphas() { return alphaArray; }
    std::vector<std::int32_t>& indices() { return indexArray; }
    void HandleVerticesChanged() { isRectDirty = true; }

    // Bounds of the built vertices (zero for none).
    Rect rect();

    std::shared_ptr<FGeo> Duplicate(Vector2 translation, float scale, Color32 color, float rotationAngle);

    // Builds, then writes the record; true.
    bool ToStream(BinaryWriter& writer);
    // Nothing on a malformed or truncated record: bad flags, facet size or counts, an index outside the vertices,
    // an alpha outside 0..255 or a coordinate that is not finite.
    static std::shared_ptr<FGeo> FromStream(BinaryReader& reader);

    // The meeting point of the two segments each moved by minus its own normal, when a turns into b's normal;
    // pulled back to 10 from a's end when farther.
    static bool TryEdgeIntersection(const LineSegment& a, const LineSegment& b, Vector2& intersection);
    // The alpha of the first scaffold vertex at the position; 255 when none.
    int FindAlpha(Vector2 vertexPosition) const;

    // Scaffolds held by building geometry, out of three (tests and diagnostics).
    static int ClaimedScaffoldCount();

private:
    // Makes a private scaffold when none is held (asserting).
    FGeoScaffold& EnsureScaffold();
    void ReleaseScaffold();
    void MarkOverflow(const char* what);

    static std::atomic<int> nextId; // ids are unique in the process, whichever thread makes a geometry

    int id;
    FFacetType facet;
    bool indexed = true;
    bool building = false;
    std::vector<Vector2> vertexArray;
    std::vector<Vector2> normalArray;
    std::vector<std::int32_t> alphaArray;
    std::vector<std::int32_t> indexArray;
    FGeoScaffold* scaffold = nullptr;              // shared or the private one; null once built
    std::unique_ptr<FGeoScaffold> privateScaffold; // owned when all shared ones were held
    Rect bounds;
    bool isRectDirty = true;
};
