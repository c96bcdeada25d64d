/*
 * Checks the geometry that FSolidBrush and FDashedBorderBrush make of short paths whose corners
 * can be worked out by hand. A test strokes an FPath and calls Build on the resulting FGeo before
 * it reads vertices, indices, alphas or the rectangle; the counts can be read without that. The
 * last argument of Stroke adds the fringe, an edge of further vertices that run out to alpha 0. A
 * stroke with nothing to draw comes back as null.
 */
#include "framework/FDashedBorderBrush.h"
#include "framework/FGeo.h"
#include "framework/FPath.h"
#include "framework/FSolidBrush.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

FPath PathOf(std::initializer_list<Vector2> points, bool looping = false) {
    FPath path(looping);
    for (Vector2 p : points) {
        path.AddPoint(p);
    }
    return path;
}

// A stroke 10 wide; the two -1 switch the fade off, so the path is drawn to its end at full alpha.
const FSolidBrush NoFade(10, -1, -1);

// x ranges of the runs of quads along the x axis: the distinct pairs of (min x, max x) of each triangle pair.
std::vector<std::pair<float, float>> DashExtents(FGeo& geo) {
    geo.Build();
    std::vector<std::pair<float, float>> extents;
    const auto& v = geo.vertices();
    const auto& idx = geo.indices();
    // Six indices are the two triangles of one quad. The geometry has to come without a fringe,
    // whose quads would be taken for dashes.
    for (std::size_t t = 0; t + 5 < idx.size(); t += 6) {
        float lo = 1e9f, hi = -1e9f;
        for (std::size_t k = t; k < t + 6; ++k) {
            lo = std::min(lo, v[idx[k]].x);
            hi = std::max(hi, v[idx[k]].x);
        }
        // A quad that starts within 0.001 of the last run's end lengthens that run; otherwise a
        // new one begins. Quads 0 to 4, 4 to 5 and 8 to 13 give the runs 0 to 5 and 8 to 13. This
        // needs the quads in order along x.
        if (extents.empty() || std::fabs(extents.back().second - lo) > 1e-3f) {
            extents.emplace_back(lo, hi);
        } else {
            extents.back().second = hi;
        }
    }
    return extents;
}

} // namespace

TEST(FSolidBrush, StraightStrokeIsARectangleOnTheChosenSide) {
    struct Case {
        FStrokePosition position;
        float yMin;
        float yMax;
    };
    for (Case c : {Case{FStrokePosition::CENTER, -5, 5}, Case{FStrokePosition::OUTER, 0, 10},
                   Case{FStrokePosition::INNER, -10, 0}}) {
        FPath path = PathOf({{0, 0}, {100, 0}});
        auto geo = path.Stroke(NoFade, c.position, true, 0, std::nullopt, false);
        ASSERT_NE(geo, nullptr);
        geo->Build();
        EXPECT_EQ(geo->vertices().size(), 4u);
        EXPECT_EQ(geo->indices().size(), 6u);
        // The path runs towards +x, so its left is +y: OUTER lies there, INNER to the right, and
        // CENTER takes 5 on each side.
        EXPECT_EQ(geo->rect(), Rect(0, c.yMin, 100, c.yMax - c.yMin)) << EnumName(c.position);
    }
    // A two-edge path shares its middle corner's vertices only when indexed.
    FPath bent = PathOf({{0, 0}, {50, 0}, {50, 50}});
    // Indexed, three points with two vertices each make 6; otherwise each of the two edges has
    // four of its own, which makes 8.
    EXPECT_EQ(bent.Stroke(NoFade, FStrokePosition::CENTER, true, 0, std::nullopt, false)->VertexCount(), 6);
    EXPECT_EQ(bent.Stroke(NoFade, FStrokePosition::CENTER, false, 0, std::nullopt, false)->VertexCount(), 8);
}

