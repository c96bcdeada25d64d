/*
 * Checks the shapes GeoFactory builds, mostly through numbers that can be worked out by hand:
 * point counts, extents, radii, vertex and index counts. The factory is one shared instance that
 * keeps what it has built, so geometry made by one test is still there in the next, and caching is
 * tested by comparing pointers. The circle resolution is global too; the fixture sets it to 32 and
 * has the factory rebuild its reference arc, from which the timer shapes take their points. Static
 * Build functions are called directly where a fresh shape is wanted, and the getters where the
 * kept one matters.
 */
#include "geometry/GeoFactory.h"

#include "TestSupport.h"
#include "base/Constants.h"
#include "base/JSON.h"
#include "content/Theme.h"
#include "framework/FGeo.h"
#include "framework/FGeoSprite.h"
#include "framework/FPath.h"
#include "geometry/PassengerOutlines.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Circle resolution 32 with the reference arc built for it; both put back afterwards.
class GeoFactoryTest : public ::testing::Test {
protected:
    // The old value must be saved before it is overwritten, and the factory told after the change,
    // since it builds the arc from the constant as it stands at that moment.
    void SetUp() override {
        saved = Constants::CIRCLE_RESOLUTION;
        Constants::CIRCLE_RESOLUTION = 32;
        GeoFactory::Instance().HandleResolutionChanged();
    }
    // Restoring the constant alone would leave the shared factory with a 32-step arc for whatever
    // runs next, hence the second call.
    void TearDown() override {
        Constants::CIRCLE_RESOLUTION = saved;
        GeoFactory::Instance().HandleResolutionChanged();
    }

    // Smallest box round the points. The limits start inverted at 1e9 and -1e9, so the first point
    // replaces both; an empty list would return that inverted box, so callers pass at least one
    // point.
    static Rect Bounds(const std::vector<Vector2>& points) {
        Vector2 lo(1e9f, 1e9f), hi(-1e9f, -1e9f);
        for (Vector2 p : points) {
            lo = Vector2::Min(lo, p);
            hi = Vector2::Max(hi, p);
        }
        return Rect::MinMax(lo.x, lo.y, hi.x, hi.y);
    }
    // Shoelace sum over the closed outline; the modulo joins the last point to the first. With y
    // up the result is negative for a clockwise run: (0,0), (0,1), (1,1), (1,0) adds 0, -1, -1 and
    // 0, which halves to -1.
    static float SignedArea(const std::vector<Vector2>& points) {
        float area = 0.0f;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Vector2 a = points[i];
            const Vector2 b = points[(i + 1) % points.size()];
            area += a.x * b.y - b.x * a.y;
        }
        return area * 0.5f;
    }
    // Distance of the farthest vertex from the origin, so it means a radius just for shapes
    // centred there. Geometry without vertices gives 0.
    static float MaxRadius(const FGeo& geo) {
        float r = 0.0f;
        for (Vector2 v : geo.vertices()) {
            r = std::max(r, v.Magnitude());
        }
        return r;
    }
    // Looks at vertices, not edges, so it gives the hole's radius for a ring, but 0 for a shape
    // with a vertex at its centre. Geometry without vertices gives 1e9.
    static float MinRadius(const FGeo& geo) {
        float r = 1e9f;
        for (Vector2 v : geo.vertices()) {
            r = std::min(r, v.Magnitude());
        }
        return r;
    }
    // The name goes into the JSON text unescaped, so it must hold no quotes or backslashes. The
    // width is written with six decimals, 5.5 as 5.500000, which is still a valid number.
    static std::unique_ptr<Theme> MakeTheme(const std::string& name, float outlineWidth) {
        return Theme::FromJSON(JSON::LoadFromString(
            R"({"name": ")" + name +
            R"(", "stationColor": {"internal": {"day": [255, 255, 255]}, "outline": {"day": [0, 0, 0]},
                "outlineWidth": )" +
            std::to_string(outlineWidth) + R"(}, "lineColors": [{"day": [200, 0, 0]}]})"));
    }

    int saved = 0;
};

} // namespace

// Changing the resolution replaces the arc but leaves geometry already handed out alone: the disc
// keeps its address and vertex count. That disc may date from an earlier test at another
// resolution, so it is compared with itself and not with 32.
TEST_F(GeoFactoryTest, ResolutionChangeRebuildsOnlyTheReferenceArc) {
    GeoFactory& factory = GeoFactory::Instance();
    EXPECT_EQ(&factory, &GeoFactory::Instance());
    const int arcPoints = factory.UnitCirclePath().count();
    EXPECT_GE(arcPoints, 32);
    EXPECT_LE(arcPoints, 33);
    const auto circle = factory.UnitCircle();
    const std::size_t circleVertices = circle->vertices().size();
    EXPECT_GT(circleVertices, 0u);

    Constants::CIRCLE_RESOLUTION = 64;
    factory.HandleResolutionChanged();
    // The arc may carry one point more than the resolution, so doubling is checked to within one:
    // 33 points at 32 would become 65 at 64, not 66.
    EXPECT_NEAR(factory.UnitCirclePath().count(), 2 * arcPoints, 1);
    EXPECT_EQ(factory.UnitCircle(), circle);
    EXPECT_EQ(factory.UnitCircle()->vertices().size(), circleVertices);
    EXPECT_FLOAT_EQ(factory.UnitCirclePath().GetPoint(0).y, 1.0f); // from the top point, clockwise
    EXPECT_GT(factory.UnitCirclePath().GetPoint(1).x, 0.0f);
}

