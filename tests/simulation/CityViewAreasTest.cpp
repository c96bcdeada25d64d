#include "simulation/CityViewAreas.h"

#include "SimulationTestSupport.h"
#include "engine/Engine.h"
#include "simulation/City.h"

#include <gtest/gtest.h>

namespace {

// A 1024 x 768 screen (aspect scale 1) for the scope; then the engine's default screen again.
struct ScreenScope {
    ScreenScope() { Engine::Get().SetScreen(std::make_shared<NullScreen>(1024, 768)); }
    ~ScreenScope() { Engine::Get().SetScreen(std::make_shared<NullScreen>()); }
};

} // namespace

TEST(CityViewAreas, RectanglesFollowTheOriginAndTheGamesZoom) {
    ScreenScope screen;
    std::unique_ptr<CityDefinition> definition = SimTest::MakeDefinition();
    definition->SetStartArea(Rect(0, 0, 0, 0));
    definition->SetEndZoom(0.5f);
    Randomator random(1u);
    City city(*definition, &random, 0, false);
    SimTest::FakeGame game;
    city.SetGame(&game);
    game.zoomEnd = 1.0f;

    Rect centred = CityViewAreas::GetLayerRectAtZoom(city, 1.0f);
    EXPECT_EQ(centred, Rect(-512, -384, 1024, 768));
    city.SetOrigin({1, 1});
    Rect corner = CityViewAreas::GetLayerRectAtZoom(city, 2.0f);
    EXPECT_FLOAT_EQ(corner.xMax(), 1024.0f); // the world's corner
    EXPECT_FLOAT_EQ(corner.yMax(), 768.0f);
    city.SetOrigin({0, 0});

    // The central half, and the corners kept clear at the top.
    EXPECT_EQ(CityViewAreas::GetCentrePlayableArea(city, -1.0f), Rect(-256, -192, 512, 384));
    EXPECT_EQ(CityViewAreas::GetPauseArea(city, -1.0f), Rect(-512, 384 - 80, 80, 80));
    EXPECT_EQ(CityViewAreas::GetClockArea(city, -1.0f), Rect(512 - 220, 384 - 100, 220, 100));
    // The playable area: clear of the toolbars and 81 units of every edge, within the end zoom's too.
    Rect playable = CityViewAreas::GetPlayableArea(city, -1.0f);
    EXPECT_FLOAT_EQ(playable.xMin(), -512.0f + 110.5f + 81.0f);
    EXPECT_FLOAT_EQ(playable.xMax(), 512.0f - 100.75f - 81.0f);
    EXPECT_FLOAT_EQ(playable.yMin(), -384.0f + 81.0f);
    EXPECT_FLOAT_EQ(playable.yMax(), 384.0f - 81.0f);
    // Zoomed out the view grows.
    game.zoomEnd = 0.5f;
    EXPECT_EQ(CityViewAreas::GetLayerRectAtTime(city, 10.0f), Rect(-1024, -768, 2048, 1536));
    city.SetGame(nullptr);
}