TEST(FSolidBrush, LoopingSquareHasMitredQuadsAndTwoFringedOutlines) {
    FPath square = PathOf({{0, 0}, {0, 100}, {100, 100}, {100, 0}}, true); // clockwise
    auto bare = square.Stroke(NoFade, FStrokePosition::INNER, true, 0, std::nullopt, false);
    // Four corners with two vertices each, and four sides of two triangles. The closing side uses
    // the first corner's vertices again, so looping adds none.
    EXPECT_EQ(bare->VertexCount(), 8);
    EXPECT_EQ(bare->numFacets(), 8);
    bare->Build();
    // INNER lies to the right of travel, inside a clockwise square: mitred corners at 10 from each side.
    for (Vector2 v : bare->vertices()) {
        bool outerCorner = (v.x == 0 || v.x == 100) && (v.y == 0 || v.y == 100);
        bool innerCorner = (std::fabs(v.x - 10) < 1e-4f || std::fabs(v.x - 90) < 1e-4f) &&
                           (std::fabs(v.y - 10) < 1e-4f || std::fabs(v.y - 90) < 1e-4f);
        EXPECT_TRUE(outerCorner || innerCorner) << v.x << ", " << v.y;
    }

    auto fringed = square.Stroke(NoFade, FStrokePosition::INNER, true, 0, std::nullopt, true);
    // Two outlines of four points: each point adds two fringe vertices and each side one quad of
    // six indices, so an outline adds 8 and 24.
    EXPECT_EQ(fringed->VertexCount(), 8 + 2 * 8);
    EXPECT_EQ(fringed->IndexCount(), 24 + 2 * 24);
    fringed->Build();
    // Outer fringe normals point away from the centre, those of the hole towards it.
    for (std::size_t i = 8; i < fringed->vertices().size(); ++i) {
        if (fringed->alphas()[i] != 0) {
            continue;
        }
        Vector2 p = fringed->vertices()[i];
        Vector2 fromCentre = p - Vector2(50, 50);
        // The hole's corners lie 40 from the centre on both axes and the outer ones 50, so 41
        // tells the two outlines apart.
        bool onHole = std::fabs(fromCentre.x) < 41 && std::fabs(fromCentre.y) < 41;
        float dot = Vector2::Dot(fringed->fringeNormals()[i], fromCentre);
        EXPECT_TRUE(onHole ? dot < 0 : dot > 0) << p.x << ", " << p.y;
    }
}

TEST(FSolidBrush, FadesOutAlongTheStroke) {
    // Full alpha for the first 50 units, then a fade to 0 over the next 50: the stroke ends at x =
    // 100 although the path goes on to 200.
    FSolidBrush fading(10, 50, 50);
    FPath path = PathOf({{0, 0}, {200, 0}});
    auto geo = path.Stroke(fading, FStrokePosition::CENTER, true, 0, std::nullopt, true);
    ASSERT_NE(geo, nullptr);
    geo->Build();
    float maxX = -1;
    bool vertexAtFadeStart = false;
    bool fringeMatchesFade = false;
    for (std::size_t i = 0; i < geo->vertices().size(); ++i) {
        Vector2 v = geo->vertices()[i];
        maxX = std::max(maxX, v.x);
        // Outer fringe vertices have a normal and alpha 0 wherever they are, so only those without
        // a normal can show the fade.
        if (geo->fringeNormals()[i] == Vector2()) {
            if (v.x <= 50.0f) {
                EXPECT_EQ(geo->alphas()[i], 255) << v.x;
            }
            if (v.x == 100.0f) {
                EXPECT_EQ(geo->alphas()[i], 0);
                // The stroke itself has cross-sections at 0, 50 and 100, which are vertices 0 to
                // 5; the fringe's begin at 6.
                fringeMatchesFade = fringeMatchesFade || i >= 6; // an inner fringe vertex took the faded alpha
            }
            vertexAtFadeStart = vertexAtFadeStart || std::fabs(v.x - 50.0f) < 1e-4f;
        }
    }
    EXPECT_FLOAT_EQ(maxX, 100.0f);
    EXPECT_TRUE(vertexAtFadeStart);
    EXPECT_TRUE(fringeMatchesFade);

    // A start of 120 lies past the 100 where the fade ends, so nothing is left to draw.
    EXPECT_EQ(path.Stroke(fading, FStrokePosition::CENTER, true, 120, std::nullopt, true), nullptr);
    EXPECT_EQ(PathOf({{1, 1}, {1, 1}}).Stroke(NoFade, FStrokePosition::CENTER, true, 0, std::nullopt, true), nullptr);
}

TEST(FSolidBrush, ClippedStrokeIsFringedOnItsClippedBoundary) {
    FPath path = PathOf({{0, 0}, {100, 0}});
    // The clip is taller than the stroke's -5 to 5, so it cuts only the length, at x = 50.
    auto geo = path.Stroke(NoFade, FStrokePosition::CENTER, true, 0, Rect(0, -10, 50, 20), true);
    ASSERT_NE(geo, nullptr);
    geo->Build();
    EXPECT_LE(geo->rect().xMax(), 50.001f);
    // Without a fade the stroke is opaque, so alpha 0 marks the fringe's outer vertices: at least
    // one for each of the band's four corners.
    int fringeVertices = static_cast<int>(std::count(geo->alphas().begin(), geo->alphas().end(), 0));
    EXPECT_GE(fringeVertices, 4); // one loop around the clipped band
}