// --- Station and passenger outlines ---------------------------------------------------------------------------

TEST_F(GeoFactoryTest, StationOutlinesHaveTheirPointCountsExtentsAndRunClockwise) {
    struct Case {
        StationType type;
        float size;
        bool isPeep;
        int points;
        Rect extents; // x, y, width, height
    };
    // Passenger pentagon and star are enlarged and then raised. The pentagon is laid out at 1.05 x
    // 15 = 15.75 and lifted by 0.375, so its top is 0.5 x 15.75 + 0.375 = 8.25.
    const float t = 1.05f * 15.0f, k = 0.025f * 15.0f;
    // The same for the star: 1.075 x 15 = 16.125, lifted by 0.5625, puts its top at 0.52 x 16.125
    // + 0.5625 = 8.9475.
    const float u = 1.075f * 15.0f, ks = 0.0375f * 15.0f;
    // Stations are built at size 36 and passengers at 15. Size is a nominal measure, not the
    // width: a circle's radius is 0.55 of it, 19.8 or 8.25. A passenger circle has half the
    // station's points, and the passenger wedge uses 14.25, which is 0.95 x 15.
    const Case cases[] = {
        {StationType::CIRCLE, 36, false, 32, Rect::MinMax(-19.8f, -19.8f, 19.8f, 19.8f)},
        {StationType::CIRCLE, 15, true, 16, Rect::MinMax(-8.25f, -8.25f, 8.25f, 8.25f)},
        {StationType::TRIANGLE, 36, false, 3, Rect::MinMax(-24.66f, -18.0f, 24.66f, 24.12f)},
        {StationType::TRIANGLE, 15, true, 3, Rect::MinMax(-8.660254f, -7.5f, 8.660254f, 7.5f)},
        {StationType::SQUARE, 36, false, 4, Rect::MinMax(-18, -18, 18, 18)},
        {StationType::SQUARE, 15, true, 4, Rect::MinMax(-7.5f, -7.5f, 7.5f, 7.5f)},
        {StationType::CROSS, 36, false, 12, Rect::MinMax(-20.394f, -20.394f, 20.394f, 20.394f)},
        {StationType::CROSS, 15, true, 12, Rect::MinMax(-7.875f, -7.875f, 7.875f, 7.875f)},
        {StationType::DIAMOND, 36, false, 4, Rect::MinMax(-22.86f, -22.86f, 22.86f, 22.86f)},
        {StationType::DIAMOND, 15, true, 4, Rect::MinMax(-8.25f, -8.25f, 8.25f, 8.25f)},
        {StationType::EGG, 36, false, 32,
         Rect::MinMax(-0.538867f * 36, -0.538848f * 36, 0.538848f * 36, 0.538848f * 36)},
        {StationType::GEM, 36, false, 5, Rect::MinMax(-24.48f, -17.28f, 24.48f, 17.28f)},
        {StationType::PENTAGON, 36, false, 5, Rect::MinMax(-20.16f, -18.0f, 20.16f, 21.6f)},
        {StationType::PENTAGON, 15, true, 5, Rect::MinMax(-0.53f * t, -0.5f * t + k, 0.53f * t, 0.5f * t + k)},
        {StationType::STAR, 36, false, 10,
         Rect::MinMax(-0.719547f * 36, -0.632587f * 36, 0.738679f * 36, 0.762774f * 36)},
        {StationType::STAR, 15, true, 10, Rect::MinMax(-0.54f * u, -0.52f * u + ks, 0.54f * u, 0.52f * u + ks)},
        {StationType::WEDGE, 36, false, 18,
         Rect::MinMax(-0.56554f * 36, -0.485933f * 36, 0.580848f * 36, 0.627326f * 36)},
        {StationType::WEDGE, 15, true, 18,
         Rect::MinMax(-0.56554f * 14.25f, -0.585933f * 14.25f, 0.580848f * 14.25f, 0.527326f * 14.25f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(EnumName(c.type)) + (c.isPeep ? " passenger" : " station"));
        std::unique_ptr<FPath> path = GeoFactory::BuildStationPath(c.type, c.size, c.isPeep);
        ASSERT_TRUE(path);
        EXPECT_TRUE(path->isLooping());
        // The path closes by its looping flag and repeats no end point: a square has 4 points, not
        // 5.
        EXPECT_EQ(path->count(), c.points);
        const Rect bounds = Bounds(path->Points());
        EXPECT_NEAR(bounds.xMin(), c.extents.xMin(), 1e-3f);
        EXPECT_NEAR(bounds.yMin(), c.extents.yMin(), 1e-3f);
        EXPECT_NEAR(bounds.xMax(), c.extents.xMax(), 1e-3f);
        EXPECT_NEAR(bounds.yMax(), c.extents.yMax(), 1e-3f);
        EXPECT_LT(SignedArea(path->Points()), 0.0f); // clockwise with y up
    }
}

TEST_F(GeoFactoryTest, KeyPointsOfTheOutlines) {
    std::unique_ptr<FPath> circle = GeoFactory::BuildStationPath(StationType::CIRCLE, 36, false);
    // Other tests rely on the starting point and the direction, so both are fixed here: point 0 is
    // the top and point 1 lies to its right.
    EXPECT_NEAR(circle->GetPoint(0).x, 0.0f, 1e-5f);
    EXPECT_NEAR(circle->GetPoint(0).y, 19.8f, 1e-5f);
    for (Vector2 p : circle->Points()) {
        EXPECT_NEAR(p.Magnitude(), 19.8f, 1e-4f);
    }
    EXPECT_GT(circle->GetPoint(1).x, 0.0f); // clockwise from the top

    // The passenger triangle is equilateral with side 17.32.
    std::unique_ptr<FPath> triangle = GeoFactory::BuildStationPath(StationType::TRIANGLE, 15, true);
    // The last pass asks for point 3 of a three-point path. Being a loop, it has to come back to
    // point 0, otherwise the closing side would not be measured.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(Vector2::Distance(triangle->GetPoint(i), triangle->GetPoint(i + 1)), 17.3205f, 1e-3f);
    }

    // The cross's arms are 17.13 wide (8.565 either side) and end 20.394 from the centre.
    std::unique_ptr<FPath> cross = GeoFactory::BuildStationPath(StationType::CROSS, 36, false);
    // Points 0 and 1 are the left and right corners of the top arm's end. Point 2 is the inner
    // corner and point 3 the first one on the right arm's end.
    EXPECT_NEAR(cross->GetPoint(0).x, -8.565f, 1e-3f);
    EXPECT_NEAR(cross->GetPoint(1).x, 8.565f, 1e-3f);
    EXPECT_NEAR(cross->GetPoint(0).y, 20.394f, 1e-3f);
    EXPECT_NEAR(cross->GetPoint(3).x, 20.394f, 1e-3f);

    // The passenger wedge is the station's wedge lowered by 0.1 and scaled by 0.95.
    std::unique_ptr<FPath> wedge = GeoFactory::BuildStationPath(StationType::WEDGE, 15, true);
    EXPECT_NEAR(wedge->GetPoint(1).y, (0.627326f - 0.1f) * 0.95f * 15.0f, 1e-4f);
    std::unique_ptr<FPath> star = GeoFactory::BuildStationPath(StationType::STAR, 15, true);
    EXPECT_NEAR(star->GetPoint(0).y, 0.52f * 1.075f * 15.0f + 0.0375f * 15.0f, 1e-4f);
}

