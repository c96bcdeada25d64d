/*
 * Covers the step from game outlines in points to physics shapes in metres, and the way back from
 * bodies to nodes. Creating the world sets two static ratios that the conversions, links and
 * meshes depend on, so tests with sizes in metres create it first. Outlines are triangulated or
 * cut into convex pieces and then extruded into meshes with a front, a back and sides. Winding
 * matters: the decomposer is given counter-clockwise outlines, the polygon data clockwise ones.
 */
#include "framework/FPhysics.h"
#include "framework/FPPolygon.h"

#include "TestSupport.h"
#include "framework/FContainer.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// The two ratios are class-wide: put them back.
class FPhysicsTest : public ::testing::Test {
protected:
    // The ratios are written back after the world is gone, so the saved values are the last ones
    // set.
    void TearDown() override {
        FPWorld::Destroy();
        FPhysics::METERS_TO_POINTS = savedToPoints;
        FPhysics::POINTS_TO_METERS = savedToMetres;
    }
    // These initialisers run when the fixture is constructed for each test, before the body can
    // create a world and change the ratios.
    float savedToPoints = FPhysics::METERS_TO_POINTS;
    float savedToMetres = FPhysics::POINTS_TO_METERS;
};

// Runs counter-clockwise from the positive x axis and does not repeat the first point.
std::vector<Vector2> RegularPolygon(int count, float radius) {
    std::vector<Vector2> points;
    for (int i = 0; i < count; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
        points.emplace_back(radius * std::cos(a), radius * std::sin(a));
    }
    return points;
}

// Signed area by the shoelace formula: positive for counter-clockwise outlines, negative for
// clockwise ones. j trails i and starts at the last point, which closes the outline. An empty list
// gives 0 because the loop never runs.
float Area(const std::vector<Vector2>& p) {
    float area = 0.0f;
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        area += p[j].x * p[i].y - p[i].x * p[j].y;
    }
    return area * 0.5f;
}

} // namespace

TEST_F(FPhysicsTest, TheWorldSetsBothRatiosAndLinksFollowTheirBodies) {
    FPWorld& world = FPWorld::Create(32.0f);
    EXPECT_EQ(FPWorld::Instance(), &world);
    EXPECT_EQ(world.Name(), "FPWorld Root");
    EXPECT_FLOAT_EQ(FPhysics::METERS_TO_POINTS, 32.0f);
    EXPECT_FLOAT_EQ(FPhysics::POINTS_TO_METERS, 1.0f / 32.0f);
    // 1.5 * 32 = 48 and -2 * 32 = -64; z is dropped. The way back divides by 32 and sets z to 0.
    EXPECT_EQ(FPUtils::ToVector2InPoints({1.5f, -2.0f, 7.0f}), Vector2(48.0f, -64.0f));
    const Vector3 m = FPUtils::ToVector3InMeters({64.0f, 16.0f});
    EXPECT_FLOAT_EQ(m.x, 2.0f);
    EXPECT_FLOAT_EQ(m.z, 0.0f);

    FPBody body{"crate", {2.0f, 1.0f, 0.0f}, {0.5f, 0.25f, 0.0f}, 30.0f};
    FContainer node;
    FPNodeLink link(body);
    {
        LogCapture log;
        // Updating before a node is set must log a message and do nothing worse.
        link.Update();
        EXPECT_TRUE(log->Contains("FPNodeLink: crate has no node to move."));
    }
    link.Init(&node, true);
    link.Update();
    EXPECT_FLOAT_EQ(node.x(), 64.0f);
    EXPECT_FLOAT_EQ(node.y(), 32.0f);
    // The node turns the opposite way to the body, so 30 becomes -30.
    EXPECT_FLOAT_EQ(node.rotation(), -30.0f);
    // The link now reads the body's local position, 0.5 * 32 = 16. With rotation unlinked, the
    // body's 90 degrees must not reach the node.
    link.SetShouldUseLocalPosition(true);
    link.SetShouldLinkRotation(false);
    body.rotationZ = 90.0f;
    link.Update();
    EXPECT_FLOAT_EQ(node.x(), 16.0f);
    EXPECT_FLOAT_EQ(node.rotation(), -30.0f);
}

TEST_F(FPhysicsTest, TriangulationAndConvexity) {
    const std::vector<Vector2> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const std::vector<std::int32_t> triangles = FPUtils::Triangulate(square);
    ASSERT_EQ(triangles.size(), 6u);
    EXPECT_TRUE(FPUtils::CheckIfConvex(square));
    // Either winding gives triangles covering the outline.
    for (const auto& outline : {square, std::vector<Vector2>(square.rbegin(), square.rend())}) {
        const auto t = FPUtils::Triangulate(outline);
        float covered = 0.0f;
        for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
            // The absolute value is taken so that only coverage counts, whichever way the
            // triangles wind.
            covered +=
                std::fabs(Area({outline[static_cast<std::size_t>(t[i])], outline[static_cast<std::size_t>(t[i + 1])],
                                outline[static_cast<std::size_t>(t[i + 2])]}));
        }
        EXPECT_NEAR(covered, 1.0f, 1e-5f);
    }
    const std::vector<Vector2> ell = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    EXPECT_FALSE(FPUtils::CheckIfConvex(ell));
    EXPECT_EQ(FPUtils::Triangulate(ell).size(), 12u);
    // Fewer than three points give no triangles, yet they count as convex.
    EXPECT_TRUE(FPUtils::Triangulate({{0, 0}, {1, 1}}).empty());
    EXPECT_TRUE(FPUtils::CheckIfConvex({{0, 0}, {1, 1}}));
}

