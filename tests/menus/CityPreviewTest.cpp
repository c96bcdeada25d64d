/*
 * Checks how a city's miniature map is cut to its preview window and turned into sprites. The clip
 * tests feed plain polygons through the steps one at a time: cutting to a square as wide as the
 * window, turning shapes clockwise, and splitting outlines that run along the window's edge. The
 * later tests build whole previews, first from the built-in cities and then from a user-made city
 * put together in the test, where the same clipping decides which water and islands get a sprite.
 * Coordinates have y pointing up, so a positive signed area means counter-clockwise.
 */
#include "menus/CityPreview.h"

#include "MenuCityTestSupport.h"
#include "TestSupport.h"
#include "content/CityDatabase.h"
#include "content/CityDefinition.h"
#include "content/ObstacleDefinition.h"
#include "content/Theme.h"
#include "content/ThemeDatabase.h"
#include "framework/FGeo.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/FPath.h"

#include <gtest/gtest.h>

namespace {

using Polygon = std::vector<Vector2>;

// The signed area: positive counter-clockwise.
float Area(const Polygon& p) {
    // Sums the cross products of neighbouring corners and halves the total. For (0,0), (10,0),
    // (10,10) the terms are 0, 100 and 0, which gives an area of 50.
    float sum = 0.0f;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Vector2 a = p[i];
        // The modulo joins the last point to the first, so polygons are listed without repeating
        // their start.
        const Vector2 b = p[(i + 1) % p.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum * 0.5f;
}

const Rect Window(0.0f, 0.0f, 100.0f, 40.0f); // wider than high: a square of 100

} // namespace

TEST(CityPreviewClip, ClipsToTheSquareOfTheWindowsWidth) {
    struct Case {
        const char* what;
        Polygon polygon;
        std::size_t points;
        float area;
    };
    // Each expected area can be worked out by hand. The shape across the right edge keeps x from
    // 80 to 100 over a height of 20, so 400. The cut corner becomes the triangle (0,0), (20,0),
    // (0,20), so 200. The repeated point is dropped, which leaves three of four.
    const Case cases[] = {
        {"inside", {{10, 10}, {30, 10}, {30, 30}, {10, 30}}, 4, 400.0f},
        {"wholly outside", {{200, 200}, {300, 200}, {300, 300}}, 0, 0.0f},
        // Above the window's own height but inside its width-square: kept.
        {"above the height", {{10, 50}, {30, 50}, {30, 90}, {10, 90}}, 4, 800.0f},
        {"across the right edge", {{80, 10}, {120, 10}, {120, 30}, {80, 30}}, 4, 400.0f},
        {"a corner cut off", {{-10, -10}, {30, -10}, {-10, 30}}, 3, 200.0f},
        {"a repeated point", {{10, 10}, {10, 10}, {30, 10}, {30, 30}}, 3, 200.0f},
    };
    // The square runs from 0 to 100 on both axes although the window is only 40 high, which is why
    // the shape between y 50 and 90 survives whole.
    const Polygon square = CityPreview::WindowSquare(Window);
    for (const Case& c : cases) {
        const Polygon clipped = CityPreview::Clip(c.polygon, square);
        EXPECT_EQ(clipped.size(), c.points) << c.what;
        // The sign is dropped because this test doesn't fix the winding of the result; the next
        // one covers that.
        EXPECT_NEAR(std::fabs(Area(clipped)), c.area, 0.01f) << c.what;
    }
}

TEST(CityPreviewClip, ACounterClockwiseShapeIsReversed) {
    Polygon ccw = {{0, 0}, {10, 0}, {10, 10}};
    ASSERT_GT(Area(ccw), 0.0f);
    CityPreview::MakeClockwise(ccw);
    EXPECT_LT(Area(ccw), 0.0f);
    const Polygon before = ccw;
    // The second call gets a shape that is clockwise already. Reversing without a check would turn
    // it back.
    CityPreview::MakeClockwise(ccw);
    EXPECT_EQ(ccw.size(), before.size());
    EXPECT_EQ(ccw[0].x, before[0].x) << "a clockwise shape stays as it is";
}

TEST(CityPreviewClip, AShapeAlongTheWindowIsCutIntoPiecesClosedByTheCorner) {
    // A band of water entering at the bottom edge and leaving at the right edge, clipped already.
    const Polygon clipped = {{60, 0}, {100, 0}, {100, 40}, {80, 20}};
    const auto pieces = CityPreview::SplitAlongWindow(clipped, Window);
    ASSERT_EQ(pieces.size(), 2u);
    // (60,0) -> (100,0): along the bottom, no corner needed.
    EXPECT_EQ(pieces[0].size(), 2u);
    // (100,0) -> (100,40): along the right edge.
    EXPECT_EQ(pieces[1].size(), 2u);
    // A shape that never touches the edge stays whole.
    const Polygon inner = {{10, 10}, {20, 10}, {20, 20}};
    // No point of this triangle lies on the window's edge, so there is nowhere to cut and its
    // three points come back as one piece.
    const auto whole = CityPreview::SplitAlongWindow(inner, Window);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0].size(), 3u);
    // Ends on two different edges get the corner between them.
    const Polygon bend = {{50, 0}, {40, 30}, {0, 50}};
    // The outline starts at (50,0) on the bottom edge and ends at (0,50) on the left one. Closing
    // it straight would cut off the corner, so (0,0) is appended as a fourth point.
    const auto closed = CityPreview::SplitAlongWindow(bend, Window);
    ASSERT_EQ(closed.size(), 1u);
    ASSERT_EQ(closed[0].size(), 4u);
    EXPECT_EQ(closed[0].back().x, 0.0f);
    EXPECT_EQ(closed[0].back().y, 0.0f);
}