TEST_F(GeoFactoryTest, ValuesThatAreNotOneShapeHaveNoOutline) {
    LogCapture log;
    // Station types combine as bit flags, so a value can name none, several or an unknown one. 3
    // sets two bits and 1024 a single bit with no shape behind it; the builders and the cached
    // lookup must all answer with null.
    for (StationType type : {StationType::NONE, StationType::STANDARD, StationType::SPECIAL,
                             static_cast<StationType>(3), static_cast<StationType>(1024)}) {
        EXPECT_FALSE(GeoFactory::BuildStationPath(type, 36, false));
        EXPECT_FALSE(GeoFactory::BuildStationHighlightGeo(type));
        EXPECT_EQ(GeoFactory::Instance().GetStationGeo(type), nullptr);
    }
}

// Cross and star are concave: a triangle fan from one of their corners would spill outside the
// outline, while a fan from the middle reaches each corner. The other shapes fan without the extra
// point.
TEST_F(GeoFactoryTest, FillTypeByShape) {
    for (StationType type : StationTypes::allStationTypes) {
        const bool midpoint = type == StationType::CROSS || type == StationType::STAR;
        EXPECT_EQ(GeoFactory::GetFillTypeForStationType(type),
                  midpoint ? FFillType::TriangleFanMidpoint : FFillType::TriangleFan);
    }
    // With several flags set the midpoint fill wins, although a circle alone would not ask for it.
    EXPECT_EQ(GeoFactory::GetFillTypeForStationType(StationType::CROSS | StationType::CIRCLE),
              FFillType::TriangleFanMidpoint);
}

// One StationGeo entry holds the passenger, preview and highlight shapes of a type, and the
// separate getters must return those same pointers instead of building their own.
TEST_F(GeoFactoryTest, StationGeometriesAreBuiltOnceWithTheirSizes) {
    GeoFactory& factory = GeoFactory::Instance();
    const GeoFactory::StationGeo* square = factory.GetStationGeo(StationType::SQUARE);
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(factory.GetStationGeo(StationType::SQUARE), square);
    EXPECT_EQ(factory.GetPeepGeo(StationType::SQUARE), square->PeepGeo);
    EXPECT_EQ(factory.GetStationPreviewGeo(StationType::SQUARE), square->PreviewGeo);
    for (const auto* geo : {square->PeepGeo.get(), square->PreviewGeo.get(), square->HighlightGeo.get()}) {
        ASSERT_NE(geo, nullptr);
        EXPECT_TRUE(geo->IsBuilt());
        EXPECT_GT(geo->numFacets(), 0);
    }
    // The fringe vertices sit on the outline (the shader pushes them out), so the extents are the outline's.
    EXPECT_FLOAT_EQ(square->PreviewGeo->rect().width, 36.0f);
    EXPECT_FLOAT_EQ(square->PeepGeo->rect().width, 15.0f);
    // The highlight is a band 14 wide centred on the size-36 outline: 25 out and 11 in.
    EXPECT_FLOAT_EQ(square->HighlightGeo->rect().xMax(), 25.0f);
    float innermost = 1e9f;
    // The larger of |x| and |y| is the distance to a square's side. Plain distance from the centre
    // would give about 15.56 for the inner corner (11, 11), where 11 is meant.
    for (Vector2 v : square->HighlightGeo->vertices()) {
        innermost = std::min(innermost, std::max(std::fabs(v.x), std::fabs(v.y)));
    }
    EXPECT_FLOAT_EQ(innermost, 11.0f);
}

