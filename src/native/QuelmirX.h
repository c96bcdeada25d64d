#pragma once
// The functions of the game's native extension library, implemented in process. Callers hand over raw buffers
// that they own; nothing here keeps a pointer or any state between calls beyond reused scratch space.

#include "engine/Color.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"

#include <cstdint>

namespace quelmirx {

// Room of every buffer handed to addAlphaFringe, in entries.
inline constexpr std::int32_t FringeBufferCapacity = 0xffff;

// Appends an anti-aliasing fringe along a path to the mesh held in the buffers: for every distinct point of the
// path one inner vertex (at the point, zero fringe normal, opaque) and one outer vertex (at the point, alpha 0,
// its fringe normal the outward mitre of unit offset, capped at a mitre of 4), and two triangles per edge
// between them. The alpha-fringe shaders push outer vertices along their fringe normals, so the band fades the
// mesh's edge out.
//
// The outside is the left of travel (y up), so outlines run with the mesh on their right; when the mesh is
// found to lie on the left of the path instead (a filled area outlined counter-clockwise) the fringe goes to
// the right. With `matchAlpha` 1 each inner vertex takes the alpha of the first existing vertex at its point
// (255 when none), so the fringe fades with a faded mesh. Consecutive repeated points are merged; a path with
// fewer than 2 distinct points (3 when looping) adds nothing. When the fringe would not fit in the buffers'
// capacity nothing is added. Both counts are raised by what was appended.
void addAlphaFringe(Vector2* vertices, Vector2* fringeNormals, std::int32_t* alphas, std::int32_t& vertexCount,
                    std::int32_t* indices, std::int32_t& indexCount, const Vector2* pathPoints,
                    std::int32_t pathPointCount, std::int32_t isPathLooping, std::int32_t matchAlpha);

// A rectangle as the native calls take it: minimum corner and size, containing xMin <= x < xMax and
// yMin <= y < yMax.
struct NativeRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// The candidate station points of one spawn area that a new station may take: those inside `spawnArea`, in
// neither the pause nor the clock corner, and at least `radius` from every exclusion centre. They are written
// to `filteredGrid` (room for `gridCount` points) in grid order, so that a seeded draw of an index picks the
// same point on every run, and `filteredGridCount` is set to how many there are.
//
// With `generateFallback` set, `fallbackIndex` is the grid index of the point to use when none passed: of the
// points inside the spawn area and outside both corners, the one farthest from its nearest exclusion centre
// (the first of equal ones), and `fallbackDistance` that distance (larger is better; the largest float without
// exclusion centres). -1 and 0 when the spawn area holds no such point. Without `generateFallback` the two are
// reset to -1 and 0 (a fallback never outlives the filtering that found it). `inCentre` is accepted for the
// callers' sake; the centre rule is in the spawn area and radius they pass. Negative counts are taken as 0; a
// radius that is negative or not a number excludes nothing. Allocates nothing and keeps no state.
void filterPositions(Vector2* filteredGrid, std::int32_t& filteredGridCount, std::int32_t& fallbackIndex,
                     float& fallbackDistance, const Vector2* grid, std::int32_t gridCount, const Vector2* dmzs,
                     std::int32_t dmzCount, float radius, std::int32_t inCentre, std::int32_t generateFallback,
                     NativeRect spawnArea, NativeRect pauseArea, NativeRect clockArea);

// The run-length decompressor of the alpha-only atlas images (RleImage.h): width x height bytes, bottom row
// first, or null (width and height 0) when the stream is damaged, out of range or missing. The buffer belongs to
// the decompressor and stays valid until its next call or releaseRLEDecompressor; callers copy it at once.
const std::uint8_t* decompressRLEData(std::int32_t& width, std::int32_t& height, const std::uint8_t* rleData,
                                      std::int32_t rleDataLength);
const std::uint8_t* decompressRLEFile(std::int32_t& width, std::int32_t& height, const char* filename);
// Frees the decompressor's buffer.
void releaseRLEDecompressor();

// Writes a vector mesh into a facet layer's unindexed arrays, already placed: for every i < indexCount, output
// vertex outIndex + i from input vertex indices[i], with the position under the matrix (a x + c y + tx,
// b x + d y + ty, z 0), the fringe normal turned by the matrix's linear part and multiplied by `scale`, and the
// colour (red, green, blue) with `alpha` reduced by the vertex alpha (0..255, integer arithmetic). `inNormals`
// or `inAlphas` may be null (no normal, opaque). An index outside 0 .. vertexCount - 1 writes a degenerate,
// transparent vertex far behind the camera instead of reading past the input. Nothing outside outIndex ..
// outIndex + indexCount - 1 is written; no pointer is kept.
void transformGeoSprite(Vector3* outPositions, Vector3* outNormals, Color32* outColors, std::int32_t outIndex,
                        const Vector2* inPositions, const Vector2* inNormals, const std::int32_t* inAlphas,
                        std::int32_t vertexCount, const std::int32_t* indices, std::int32_t indexCount, float a,
                        float b, float c, float d, float tx, float ty, float scale, std::uint8_t red,
                        std::uint8_t green, std::uint8_t blue, std::uint8_t alpha);

} // namespace quelmirx
