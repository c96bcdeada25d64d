// The grid's lines, its station circles and its showing and hiding.

#include "cityview/CityGrid.h"

#include "../framework/FrameworkTestSupport.h"
#include "framework/FGeo.h"
#include "framework/FGeoSprite.h"

#include <cmath>

using CityGridTest = FrameworkTest;

// Both ends of the area are divided by the 180-unit cell and cut toward zero, and without shrink
// the grid goes one cell further out at each end. For -400 to 200 that is -2 and 1, so the lines
// run from -540 to 360.
TEST_F(CityGridTest, LinesStartOneCellBeforeTheAreaUnlessShrunkAndEndOnTheLastLine) {
    struct Case {
        float xMin, xMax;
        bool shrink;
        float firstLine, lastLine;
    };
    const Case cases[] = {
        {100.0f, 500.0f, false, -180.0f, 540.0f},  // a = 0, X0 = -180, b = 3
        {100.0f, 500.0f, true, 0.0f, 360.0f},      // X0 = 0, b = 2
        {-100.0f, 500.0f, true, 0.0f, 360.0f},     // ceiling of -0.56 is 0
        {-400.0f, 200.0f, false, -540.0f, 360.0f}, // a = -2, X0 = -540, b = 4
    };
    const CircadianColor ink(Color32(10, 20, 30, 255), false);
    for (const Case& c : cases) {
        CityGrid grid(180.0f, 0.1f, ink, 40, Rect(c.xMin, 0.0f, c.xMax - c.xMin, 100.0f), 0, c.shrink);
        ASSERT_NE(grid.GridGeo(), nullptr);
        // The lines are 1 unit wide (10 x thickness), fringes aside.
        const Rect bounds = grid.GridGeo()->rect();
        // The tolerance covers half a line's width, 0.5, and leaves about 1 unit for the fringe.
        EXPECT_NEAR(bounds.xMin(), c.firstLine, 1.5f) << c.xMin << " " << c.shrink;
        EXPECT_NEAR(bounds.xMax(), c.lastLine, 1.5f) << c.xMax << " " << c.shrink;
        EXPECT_EQ(grid.Sprite()->alpha(), 40);
        EXPECT_EQ(grid.Sprite()->color(), Color32(10, 20, 30, 255));
    }
    // Rounding goes toward zero on both sides: 400 / 180 = 2.22 gives 2, a multiple below 400,
    // while -2.22 gives -2, above -400.
    EXPECT_EQ(CityGrid::LowestFactorGreaterThan(180.0f, -100.0f), 0);
    EXPECT_EQ(CityGrid::LowestFactorGreaterThan(180.0f, 400.0f), 2);
    EXPECT_EQ(CityGrid::LowestFactorGreaterThan(180.0f, -400.0f), -2);
}

TEST_F(CityGridTest, StationCirclesShowWithTheGridAndGoWhenItHides) {
    const CircadianColor ink(Color32(10, 20, 30, 255), false);
    CityGrid grid(50.0f, 0.1f, ink, 255, Rect(-300.0f, -300.0f, 600.0f, 600.0f), 0, true);
    grid.GenerateStationCircles({}, false);
    EXPECT_TRUE(grid.CircleSprites().empty()) << "no station, no circle";

    const std::vector<Vector2> stations = {{0.0f, 0.0f}, {200.0f, 0.0f}, {-150.0f, 120.0f}};
    grid.GenerateStationCircles(stations, false);
    ASSERT_FALSE(grid.CircleSprites().empty());
    EXPECT_LE(grid.CircleSprites().size(), stations.size()) << "several circles share a mesh";
    EXPECT_EQ(grid.CircleSprites().front()->container(), nullptr) << "shown at the next Show";
    // The outermost centres are at -150 and 200, so bounds of -258 to 308 show that the first
    // sprite's mesh holds the circles at both ends.
    const Rect all = grid.CircleSprites().front()->geo()->rect();
    EXPECT_NEAR(all.xMin(), -150.0f - 108.0f, 2.0f);
    EXPECT_NEAR(all.xMax(), 200.0f + 108.0f, 2.0f);

    grid.Show(false);
    EXPECT_EQ(grid.Sprite()->alpha(), 255);
    EXPECT_EQ(grid.CircleSprites().front()->container(), &grid);
    grid.Hide(true);
    EXPECT_EQ(grid.CircleSprites().front()->container(), &grid) << "kept while the lines fade";
    // No frame runs after the fading hide, so this call has to cut the fade short: the alpha drops
    // to 0 and the circles leave at once.
    grid.Hide(false);
    EXPECT_EQ(grid.Sprite()->alpha(), 0);
    EXPECT_EQ(grid.CircleSprites().front()->container(), nullptr);

    // Regenerated after a station came or went, the circles are shown at once when asked.
    grid.GenerateStationCircles(stations, true);
    // The grid is still hidden here, so the flag alone attaches the circles, without a Show.
    EXPECT_EQ(grid.CircleSprites().front()->container(), &grid);
    EXPECT_TRUE(grid.IsMaskEnabled());
}