TEST_F(GeoFactoryTest, ThemedStationIsAnInnerFillAndAnOutlineBand) {
    // A star takes 0.8181818 of the theme's width: 4.5 of 5.5, with an inner fill of size 33.25.
    GeoFactory::StationThemeGeo star = GeoFactory::BuildStationThemeGeo(StationType::STAR, 5.5f);
    ASSERT_TRUE(star.StationGeo && star.InternalGeo && star.OutlineGeo);
    // The inner fill shrinks by half the theme's full width, 36 - 2.75 = 33.25, even for a star,
    // whose band is narrowed to 4.5.
    EXPECT_NEAR(star.InternalGeo->rect().yMax(), 0.762774f * 33.25f, 1e-3f);
    // This count is the border between the two colours: StationGeo holds the inner fill's vertices
    // first and the band's after them, with none shared.
    EXPECT_EQ(star.InternalVertexCount, static_cast<int>(star.InternalGeo->vertices().size()));
    EXPECT_EQ(star.StationGeo->vertices().size(),
              star.InternalGeo->vertices().size() + star.OutlineGeo->vertices().size());

    // A square's band is the full width, inside the size-36 outline.
    GeoFactory::StationThemeGeo square = GeoFactory::BuildStationThemeGeo(StationType::SQUARE, 5.5f);
    float innermost = 1e9f;
    for (Vector2 v : square.OutlineGeo->vertices()) {
        innermost = std::min(innermost, std::max(std::fabs(v.x), std::fabs(v.y)));
    }
    EXPECT_FLOAT_EQ(innermost, 18.0f - 5.5f);
    EXPECT_FLOAT_EQ(square.OutlineGeo->rect().xMax(), 18.0f);
    // The fill's edge lies at 16.625, between the band's inner edge at 12.5 and its outer edge at
    // 18. Fill and band overlap, so no gap can open between them.
    EXPECT_FLOAT_EQ(square.InternalGeo->rect().xMax(), (36.0f - 2.75f) / 2.0f);
    GeoFactory::StationThemeGeo cross = GeoFactory::BuildStationThemeGeo(StationType::CROSS, 5.5f);
    float crossInner = 1e9f;
    for (Vector2 v : cross.OutlineGeo->vertices()) {
        // Keeps the inner corners of the right arm's band, at about (15.894, ±4.065). The test on
        // x drops the vertices near the centre, and the test on y drops the arm's outer corners,
        // which lie at ±8.565.
        if (v.x > 10.0f && std::fabs(v.y) < 8.0f) { // the right arm's end
            crossInner = std::min(crossInner, v.x);
        }
    }
    EXPECT_NEAR(crossInner, 20.394f - 4.5f, 1e-3f); // the arm's end band is 4.5 wide
}

// Theme entries must be found by more than the theme's address, since a new theme can come to live
// where an old one was.
TEST_F(GeoFactoryTest, ThemeEntriesAreKeptPerThemeAndNeverInheritedByAReusedAddress) {
    GeoFactory& factory = GeoFactory::Instance();
    // Names of this run only, so that a repeated run starts without entries for them.
    static int run = 0;
    const std::string tag = std::to_string(++run);
    std::unique_ptr<Theme> first = MakeTheme("geo-test-first-" + tag, 5.5f);
    std::unique_ptr<Theme> second = MakeTheme("geo-test-second-" + tag, 3.0f);
    ASSERT_TRUE(first && second);
    const GeoFactory::StationGeo* entry = factory.GetStationGeo(StationType::PENTAGON);
    // The shared factory may already hold pentagon entries from other tests or an earlier run, so
    // the test counts how many are added instead of expecting a total.
    const int before = entry->ThemeGeoCount();

    const GeoFactory::StationThemeGeo* a = factory.GetStationThemeGeo(*first, StationType::PENTAGON);
    EXPECT_EQ(factory.GetStationThemeGeo(*first, StationType::PENTAGON), a); // the same theme reuses its entry
    const GeoFactory::StationThemeGeo* b = factory.GetStationThemeGeo(*second, StationType::PENTAGON);
    EXPECT_NE(a, b);
    EXPECT_EQ(entry->ThemeGeoCount(), before + 2);
    EXPECT_FLOAT_EQ(a->ThemeOutlineWidth, 5.5f);

    // A different theme now living at the first one's address (as a freed and reallocated theme would) gets its
    // own shape, not the first theme's outline.
    std::unique_ptr<Theme> third = MakeTheme("geo-test-third-" + tag, 8.0f);
    *first = *third;
    const GeoFactory::StationThemeGeo* c = factory.GetStationThemeGeo(*first, StationType::PENTAGON);
    EXPECT_NE(c, a);
    EXPECT_FLOAT_EQ(c->ThemeOutlineWidth, 8.0f);
    // The entry records the name of the theme it was built for, so it can be told from an entry
    // made for the address's former theme.
    EXPECT_EQ(c->ThemeName, "geo-test-third-" + tag);
}