TEST(CityPreview, EveryBuiltInCityDrawsItsMapLinesAndStations) {
    GlobalStateGuard globals;
    // The returned city isn't needed here; the call comes first so that the built-in cities are
    // there for the loop.
    MenuTest::BuiltIn("london");
    int walked = 0;
    for (const CityDefinition* city : CityDatabase::Instance().PlayableCities()) {
        SCOPED_TRACE(city->Id());
        CityPreview preview(*city, Vector2(233.0f, 233.0f), 1);
        ++walked;
        // The window fills the preview: its centre at the preview's centre, its width the preview's.
        const Rect& window = city->PreviewWindow();
        ASSERT_GT(window.width, 0.0f);
        // The map is scaled by width alone: a window 466 wide would be drawn at half size in this
        // preview of 233.
        EXPECT_FLOAT_EQ(preview.CityContainer().scale(), 233.0f / window.width);
        ASSERT_GT(city->PreviewLineCount(), 0);
        ASSERT_EQ(preview.LineSprites().size(), static_cast<std::size_t>(city->PreviewLineCount()));
        for (const auto& line : preview.LineSprites()) {
            ASSERT_NE(line, nullptr);
            EXPECT_GT(line->Geo()->VertexCount(), 0);
        }
        ASSERT_NE(preview.StationSprite(), nullptr);
        EXPECT_GT(preview.StationSprite()->SecondaryVertexCount(), 0) << "the fills take the secondary colour";
        // One obstacle that is visual, not transitional and not inverted is enough to need a water
        // sprite. A city without one must have no sprite, so users of the pointer have to allow
        // for null.
        bool hasWater = false;
        for (const auto& obstacle : city->Obstacles()) {
            hasWater = hasWater || (obstacle->IsVisual() && !obstacle->IsTransitional() && !obstacle->IsInverted());
        }
        EXPECT_EQ(preview.ObstacleBodySprite() != nullptr, hasWater);
        EXPECT_EQ(preview.Background().color().a, 255);
    }
    // A floor on the count, because an empty city list would pass the loop without checking
    // anything.
    EXPECT_GE(walked, 20);
}

