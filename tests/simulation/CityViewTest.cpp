/*
 * Checks how a view turns a zoom, the city's origin and the screen's shape into rectangles in
 * world units. Each test lays views over a city, with a made-up screen, and compares their edges
 * with numbers worked out by hand. SetZoom also reaches the city, so its visible rectangle and
 * size scales are read back from there. The areas that keep stations clear of the interface differ
 * between desktop and mobile.
 */
#include "simulation/CityView.h"

#include "SimulationTestSupport.h"
#include "TestSupport.h"
#include "music/AudioSystem.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/Randomator.h"

#include <gtest/gtest.h>

namespace {

// The aspect scale stays 1 whatever the shape, so a wide screen differs from a 4:3 one in width
// and ratio alone: 1365.3334 / 768 is about 1.7778, or 16:9.
CityViewScreen Screen(float width, float height, bool phone = false, bool mobile = true) {
    CityViewScreen screen;
    screen.width = width;
    screen.height = height;
    screen.aspectRatio = width / height;
    screen.aspectScale = 1.0f;
    screen.isPhone = phone;
    screen.isMobile = mobile;
    return screen;
}

void ExpectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-3f);
    EXPECT_NEAR(r.y, y, 1e-3f);
    EXPECT_NEAR(r.width, w, 1e-3f);
    EXPECT_NEAR(r.height, h, 1e-3f);
}

class CityViewTest : public ::testing::Test {
protected:
    // The city is built from the definition and the generator, so both must be declared before it.
    std::unique_ptr<CityDefinition> definition = SimTest::MakeDefinition();
    Randomator random{3u};
    City city{*definition, &random, 0, false};
};

} // namespace

TEST_F(CityViewTest, TheLayerRectangleIsFittedToFourByThreeAndFollowsTheOrigin) {
    city.SetOrigin(Vector2(0.0f, 0.0f));
    CityView wide(city, nullptr, Screen(1365.3334f, 768.0f));
    CityView standard(city, nullptr, Screen(1024.0f, 768.0f));
    // As wide on 16:9 as on 4:3 of the same height; the safe visible area spans the whole screen.
    ExpectRect(wide.GetLayerRectAtZoom(1.0f), -512.0f, -384.0f, 1024.0f, 768.0f);
    ExpectRect(standard.GetLayerRectAtZoom(1.0f), -512.0f, -384.0f, 1024.0f, 768.0f);
    ExpectRect(wide.GetSafeVisibleArea(1.0f), -682.6667f, -384.0f, 1365.3334f, 768.0f);
    // Twice the zoom shows half the world each way: 1024 / 2 = 512 wide, from -256 to 256 about
    // the centred origin.
    ExpectRect(standard.GetLayerRectAtZoom(2.0f), -256.0f, -192.0f, 512.0f, 384.0f);

    // Origin (1, 1) puts the view's top-right corner on the world's.
    Rect corner = standard.GetLayerRectAtZoom(2.0f, Vector2(1.0f, 1.0f));
    // The origin came as an argument here; the city's own is still (0, 0). The view is 512 wide at
    // zoom 2, so it spans 512 to 1024.
    EXPECT_NEAR(corner.xMax(), 1024.0f, 1e-3f);
    EXPECT_NEAR(corner.yMax(), 768.0f, 1e-3f);

    // Applying a zoom brings that corner to the screen and says what is visible.
    city.SetOrigin(Vector2(1.0f, 1.0f));
    standard.SetZoom(2.0f);
    EXPECT_FLOAT_EQ(standard.LayerScale(), 2.0f);
    Rect visible = standard.VisibleRect();
    EXPECT_NEAR(visible.xMax(), 1024.0f, 1e-3f);
    EXPECT_NEAR(visible.yMax(), 768.0f, 1e-3f);
    EXPECT_NEAR(city.VisibleRect().x, visible.x, 1e-3f);
    // An offset is in screen units: 10 at zoom 2 shifts the visible rectangle by 10 / 2 = 5 world
    // units.
    standard.SetOffset(Vector2(10.0f, 0.0f));
    EXPECT_NEAR(standard.VisibleRect().xMax(), 1024.0f + 5.0f, 1e-3f);
    standard.MoveTo(Vector2(100.0f, 50.0f), true);
    EXPECT_NEAR(standard.VisibleRect().x + standard.VisibleRect().width / 2.0f, 100.0f, 1e-3f);
    // The position is the negated target times the zoom: -100 * 2 = -200.
    EXPECT_FLOAT_EQ(standard.CanonicalPosition().x, -200.0f);
}