// Combining appends the second part's vertices to the first's and shifts its indices to match. UV2
// marks the first part with x = 1, the mark by which a station's inside gets the secondary colour.
TEST_F(GeoFactoryTest, CombinedGeometryMarksItsFirstPartForTheSecondaryColour) {
    // The parts have 10 and 6 vertices, unequal on purpose of the check: a border put at the
    // middle of the 16 would show up at vertices 8 and 9.
    FGeo first(FFacetType::Triangle, false, AllVertexChannels);
    for (int i = 0; i < 10; ++i) {
        first.AddVertex(Vector2(static_cast<float>(i), 0.0f), false);
    }
    first.AddFace(0, 1, 2);
    FGeo second(FFacetType::Triangle, false, AllVertexChannels);
    for (int i = 0; i < 6; ++i) {
        second.AddVertex(Vector2(0.0f, static_cast<float>(i)), false);
    }
    second.AddFace(0, 1, 2);
    GeoFactory::CombinedGeo combined = GeoFactory::CombineGeo(first, second);
    ASSERT_EQ(combined.Geo->vertices().size(), 16u);
    const std::vector<Vector2> uv2 = combined.UV2();
    ASSERT_EQ(uv2.size(), 16u);
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(uv2[i], i < 10 ? Vector2(1.0f, 0.0f) : Vector2(0.0f, 0.0f));
    }
    EXPECT_EQ(combined.Geo->indices()[3], 10); // the second part's indices follow the first's vertices
}

TEST_F(GeoFactoryTest, PassengerPictograms) {
    // The point counts are checked at compile time, so adding or dropping a point in one of these
    // outlines stops the build before a test runs.
    static_assert(PassengerOutlines::Body.size() == 75);
    static_assert(PassengerOutlines::Head.size() == 22);
    static_assert(PassengerOutlines::LevelDisc.size() == 30);
    static_assert(PassengerOutlines::LevelTriangle.size() == 11);
    static_assert(PassengerOutlines::LevelThird.size() == 5);
    static_assert(PassengerOutlines::StationChangeStar.size() == 10);
    EXPECT_EQ(PassengerOutlines::Body[0], Vector2(-0.200094f, 0.331817f));
    EXPECT_EQ(PassengerOutlines::Head[0], Vector2(-0.077797f, 0.5f));
    EXPECT_EQ(PassengerOutlines::LevelDisc[0], Vector2(-0.099775f, -0.136302f));
    EXPECT_EQ(PassengerOutlines::LevelTriangle[0], Vector2(-0.031093f, -0.133379f));

    GeoFactory& factory = GeoFactory::Instance();
    // The body alone ends at 0.340, so the person's top of 0.5 checked below can come just from
    // the head, and its left edge of -0.591 from the body. Together they show that both outlines
    // are in the one geometry.
    const Rect body = Bounds(std::vector<Vector2>(PassengerOutlines::Body.begin(), PassengerOutlines::Body.end()));
    EXPECT_NEAR(body.xMin(), -0.591f, 1e-3f);
    EXPECT_NEAR(body.xMax(), 0.039f, 1e-3f);
    EXPECT_NEAR(body.yMin(), -0.5f, 1e-3f);
    EXPECT_NEAR(body.yMax(), 0.340f, 1e-3f);
    const Rect person = factory.PassengerGeo()->rect();
    EXPECT_NEAR(person.yMax(), 0.5f, 1e-5f); // the head's top
    EXPECT_NEAR(person.xMin(), -0.591f, 1e-3f);
    // Two calls must give the same pointer: the pictogram is kept, not built anew.
    EXPECT_EQ(factory.PassengerGeo(), factory.PassengerGeo());

    const auto& level = factory.PassengerLevelGeo();
    EXPECT_NEAR(level[0]->rect().xMin(), -0.445f, 1e-3f);
    EXPECT_NEAR(level[0]->rect().yMax(), 0.207f, 1e-3f);
    EXPECT_NEAR(level[1]->rect().xMax(), 0.230f, 1e-3f);
    EXPECT_NEAR(level[1]->rect().yMin(), -0.185f, 1e-3f);
    EXPECT_NEAR(level[2]->rect().xMax(), 0.457686f, 1e-5f);
    EXPECT_NEAR(factory.StationChangeGeo()->rect().yMax(), 0.436527f, 1e-5f);

    // One solid passenger: the disc takes the fill colour's alpha and the others 128; none: all 128.
    EXPECT_EQ(GeoFactory::PassengerLevelAlpha(0, 1, 255), 255);
    // Arguments are the part's index, the number of solid passengers and the fill's alpha. A part
    // is solid while its index is below that number, so index 1 with 1 solid is already faded.
    EXPECT_EQ(GeoFactory::PassengerLevelAlpha(1, 1, 255), 128);
    EXPECT_EQ(GeoFactory::PassengerLevelAlpha(2, 1, 255), 128);
    EXPECT_EQ(GeoFactory::PassengerLevelAlpha(0, 0, 255), 128);
}

// --- Factory shapes -------------------------------------------------------------------------------------------