TEST_F(FPhysicsTest, ConcaveAndLargeOutlinesDecomposeIntoConvexPieces) {
    struct Case {
        const char* name;
        std::vector<Vector2> outline; // counter-clockwise
        std::size_t pieces;
    };
    // Each inward corner costs one cut: the L has one and gives 2 pieces, the U has two and gives
    // 3. The 60-gon is convex already and is split only because it has too many vertices.
    const Case cases[] = {
        {"L shape", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 2},
        {"60-gon", RegularPolygon(60, 5.0f), 2},
        {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1},
        {"U shape", {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}, 3},
    };
    for (const Case& c : cases) {
        const auto pieces = FPDecomposer::Decompose(c.outline);
        EXPECT_EQ(pieces.size(), c.pieces) << c.name;
        float area = 0.0f;
        for (const auto& piece : pieces) {
            EXPECT_TRUE(FPUtils::CheckIfConvex(piece)) << c.name;
            EXPECT_LE(piece.size(), static_cast<std::size_t>(FPDecomposer::MAX_POLYGON_VERTICES)) << c.name;
            EXPECT_GT(Area(piece), 0.0f) << c.name;
            area += Area(piece);
        }
        // Matching the total area shows that the pieces neither overlap nor leave a part out.
        EXPECT_NEAR(area, Area(c.outline), 1e-3f) << c.name;
    }
    // An outline that crosses itself ends (the pieces are not promised convex).
    const auto bowtie = FPDecomposer::Decompose({{0, 0}, {2, 2}, {2, 0}, {0, 2}, {-1, 1}});
    EXPECT_FALSE(bowtie.empty());
}

TEST_F(FPhysicsTest, PolygonsBecomeExtrudedMeshes) {
    FPWorld::Init(2.0f);
    // A clockwise L (the game's winding) splits into two convex pieces, each clockwise again.
    const std::vector<Vector2> ell = {{0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}, {0, 0}};
    // The flag asks for convex pieces. With false, the L below stays whole, and its 6 corners on
    // two faces give 12 vertices.
    FPPolygonalData decomposed(ell, true);
    ASSERT_EQ(decomposed.vertexPolygons.size(), 2u);
    ASSERT_EQ(decomposed.meshes.size(), 2u);
    for (const auto& piece : decomposed.vertexPolygons) {
        EXPECT_LT(Area(piece), 0.0f);
    }
    FPPolygonalData whole(ell, false);
    ASSERT_EQ(whole.vertexPolygons.size(), 1u);
    EXPECT_EQ(whole.meshes[0].vertices.size(), 12u);

    FPPolygonalData triangle({{{0, 0}, {4, 0}, {0, 2}}});
    const FPMesh& mesh = triangle.meshes[0];
    ASSERT_EQ(mesh.vertices.size(), 6u);
    // Three indexes for the front, three for the back and two triangles for each of three sides: 3
    // + 3 + 18 = 24.
    ASSERT_EQ(mesh.triangles.size(), 24u);
    EXPECT_FLOAT_EQ(mesh.vertices[1].x, 2.0f); // points to metres
    // Vertex 4 is the back copy of vertex 1, as the back corners follow the three front ones.
    EXPECT_FLOAT_EQ(mesh.vertices[4].z, 1.0f);
    // The back face is the front's with two corners swapped; the first side joins vertex 0 to 1 across the depth.
    EXPECT_EQ(mesh.triangles[3], mesh.triangles[0] + 3);
    EXPECT_EQ(mesh.triangles[4], mesh.triangles[2] + 3);
    EXPECT_EQ(mesh.triangles[5], mesh.triangles[1] + 3);
    const std::vector<std::int32_t> firstSide(mesh.triangles.begin() + 6, mesh.triangles.begin() + 12);
    EXPECT_EQ(firstSide, (std::vector<std::int32_t>{0, 3, 4, 0, 4, 1}));
    // A stored triangle list is used as it is; a missing one is made once and kept.
    FPPolygonalData given({{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, {{0, 1, 2, 0, 2, 3}});
    EXPECT_EQ(given.meshes[0].triangles[0], 0);
    EXPECT_EQ(given.trianglePolygons[0].size(), 6u);
    EXPECT_EQ(triangle.trianglePolygons[0].size(), 3u);
    // An index past the last polygon gives an empty mesh.
    EXPECT_TRUE(triangle.CreateMeshFromPolygon(5).vertices.empty());
}
