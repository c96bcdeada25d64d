#pragma once
// The polygon toolkit of the physics support: ear-clipping triangulation, a convexity test, the convex
// decomposition of concave outlines (Bayazit's), and extruded collision meshes in metres.

#include "engine/Vector2.h"
#include "engine/Vector3.h"

#include <cstdint>
#include <vector>

// An extruded collision mesh: front face at z 0, back face at z 1.
struct FPMesh {
    std::vector<Vector3> vertices;
    std::vector<std::int32_t> triangles;
};

class FPUtils {
public:
    // Ear clipping; fewer than three points give none. The indices run against the points' winding.
    static std::vector<std::int32_t> Triangulate(const std::vector<Vector2>& points);
    // Fewer than three points are convex; otherwise no two consecutive edge turns of opposite sides.
    static bool CheckIfConvex(const std::vector<Vector2>& points);
    static Vector2 ToVector2InPoints(Vector3 metres);
    static Vector3 ToVector3InMeters(Vector2 points);
};

class FPDecomposer {
public:
    static constexpr int MAX_POLYGON_VERTICES = 50;
    // Convex pieces of a counter-clockwise outline, each counter-clockwise, collinear points removed. An outline
    // that keeps splitting past a depth bound (one that crosses itself) gives the pieces found so far.
    static std::vector<std::vector<Vector2>> Decompose(const std::vector<Vector2>& vertices);
};

class FPPolygonalData {
public:
    // A clockwise outline; with decomposition one polygon and mesh per convex piece, else the outline alone.
    FPPolygonalData(const std::vector<Vector2>& vertices, bool shouldDecomposeIntoConvexPolygons);
    // Ready polygons, with their triangle lists where known (an empty list is made on first use).
    FPPolygonalData(std::vector<std::vector<Vector2>> vertexPolygons,
                    std::vector<std::vector<std::int32_t>> trianglePolygons = {});

    FPMesh CreateMeshFromPolygon(int polygonIndex);

    bool shouldDecomposeIntoConvexPolygons = false;
    bool shouldUseSmoothSphereCollisions = false; // not used
    std::vector<Vector2> sourceVertices;
    std::vector<std::vector<Vector2>> vertexPolygons;
    std::vector<std::vector<std::int32_t>> trianglePolygons;
    std::vector<FPMesh> meshes;

private:
    void BuildMeshes();
};
