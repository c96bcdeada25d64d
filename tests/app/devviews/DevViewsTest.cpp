// The developer overlays of a running London game in the real host (the shared window fixture):
// what each mode draws, that switching to another mode takes the first one's markers away, the graph's curve, and a
// picture of the station-service overlay compared with the stored one.

#include "app/devviews/DevViews.h"
#include "ImageCompare.h"
#include "SeededRandom.h"
#include "TestSupport.h"
#include "WindowTestHost.h"
#include "app/Main.h"
#include "app/devviews/DevLineView.h"
#include "app/devviews/DevPathfindView.h"
#include "app/devviews/DevStationView.h"
#include "app/devviews/DevViewGraph.h"
#include "cityview/CityLayer.h"
#include "cityview/DebugView.h"
#include "engine/Engine.h"
#include "simulation/City.h"
#include "simulation/Game.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

class DevViewsTest : public AppWindowTest {
protected:
    void SetUp() override {
        AppWindowOptions options;
        options.width = 480;
        options.height = 320;
        StartApp(options);
    }
    DebugView& OverlayView() { return *DevViews::Instance().OverlayView(); }
    DebugView& CityView() { return game->GetCity().GetDebugView(); }

    SeededRandom seeded{12345};
};

} // namespace

TEST_F(DevViewsTest, TheStationModeShowsEveryStationsServiceItsMenuAndItsGraph) {
    ASSERT_EQ(DeveloperViews::Installed(), &DevViews::Instance());
    ASSERT_TRUE(WaitForStations(3));
    Frames(60); // they have scaled in
    const int stations = game->GetCity().StationCount();
    ASSERT_GT(stations, 0);
    game->Developer().SetIsDebuggingStationService(true);
    EXPECT_TRUE((*log)->Contains("DevStationView.StartDebugging"));
    DevStationView& view = DevStationView::Instance();
    EXPECT_EQ(static_cast<int>(view.StationMarkers().size()), stations);
    EXPECT_EQ(OverlayView().MarkerCount(), 3 + stations) << "three hint lines and a value a station";
    EXPECT_NE(view.Graph().container(), nullptr);
    Frames(1);
    const PngImage drawn = Capture();
    EXPECT_MATCHES_STORED_IMAGE(drawn, "dev_station_service");

    // Leaving it for the route mode takes every station marker and the graph away first.
    game->Developer().SetIsDebuggingPathfind(true);
    EXPECT_TRUE((*log)->Contains("DevStationView.StopDebugging"));
    EXPECT_EQ(view.Graph().container(), nullptr);
    EXPECT_TRUE(view.StationMarkers().empty());
    EXPECT_EQ(OverlayView().MarkerCount(), 3) << "only the route mode's hint lines";
    EXPECT_EQ(static_cast<int>(DevPathfindView::Instance().StationMarkers().size()), stations);
    // Unpausing leaves the route mode; its markers go with it.
    game->SetIsPaused(true);
    game->SetIsPaused(false);
    EXPECT_FALSE(game->Developer().IsDebuggingPathfind());
    EXPECT_EQ(OverlayView().MarkerCount(), 0);
    EXPECT_EQ(CityView().MarkerCount(), 0);
}

TEST_F(DevViewsTest, TheLineModeStepsThroughTheCitysLines) {
    game->Developer().SetIsDebuggingLines(true);
    DevLineView& view = DevLineView::Instance();
    view.Update(+1);
    EXPECT_EQ(view.GetLine(), game->GetCity().LineCount() > 0 ? game->GetCity().GetLine(0) : nullptr);
    EXPECT_TRUE((*log)->Contains(game->GetCity().LineCount() > 0 ? "DevLineView: Switching line to 0."
                                                                 : "DevLineView.StartDebugging"));
    game->Developer().SetIsDebuggingLines(false);
    EXPECT_EQ(view.GetLine(), nullptr);
    EXPECT_TRUE((*log)->Contains("DevLineView: Switching line to null."));
    EXPECT_EQ(OverlayView().MarkerCount(), 0);
}

TEST_F(DevViewsTest, AGraphSpreadsItsValuesFromTheLeftAndDrawsEqualValuesFlat) {
    DevViewGraph graph(-1, 100.0f, 100.0f);
    graph.SetData({1.0f}, 100, -1.0f, -1.0f);
    EXPECT_FALSE(graph.HasCurve()) << "one value is no curve";
    graph.SetData({0.0f, 5.0f, 10.0f}, 100, -1.0f, -1.0f);
    ASSERT_TRUE(graph.HasCurve());
    ASSERT_EQ(graph.CurvePoints().size(), 3u);
    EXPECT_FLOAT_EQ(graph.CurvePoints()[0].x, -50.0f);
    EXPECT_NEAR(graph.CurvePoints()[2].x, -50.0f + 2.0f * 100.0f / 99.0f, 1e-4f);
    EXPECT_FLOAT_EQ(graph.CurvePoints()[0].y, -50.0f);
    EXPECT_FLOAT_EQ(graph.CurvePoints()[2].y, 50.0f);
    graph.SetData({3.0f, 3.0f, 3.0f, 3.0f}, 3, -1.0f, -1.0f);
    ASSERT_EQ(graph.CurvePoints().size(), 3u) << "only the last maxPoints values";
    for (const Vector2& p : graph.CurvePoints()) {
        EXPECT_FLOAT_EQ(p.y, 0.0f);
    }
    // Values past the bounds given stay in the box.
    graph.SetData({-10.0f, 20.0f}, 2, 0.0f, 10.0f);
    EXPECT_FLOAT_EQ(graph.CurvePoints()[0].y, -50.0f);
    EXPECT_FLOAT_EQ(graph.CurvePoints()[1].y, 50.0f);
    graph.Clear();
    EXPECT_FALSE(graph.HasCurve());
}
