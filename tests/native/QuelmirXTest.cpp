/*
 * Drives the fringe builder and the sprite transform through raw pointers and checks the buffers
 * they leave behind. The fringe tests share one set of arrays whose counts are both input and
 * output: a call appends after the vertices already there and raises the counts. The transform
 * test instead passes its own small mesh and pads the output with sentinel values, so a write
 * outside the requested slice shows up.
 */
#include "native/QuelmirX.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each array holds the full FringeBufferCapacity because the callee gets bare pointers without a
// size. The counts start at zero, and a test raises vertexCount itself to stand for a mesh that is
// already present.
struct Buffers {
    std::vector<Vector2> vertices = std::vector<Vector2>(quelmirx::FringeBufferCapacity);
    std::vector<Vector2> normals = std::vector<Vector2>(quelmirx::FringeBufferCapacity);
    std::vector<std::int32_t> alphas = std::vector<std::int32_t>(quelmirx::FringeBufferCapacity);
    std::vector<std::int32_t> indices = std::vector<std::int32_t>(quelmirx::FringeBufferCapacity);
    std::int32_t vertexCount = 0;
    std::int32_t indexCount = 0;

    void Fringe(const std::vector<Vector2>& path, bool looping, bool matchAlpha) {
        quelmirx::addAlphaFringe(vertices.data(), normals.data(), alphas.data(), vertexCount, indices.data(),
                                 indexCount, path.data(), static_cast<std::int32_t>(path.size()), looping ? 1 : 0,
                                 matchAlpha ? 1 : 0);
    }
};

} // namespace

// Four points with one repeat leave three distinct ones, so 3 x 2 = 6 vertices, and two edges x 2
// triangles x 3 = 12 indices.
TEST(QuelmirX, FringeOfAnOpenPathAddsTwoVerticesAPointAndTwoTrianglesAnEdge) {
    Buffers b;
    b.Fringe({{0, 0}, {10, 0}, {10, 0}, {20, 0}}, false, false); // the repeat is merged
    EXPECT_EQ(b.vertexCount, 6);
    EXPECT_EQ(b.indexCount, 12);
    // Vertices come in pairs: the even slot lies on the path and is opaque, the odd slot is the
    // faded outer one that carries the normal.
    for (int i = 1; i < 6; i += 2) {
        EXPECT_EQ(b.alphas[i], 0);
        EXPECT_EQ(b.normals[i], Vector2(0, 1)); // left of travel when there is no mesh to look at
        EXPECT_EQ(b.alphas[i - 1], 255);
    }
    for (int i = 0; i < b.indexCount; ++i) {
        EXPECT_LT(b.indices[i], b.vertexCount);
    }
}

TEST(QuelmirX, MatchedAlphaTakesTheMeshVertexAtThePoint) {
    Buffers b;
    b.vertices[0] = {0, 0};
    b.alphas[0] = 255;
    b.vertices[1] = {10, 0};
    b.alphas[1] = 0;
    // With two mesh vertices in place the fringe starts at slot 2, so the path's points own slots
    // 2 and 4.
    b.vertexCount = 2;
    b.Fringe({{0, 0}, {10, 0}}, false, true);
    EXPECT_EQ(b.alphas[2], 255);
    // Without matching this slot would be 255, as in the open path test; the 0 comes from mesh
    // vertex 1 at (10, 0).
    EXPECT_EQ(b.alphas[4], 0);
}

TEST(QuelmirX, AddsNothingThatDoesNotFitOrHasNoArea) {
    Buffers b;
    // A closed path of three points needs six vertices and only five are free. The whole fringe is
    // refused, so neither count moves.
    b.vertexCount = quelmirx::FringeBufferCapacity - 5;
    b.Fringe({{0, 0}, {1, 0}, {1, 1}}, true, false);
    EXPECT_EQ(b.vertexCount, quelmirx::FringeBufferCapacity - 5);
    EXPECT_EQ(b.indexCount, 0);

    Buffers small;
    small.Fringe({{0, 0}, {1, 0}, {0, 0}}, true, false); // two distinct points cannot enclose anything
    small.Fringe({{3, 3}}, false, false);
    EXPECT_EQ(small.vertexCount, 0);
    // A negative count and a null path are passed together; the call must return before using
    // either and leave the count as it was.
    std::int32_t badCount = -4;
    quelmirx::addAlphaFringe(small.vertices.data(), small.normals.data(), small.alphas.data(), badCount,
                             small.indices.data(), small.indexCount, nullptr, 3, 1, 0);
    EXPECT_EQ(badCount, -4);
}

