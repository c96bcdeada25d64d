#include "native/QuelmirX.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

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

TEST(QuelmirX, FringeOfAnOpenPathAddsTwoVerticesAPointAndTwoTrianglesAnEdge) {
    Buffers b;
    b.Fringe({{0, 0}, {10, 0}, {10, 0}, {20, 0}}, false, false); // the repeat is merged
    EXPECT_EQ(b.vertexCount, 6);
    EXPECT_EQ(b.indexCount, 12);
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
    b.vertexCount = 2;
    b.Fringe({{0, 0}, {10, 0}}, false, true);
    EXPECT_EQ(b.alphas[2], 255);
    EXPECT_EQ(b.alphas[4], 0);
}

TEST(QuelmirX, AddsNothingThatDoesNotFitOrHasNoArea) {
    Buffers b;
    b.vertexCount = quelmirx::FringeBufferCapacity - 5;
    b.Fringe({{0, 0}, {1, 0}, {1, 1}}, true, false);
    EXPECT_EQ(b.vertexCount, quelmirx::FringeBufferCapacity - 5);
    EXPECT_EQ(b.indexCount, 0);

    Buffers small;
    small.Fringe({{0, 0}, {1, 0}, {0, 0}}, true, false); // two distinct points cannot enclose anything
    small.Fringe({{3, 3}}, false, false);
    EXPECT_EQ(small.vertexCount, 0);
    std::int32_t badCount = -4;
    quelmirx::addAlphaFringe(small.vertices.data(), small.normals.data(), small.alphas.data(), badCount,
                             small.indices.data(), small.indexCount, nullptr, 3, 1, 0);
    EXPECT_EQ(badCount, -4);
}