TEST_F(GeoFactoryTest, ErrorRingBarAndPointer) {
    GeoFactory& factory = GeoFactory::Instance();
    // The band lies inside its nominal radius of 37, with the inner edge at 37 - 12.25 = 24.75.
    EXPECT_NEAR(MaxRadius(*factory.ErrorCircleGeo()), 37.0f, 1e-3f);
    EXPECT_NEAR(MinRadius(*factory.ErrorCircleGeo()), 37.0f - 12.25f, 0.05f); // a polygon's mitred corners
    EXPECT_LE(MaxRadius(*factory.ErrorBarGeo()), 37.0f + 1e-3f);
    // The bar runs between the arcs round 45 and 225 degrees.
    const Rect bar = factory.ErrorBarGeo()->rect();
    // The angle is 34.2 degrees, 10.8 short of 45, where the bar's arc reaches farthest to the
    // right: 37 x cos 34.2° is about 30.6. The other end mirrors it.
    EXPECT_NEAR(bar.xMax(), 37.0f * std::cos(0.5969026f), 0.05f);
    EXPECT_NEAR(bar.xMin(), -37.0f * std::cos(0.5969026f), 0.05f);

    const FGeo& mouse = *factory.MouseGeo();
    EXPECT_NEAR(MaxRadius(mouse), std::hypot(1.045f, 0.0f), 0.01f);
    // The pointer's ring is 0.09 wide and centred on radius 1, from 0.955 to 1.045, so its
    // sprite's scale sets the real radius.
    EXPECT_NEAR(MinRadius(mouse), 0.955f, 0.01f);
    // Seven equal arcs (at whatever circle resolution the factory was made).
    EXPECT_EQ(mouse.vertices().size() % 7, 0u);
    // The kept pointer may have been made at another resolution, so a second one is built at 32.
    // Both must divide into seven arcs and have the same outer radius.
    std::shared_ptr<FGeo> rebuilt = GeoFactory::BuildMouse();
    EXPECT_EQ(rebuilt->vertices().size() % 7, 0u);
    EXPECT_NEAR(MaxRadius(*rebuilt), MaxRadius(mouse), 1e-4f);
}

TEST_F(GeoFactoryTest, LoadingIndicatorFillsClockwiseFromTheTop) {
    struct Case {
        float percentage;
        bool progress;
        Rect expected;
    };
    // The loading indicator goes round twice as fast as its fraction: it is full at 0.5 and then
    // empties from the top, so 0.75 leaves the left half. The progress indicator covers the
    // fraction itself, and 0.25 is a plain quarter.
    const Case cases[] = {
        {0.25f, false, Rect::MinMax(0, -10, 10, 10)},  // right half
        {0.5f, false, Rect::MinMax(-10, -10, 10, 10)}, // the full disc
        {0.75f, false, Rect::MinMax(-10, -10, 0, 10)}, // left half
        {0.25f, true, Rect::MinMax(0, 0, 10, 10)},     // progress: the quarter from 12 to 3 o'clock
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percentage);
        std::shared_ptr<FGeo> geo = c.progress ? GeoFactory::BuildProgressIndicatorGeo(10.0f, c.percentage)
                                               : GeoFactory::BuildLoadingIndicatorGeo(10.0f, c.percentage);
        // The bounding box is enough to tell the cases apart, as the right half, left half,
        // quarter and full disc of radius 10 each have a different one.
        const Rect r = geo->rect();
        EXPECT_NEAR(r.xMin(), c.expected.xMin(), 1e-3f);
        EXPECT_NEAR(r.xMax(), c.expected.xMax(), 1e-3f);
        EXPECT_NEAR(r.yMin(), c.expected.yMin(), 1e-3f);
        EXPECT_NEAR(r.yMax(), c.expected.yMax(), 1e-3f);
    }
}

TEST_F(GeoFactoryTest, ShoutBurstsByFrame) {
    EXPECT_EQ(GeoFactory::ShoutElementName(3), "peepShout3");
    EXPECT_FLOAT_EQ(GeoFactory::ShoutSpriteScale * 50.0f, 0.6f);
    struct Case {
        int frame;
        float outer;
        float inner;
    };
    // Inner and outer radius grow with the frame, the inner one faster, so the rays shorten from
    // 0.4 to 0.01. Frame 42 has the same radii as frame 7: a frame number past the end of the
    // burst gives its last shape.
    for (const Case& c : {Case{0, 0.5f, 0.1f}, Case{5, 1.05f, 0.85f}, Case{7, 1.1f, 1.09f}, Case{42, 1.1f, 1.09f}}) {
        SCOPED_TRACE(c.frame);
        std::shared_ptr<FGeo> geo = GeoFactory::BuildShoutGeo(c.frame);
        ASSERT_TRUE(geo);
        // A ray is a bar 0.05 wide, so its corners lie 0.025 off its axis and slightly farther out
        // than its length: hypot(0.5, 0.025) is about 0.5006. The straight-up ray's flat end still
        // tops out at exactly the outer radius.
        EXPECT_NEAR(MaxRadius(*geo), std::hypot(c.outer, 0.025f), 1e-4f);
        EXPECT_NEAR(MinRadius(*geo), std::hypot(c.inner, 0.025f), 1e-4f);
        EXPECT_NEAR(geo->rect().yMax(), c.outer, 1e-4f); // one ray points straight up
    }
}

// --- Railcars -------------------------------------------------------------------------------------------------

TEST_F(GeoFactoryTest, RailcarLengthByCapacity) {
    // A car is 26 long plus 6.5 for each started pair of passengers: 6 make three pairs, 26 + 19.5
    // = 45.5, and a single passenger already takes a whole step, 32.5.
    EXPECT_FLOAT_EQ(GeoFactory::RailcarLength(6), 45.5f);
    EXPECT_FLOAT_EQ(GeoFactory::RailcarLength(4), 39.0f);
    EXPECT_FLOAT_EQ(GeoFactory::RailcarLength(1), 32.5f);
    EXPECT_FLOAT_EQ(GeoFactory::RailcarLength(0), 26.0f);
}