TEST_F(CityViewTest, StationsAndPassengersGrowOnPhonesWhenZoomedOut) {
    struct Case {
        bool phone;
        float zoom;
        float station;
        float peep;
    };
    // The scales follow the inverse of the zoom: at 0.8 it is 1.25, so a station gets 1 + 0.5 *
    // 0.25 = 1.125 and a passenger 1 + 0.35 * 0.25 = 1.0875. Below zoom 0.5 they grow no further,
    // and from 1 up they stay 1.
    const Case cases[] = {
        {true, 0.5f, 1.5f, 1.35f}, {true, 0.25f, 1.5f, 1.35f}, {true, 0.8f, 1.125f, 1.0875f},
        {true, 1.0f, 1.0f, 1.0f},  {true, 2.0f, 1.0f, 1.0f},   {false, 0.5f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        CityView view(city, nullptr, Screen(1024.0f, 768.0f, c.phone));
        view.SetZoom(c.zoom);
        EXPECT_NEAR(city.StationZoomScale(), c.station, 1e-5f) << c.phone << " " << c.zoom;
        EXPECT_NEAR(city.PeepZoomScale(), c.peep, 1e-5f) << c.phone << " " << c.zoom;
    }
}

TEST_F(CityViewTest, NewStationsKeepClearOfTheEdgesAndTheInterface) {
    city.SetOrigin(Vector2(0.0f, 0.0f));
    // A desktop view at zoom 1 without a game: 65 units clear at the left and top, 155 at the right, 120 below.
    CityView desktop(city, nullptr, Screen(1024.0f, 768.0f, false, false));
    ExpectRect(desktop.GetPlayableArea(-1.0f), -512.0f + 65.0f, -384.0f + 120.0f, 1024.0f - 220.0f, 768.0f - 185.0f);
    // On mobile the toolbars and safe margins come off as well, at the current and at the final zoom.
    definition->SetEndZoom(1.0f);
    CityView mobile(city, nullptr, Screen(1024.0f, 768.0f, false, true));
    const float left = 110.5f + 81.0f;
    const float right = 100.75f + 81.0f;
    // The end zoom equals the current one, so both limits give the same rectangle, 1024 - 191.5 -
    // 181.75 = 650.75 wide.
    ExpectRect(mobile.GetPlayableArea(-1.0f), -512.0f + left, -384.0f + 81.0f, 1024.0f - left - right, 768.0f - 162.0f);
    ExpectRect(mobile.GetPauseArea(-1.0f), -512.0f, 384.0f - 80.0f, 80.0f, 80.0f);
    ExpectRect(mobile.GetClockArea(-1.0f), 512.0f - 220.0f, 384.0f - 100.0f, 220.0f, 100.0f);
    ExpectRect(mobile.GetCentrePlayableArea(-1.0f), -256.0f, -192.0f, 512.0f, 384.0f);
}

TEST_F(CityViewTest, ADailyChallengeOnDesktopKeepsItsPlayableAreaInsideTheFourByThreeView) {
    // The game takes ownership of its city, so this test makes its own, and sets the origin before
    // the pointer is moved away.
    auto owned = std::make_unique<City>(*definition, &random, 0, false);
    owned->SetOrigin(Vector2(0.0f, 0.0f));
    definition->SetStartZoom(2.0f);
    definition->SetEndZoom(2.0f);
    AudioSystem hub;
    Game game(GameMode::CLASSIC, std::move(owned), &random, true, hub);
    CityView view(game.GetCity(), &game, Screen(1365.3334f, 768.0f, false, false));
    Rect layer = view.GetLayerRectAtTime(-1.0f);
    Rect playable = view.GetPlayableArea(-1.0f);
    // The bottom margin is divided by the zoom; the 65 units at the top and left are not.
    EXPECT_NEAR(playable.yMin() - layer.yMin(), 60.0f, 1e-3f); // 120 / zoom
    EXPECT_NEAR(layer.yMax() - playable.yMax(), 65.0f, 1e-3f);
    EXPECT_NEAR(playable.xMin() - layer.xMin(), 65.0f, 1e-3f);
}