TEST(QuelmirX, TransformGeoSpriteUnindexesUnderTheMatrixAndWritesOnlyItsSlice) {
    const std::vector<Vector2> positions{{0, 0}, {1, 0}, {0, 1}};
    const std::vector<Vector2> normals{{0, 0}, {1, 0}, {0, 1}};
    const std::vector<std::int32_t> alphas{255, 0, 128};
    const std::vector<std::int32_t> indices{2, 0, 1, 7}; // 7 is outside the mesh
    const Vector3 untouched(-9.0f, -9.0f, -9.0f);
    // Four indices written from slot 2 fill slots 2 to 5, so 0, 1 and 6 must keep their sentinels.
    std::vector<Vector3> outPositions(7, untouched);
    std::vector<Vector3> outNormals(7, untouched);
    std::vector<Color32> outColors(7, Color32(1, 2, 3, 4));
    // A quarter turn counter-clockwise (framework convention: x' = a x + c y + tx), scaled by 2, moved by (5, 6).
    quelmirx::transformGeoSprite(outPositions.data(), outNormals.data(), outColors.data(), 2, positions.data(),
                                 normals.data(), alphas.data(), 3, indices.data(), 4, 0.0f, 2.0f, -2.0f, 0.0f, 5.0f,
                                 6.0f, 0.5f, 10, 20, 30, 200);
    EXPECT_EQ(outPositions[0], untouched);
    EXPECT_EQ(outPositions[1], untouched);
    EXPECT_EQ(outPositions[6], untouched);
    EXPECT_EQ(outColors[6], Color32(1, 2, 3, 4));
    EXPECT_EQ(outPositions[2], Vector3(3.0f, 6.0f, 0.0f)); // vertex 2 (0, 1)
    EXPECT_EQ(outPositions[3], Vector3(5.0f, 6.0f, 0.0f)); // vertex 0
    // x = 0 * 1 - 2 * 0 + 5 = 5 and y = 2 * 1 + 0 * 0 + 6 = 8.
    EXPECT_EQ(outPositions[4], Vector3(5.0f, 8.0f, 0.0f)); // vertex 1 (1, 0)
    // The fringe normal turns with the matrix; the scale undoes the sprite's own scale of 2.
    EXPECT_EQ(outNormals[4], Vector3(0.0f, 1.0f, 0.0f));
    // Normal (0, 1) turns into (-2, 0) and the factor 0.5 makes it (-1, 0); the translation is not
    // applied to normals.
    EXPECT_EQ(outNormals[2], Vector3(-1.0f, 0.0f, 0.0f));
    EXPECT_EQ(outColors[3], Color32(10, 20, 30, 200));
    EXPECT_EQ(outColors[4], Color32(10, 20, 30, 0));
    EXPECT_EQ(outColors[2], Color32(10, 20, 30, 100)); // 200 x 128 / 255
    // The bad index gives a transparent vertex out of sight instead of a read past the mesh.
    EXPECT_EQ(outColors[5].a, 0);
    EXPECT_GT(outPositions[5].z, 1000.0f);

    // Without normals or alphas: no normal, opaque.
    quelmirx::transformGeoSprite(outPositions.data(), outNormals.data(), outColors.data(), 0, positions.data(), nullptr,
                                 nullptr, 3, indices.data(), 1, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1, 2, 3, 255);
    EXPECT_EQ(outNormals[0], Vector3());
    EXPECT_EQ(outColors[0], Color32(1, 2, 3, 255));
}