TEST_F(GeoFactoryTest, RailcarShapesAndTheirCache) {
    GeoFactory& factory = GeoFactory::Instance();
    const int capacity = 106;
    // The getter returns references and their addresses are compared after more cars have been
    // added, so the cache has to keep its entries in place as it grows.
    const GeoFactory::RailcarGeo& locomotive = factory.GetRailcarGeo(AssetType::Locomotive, capacity, true);
    const GeoFactory::RailcarGeo& tram = factory.GetRailcarGeo(AssetType::Tram, capacity, true);
    EXPECT_EQ(&tram, &locomotive); // every directional car of a capacity is the same
    const GeoFactory::RailcarGeo& plainLoco = factory.GetRailcarGeo(AssetType::Locomotive, capacity, false);
    const GeoFactory::RailcarGeo& plainTram = factory.GetRailcarGeo(AssetType::Tram, capacity, false);
    // Plain cars are kept per kind as well as per capacity, and apart from the pointed car.
    EXPECT_NE(&plainLoco, &plainTram);
    EXPECT_NE(&plainLoco, &locomotive);
    EXPECT_EQ(&factory.GetRailcarGeo(AssetType::Tram, capacity, false), &plainTram); // kept
    EXPECT_EQ(plainTram.Type, AssetType::Tram);
    EXPECT_FALSE(plainTram.IsDirectional);

    // Capacity 6: length 45.5; the pointed nose reaches 22.75 + 10.4.
    std::shared_ptr<FGeo> pointed = GeoFactory::BuildRailcarGeo(AssetType::Locomotive, 26.0f, 45.5f, true);
    EXPECT_NEAR(pointed->rect().yMax(), 33.15f, 1e-4f);
    // The nose is added at the front alone: the tail stays at half the length, -22.75, and the
    // car's middle does not move.
    EXPECT_NEAR(pointed->rect().yMin(), -22.75f, 1e-4f);
    EXPECT_NEAR(pointed->rect().xMax(), 13.0f, 1e-4f);
    std::shared_ptr<FGeo> box = GeoFactory::BuildRailcarGeo(AssetType::Carriage, 26.0f, 45.5f, false);
    EXPECT_NEAR(box->rect().yMax(), 22.75f, 1e-4f);
    // Four shared corners and two triangles, then the fringe.
    EXPECT_GE(box->numFacets(), 2);

    std::shared_ptr<FGeo> bullet = GeoFactory::BuildRailcarGeo(AssetType::Shinkansen, 26.0f, 45.5f, false);
    // This kind has a long nose of its own even with the directional flag off. It ends between
    // 40.95 and 45.5, far beyond the plain car's 22.75.
    EXPECT_GT(bullet->rect().yMax(), 0.9f * 45.5f);
    EXPECT_LT(bullet->rect().yMax(), 45.5f);
    EXPECT_NEAR(bullet->rect().yMin(), -22.75f, 1e-4f);

    std::shared_ptr<FGeo> crossing = GeoFactory::BuildRailcarGeo(AssetType::Crossing, 26.0f, 45.5f, false);
    // A crossing has no car to draw, yet the result is an empty geometry and not null, so it can
    // be used like the others.
    EXPECT_TRUE(crossing->vertices().empty());
    EXPECT_TRUE(crossing->indices().empty());
}

// --- Timers ---------------------------------------------------------------------------------------------------

TEST_F(GeoFactoryTest, TimerPathSamplesTheReferenceArc) {
    GeoFactory& factory = GeoFactory::Instance();
    // The counts below are worked out for an arc of exactly 32 points, so the test stops here if
    // the fixture's resolution did not take hold.
    ASSERT_EQ(factory.UnitCirclePath().count(), 32);
    GeoFactory::TimerPath half = factory.GetTimerPathGeo(0.5f);
    // Half of 32 steps is 16, and going clockwise from the top (0, 1) that ends at the bottom, (0,
    // -1).
    EXPECT_EQ(half.circlePathPointCount, 16);
    EXPECT_NEAR(half.lastPoint.x, 0.0f, 1e-5f);
    EXPECT_NEAR(half.lastPoint.y, -1.0f, 1e-5f);
    GeoFactory::TimerPath none = factory.GetTimerPathGeo(0.0f);
    EXPECT_EQ(none.circlePathPointCount, 0);
    EXPECT_NEAR(none.lastPoint.y, 1.0f, 1e-6f);
    // Outside 0 .. 1 the timer is empty or full, never a negative arc.
    EXPECT_EQ(factory.GetTimerPathGeo(-0.5f).circlePathPointCount, 0);
    // NaN compares false with both limits, so a clamp by comparisons alone may let it through; it
    // has to count as an empty timer.
    EXPECT_EQ(factory.GetTimerPathGeo(std::nanf("")).circlePathPointCount, 0);
    EXPECT_EQ(factory.GetTimerPathGeo(3.0f).circlePathPointCount, 32);
    // A full ring is built from the negative fraction to see that the empty arc carries through:
    // each index must point at an existing vertex.
    std::shared_ptr<FGeo> negative = factory.BuildTimerRingGeo(20.0f, 5.0f, -1.0f);
    for (std::int32_t index : negative->indices()) {
        EXPECT_GE(index, 0);
        EXPECT_LT(index, static_cast<std::int32_t>(negative->vertices().size()));
    }
    // Between two arc points the last point lies on the circle at that fraction.
    GeoFactory::TimerPath part = factory.GetTimerPathGeo(0.1f);
    EXPECT_EQ(part.circlePathPointCount, 4); // 3.2 points: three whole steps, then the fraction
    // The point sits on the circle itself and not on the straight line between its two arc points,
    // which would lie a little inside radius 1.
    EXPECT_NEAR(part.lastPoint.Magnitude(), 1.0f, 1e-5f);
    EXPECT_NEAR(part.tangent.Magnitude(), 1.0f, 1e-5f);
}