TEST(CityPreview, TheCardsAlphaFadesTheMapAndBlendsTheLinesFromTheMenuBackground) {
    GlobalStateGuard globals;
    const CityDefinition& london = MenuTest::BuiltIn("london");
    CityPreview preview(london, Vector2(233.0f, 233.0f), 1);
    const float a = 0.4f;
    preview.SetTopographyAlpha(a);
    // The line's alpha starts from a quarter, so lines fade less than the map: 0.75 * 0.4 + 0.25 =
    // 0.55, the blend factor expected below.
    preview.SetLineAlpha(0.75f * a + 0.25f);
    // The alpha is truncated to a whole number: 0.4 of 255 is 102.
    EXPECT_EQ(preview.Background().color().a, static_cast<int>(a * 255.0f));
    ASSERT_NE(preview.ObstacleBodySprite(), nullptr);
    EXPECT_EQ(preview.ObstacleBodySprite()->color().a, static_cast<int>(a * 255.0f));
    const Color32 menu = ThemeDatabase::Instance().MenuTheme()->BackgroundColor().Resolve();
    const Color32 line = london.GetTheme()->GetLineColor(london.GetPreviewLineIndex(0), false);
    // The lines are blended from the menu's background towards their own colour, here 55 percent
    // of the way. Their red, green and blue change with the alpha, while the map's own alpha is
    // what falls.
    const Color32 expected = CircadianColor::LerpColor32(menu, line, 0.55f);
    const Color32 drawn = preview.LineSprites()[0]->color();
    EXPECT_EQ(drawn.r, expected.r);
    EXPECT_EQ(drawn.g, expected.g);
    EXPECT_EQ(drawn.b, expected.b);
}

TEST(CityPreview, AUserMadeCityWithItsOwnPreviewClipsItsWaterAndDropsWhatLiesOutside) {
    GlobalStateGuard globals;
    ThemeDatabase::Instance().Load();
    CityDefinition city;
    city.SetIsUgc(true);
    city.SetHasCustomPreview(true);
    city.SetTheme(MenuTest::BuiltIn("london").GetTheme());
    city.SetPreviewWindow(Window);
    // All three obstacles are marked as visual and as part of the preview, so only their position
    // can drop one, and only the inverted flag makes one an island.
    auto obstacle = [](Polygon points, bool inverted) {
        auto o = std::make_unique<ObstacleDefinition>();
        auto path = std::make_shared<FPath>(true);
        path->AddPoints(points);
        o->SetPath(path);
        o->SetInPreview(true);
        o->SetIsVisual(true);
        o->SetIsInverted(inverted);
        return o;
    };
    // Counter-clockwise water across the bottom edge, an island inside, and a lake far outside.
    city.Obstacles().push_back(obstacle({{20, -20}, {60, -20}, {60, 30}, {20, 30}}, false));
    city.Obstacles().push_back(obstacle({{70, 60}, {90, 60}, {80, 80}}, true));
    // The lake starts at x 500, far beyond the square of 0 to 100, and clips to nothing. The first
    // water keeps y from 0 to 30, and the island, though above the window's height of 40, lies
    // inside the square. That leaves one water sprite and one island sprite.
    city.Obstacles().push_back(obstacle({{500, 500}, {600, 500}, {600, 600}}, false));
    CityPreview preview(city, Vector2(100.0f, 100.0f), 1);
    EXPECT_EQ(preview.CustomObstacleSprites().size(), 1u);
    EXPECT_EQ(preview.CustomIslandSprites().size(), 1u);
    EXPECT_EQ(preview.StationSprite(), nullptr) << "no station geometry";

    // Without its own preview a user-made city shows its land only.
    city.SetHasCustomPreview(false);
    // The city still holds its three obstacles, so the empty sprite list shows that the flag alone
    // decides whether they are drawn.
    CityPreview plain(city, Vector2(100.0f, 100.0f), 1);
    EXPECT_TRUE(plain.CustomObstacleSprites().empty());
    EXPECT_TRUE(plain.LineSprites().empty());
}
