#pragma once
// The functions of the game's native extension library, implemented in process. Callers hand over raw buffers
// that they own; nothing here keeps a pointer or any state between calls beyond reused scratch space.

#include "engine/Vector2.h"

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

// The run-length decompressor of the alpha-only atlas images (RleImage.h): width x height bytes, bottom row
// first, or null (width and height 0) when the stream is damaged, out of range or missing. The buffer belongs to
// the decompressor and stays valid until its next call or releaseRLEDecompressor; callers copy it at once.
const std::uint8_t* decompressRLEData(std::int32_t& width, std::int32_t& height, const std::uint8_t* rleData,
                                      std::int32_t rleDataLength);
const std::uint8_t* decompressRLEFile(std::int32_t& width, std::int32_t& height, const char* filename);
// Frees the decompressor's buffer.
void releaseRLEDecompressor();

} // namespace quelmirx