TEST_F(GeoFactoryTest, TimerRingFringeAndCentre) {
    GeoFactory& factory = GeoFactory::Instance();
    // The vertex and index formulas below follow from this count: a quarter of 32 steps is 8,
    // which makes 9 positions along the arc.
    const int count = factory.GetTimerPathGeo(0.25f).circlePathPointCount;
    ASSERT_EQ(count, 8);

    std::shared_ptr<FGeo> ring = factory.BuildTimerRingGeo(20.0f, 5.0f, 0.25f);
    // Three vertices at each of the 9 positions and 4 more make 31. The indices come to 3 x (4 x 8
    // + 6) = 114, which is 38 triangles.
    EXPECT_EQ(ring->vertices().size(), static_cast<std::size_t>(3 * (count + 1) + 4));
    EXPECT_EQ(ring->indices().size(), static_cast<std::size_t>(3 * (4 * count + 6)));
    EXPECT_NEAR(MaxRadius(*ring), 20.0f, 1e-4f);
    EXPECT_NEAR(MinRadius(*ring), 15.0f, 1e-4f);
    EXPECT_EQ(ring->fringeNormals()[2], ring->vertices()[2] / 20.0f); // the outer fringe points outwards
    // Vertex 2 belongs to the soft outer edge: it starts on the outline with alpha 0 and its
    // normal, the position divided by the radius 20, gives the direction to push it.
    EXPECT_EQ(ring->alphas()[2], 0);

    std::shared_ptr<FGeo> fringe = factory.BuildTimerFringeGeo(20.0f, 5.0f, 10, 200, 0.25f);
    // The fringe has two vertices per position instead of three, so 2 x 9 + 4 = 22, and 3 x (2 x 8
    // + 4) = 60 indices.
    EXPECT_EQ(fringe->vertices().size(), static_cast<std::size_t>(2 * (count + 1) + 4));
    EXPECT_EQ(fringe->indices().size(), static_cast<std::size_t>(3 * (2 * count + 4)));
    // The two alphas are stored in the opposite order to the arguments: 200, the second one, is on
    // vertex 0 and 10 on vertex 1.
    EXPECT_EQ(fringe->alphas()[0], 200);
    EXPECT_EQ(fringe->alphas()[1], 10);

    std::shared_ptr<FGeo> pie = factory.BuildTimerCentreGeo(true, 0.25f);
    // A quarter of the unit disc from 12 to 3 o'clock fills just the square from 0 to 1 in x and
    // y.
    EXPECT_NEAR(pie->rect().xMin(), 0.0f, 1e-4f);
    EXPECT_NEAR(pie->rect().yMin(), 0.0f, 1e-4f);
    EXPECT_NEAR(pie->rect().xMax(), 1.0f, 1e-4f);
    EXPECT_GE(pie->vertices().size(), static_cast<std::size_t>(2 * count + 5));
    // A full centre is the factory's shared disc, not a new shape, and a fraction above 1 counts
    // as full. Since others hold the same geometry, a caller must not alter it.
    EXPECT_EQ(factory.BuildTimerCentreGeo(false, 1.0f), factory.UnitCircle());
    EXPECT_EQ(factory.BuildTimerCentreGeo(true, 1.5f), factory.UnitCircle());
}

// Shows which sprites are sized by their scale and which by their geometry. Scaling a ring by its
// radius as well would apply the size twice.
TEST_F(GeoFactoryTest, TimerAndLoadingSpritesCarryTheirShapes) {
    GeoFactory& factory = GeoFactory::Instance();
    std::unique_ptr<FGeoSprite> centre = factory.GetTimerCentre(12.0f, false, 1.0f, 3, 1);
    EXPECT_EQ(centre->geo(), factory.UnitCircle());
    EXPECT_FLOAT_EQ(centre->scale(), 12.0f); // the pie is unit sized
    std::unique_ptr<FGeoSprite> ring = factory.GetTimerRing(20.0f, 5.0f, 0.5f, 3, 1, nullptr);
    EXPECT_FLOAT_EQ(ring->scale(), 1.0f); // in its final size
    EXPECT_NEAR(MaxRadius(*ring->geo()), 20.0f, 1e-4f);
    std::unique_ptr<FGeoSprite> fringe = factory.GetTimerFringe(20.0f, 5.0f, 0, 255, 0.5f, 3, 1);
    // The alphas 0 and 255 arrive in the geometry as in the direct build above: the later argument
    // is on vertex 0.
    EXPECT_EQ(fringe->geo()->alphas()[0], 255);
    std::unique_ptr<FGeoSprite> progress = GeoFactory::GetProgressIndicator(10.0f, 0.25f, 3, 0);
    EXPECT_NEAR(progress->geo()->rect().yMin(), 0.0f, 1e-3f); // the quarter from 12 to 3 o'clock
    EXPECT_NEAR(progress->geo()->rect().xMin(), 0.0f, 1e-3f);
}