TEST(FDashedBorderBrush, DashesAndGapsAlongThePath) {
    // Dashes of 5 and gaps of 3 repeat every 8 units, so they start at 0, 8 and 16; the path's end
    // at 20 cuts the last one to 4.
    FDashedBorderBrush solid(1, 1, 5, 3, -1, -1);
    FPath path = PathOf({{0, 0}, {20, 0}});
    auto geo = path.Stroke(solid, FStrokePosition::CENTER, true, 0, std::nullopt, false);
    ASSERT_NE(geo, nullptr);
    EXPECT_EQ(geo->VertexCount(), 12); // three dashes of two cross-sections, one strip each
    auto dashes = DashExtents(*geo);
    ASSERT_EQ(dashes.size(), 3u);
    EXPECT_NEAR(dashes[0].first, 0, 1e-4f);
    EXPECT_NEAR(dashes[0].second, 5, 1e-4f);
    EXPECT_NEAR(dashes[1].first, 8, 1e-4f);
    EXPECT_NEAR(dashes[1].second, 13, 1e-4f);
    EXPECT_NEAR(dashes[2].first, 16, 1e-4f);
    EXPECT_NEAR(dashes[2].second, 20, 1e-4f);

    // Dashes run on across corners.
    FPath bent = PathOf({{0, 0}, {4, 0}, {4, 10}});
    auto across = bent.Stroke(solid, FStrokePosition::CENTER, true, 0, std::nullopt, false);
    EXPECT_EQ(across->numFacets(), 2 * 2 + 2); // first dash: 0-4 and 4-5; second dash: 8-13 on the leg
}

TEST(FDashedBorderBrush, BordersLeaveTheMiddleEmpty) {
    FPath path = PathOf({{0, 0}, {20, 0}});
    FDashedBorderBrush hollow(1, 0.3f, 5, 3, -1, -1);
    auto geo = path.Stroke(hollow, FStrokePosition::CENTER, true, 0, std::nullopt, true);
    EXPECT_EQ(geo->numFacets() >= 12, true);
    geo->Build();
    for (std::size_t i = 0; i < geo->vertices().size(); ++i) {
        // The stroke reaches from -0.5 to 0.5 and each border is 0.3 wide, so the inner edges lie
        // at 0.5 - 0.3 = 0.2.
        EXPECT_GE(std::fabs(geo->vertices()[i].y), 0.2f - 1e-4f) << "nothing is drawn in the middle";
    }
    // Three dashes of two strips, each strip two triangles, and each strip fringed as a loop of 4 points.
    EXPECT_EQ(geo->indices().size(), 3u * 2u * 6u + 3u * 2u * 24u);

    // A gap of 0 joins the dashes: each border is one strip of two triangles for the whole 20
    // units, not one for every 5.
    FDashedBorderBrush band(1, 0.3f, 5, 0, -1, -1);
    auto continuous = path.Stroke(band, FStrokePosition::CENTER, true, 0, std::nullopt, false);
    EXPECT_EQ(continuous->numFacets(), 4);
    continuous->Build();
    EXPECT_EQ(continuous->rect(), Rect(0, -0.5f, 20, 1));
}

TEST(FDashedBorderBrush, DegenerateLengthsEndTheWalk) {
    FPath path = PathOf({{0, 0}, {20, 0}, {20, 20}});
    // Lengths with which a walk along the path might never arrive: zero, negative and NaN steps,
    // and 1e-30, which is lost when added to a float such as 5.
    for (auto [dash, gap] : {std::pair{0.0f, 0.0f}, std::pair{0.0f, 1e-30f}, std::pair{-1.0f, 1e-30f},
                             std::pair{std::nanf(""), std::nanf("")}, std::pair{1e-30f, 1e-30f}}) {
        FDashedBorderBrush brush(1, 0.3f, dash, gap, -1, -1);
        auto geo = path.Stroke(brush, FStrokePosition::CENTER, true, 0, std::nullopt, true);
        ASSERT_NE(geo, nullptr);
        geo->Build();
        EXPECT_LE(geo->vertices().size(), static_cast<std::size_t>(FGeo::ScaffoldCapacity));
    }
    FDashedBorderBrush fading(1, 1, 5, 3, 10, 5);
    // The fade is over at 10 + 5 = 15, so a start of 20 draws nothing, and the stroke from 0 stays
    // within x = 15.
    EXPECT_EQ(path.Stroke(fading, FStrokePosition::CENTER, true, 20, std::nullopt, false), nullptr);
    auto faded = path.Stroke(fading, FStrokePosition::CENTER, true, 0, std::nullopt, true);
    faded->Build();
    EXPECT_LE(faded->rect().xMax(), 15.001f);
}
