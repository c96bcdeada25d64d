// The real host (SDL's offscreen driver, its GL window) running the application on london, driven by SDL input
// events pushed into SDL's queue as a desktop would send them: the left button draws and extends lines and pans
// the map, the wheel zooms, a double click zooms back out. What happened is read from the game itself.

#include "WindowTestHost.h"
#include "engine/Engine.h"
#include "framework/FTouchManager.h"
#include "simulation/City.h"
#include "simulation/CityView.h"
#include "simulation/Game.h"
#include "simulation/Station.h"
#include "simulation/network/Line.h"
#include "simulation/network/LineBuilder.h"
#include "simulation/network/Terminator.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

class HostInputTest : public AppWindowTest {
protected:
    void SetUp() override { StartApp(); }

    // Presses come in the frame of the move, as a quick hand gives them.
    void Click(SDL_Point at) { AppWindowTest::Click(at, 0, 1); }

    // A stage point over empty ground: no open station within 150 city units of it (the city's origin, so where
    // its stations stand on the screen, is drawn at random).
    Vector2 EmptyGround() {
        for (float y = -200.0f; y <= 200.0f; y += 50.0f) {
            for (float x = -300.0f; x <= 300.0f; x += 50.0f) {
                const Vector2 city = game->View().ScreenToCity({x, y});
                bool clear = true;
                for (const auto& station : game->GetCity().StationSlots()) {
                    clear = clear &&
                            (!station || !station->IsActive() || Vector2::Distance(station->Position(), city) > 150.0f);
                }
                if (clear && !game->GetTouchableAt({x, y})) {
                    return {x, y};
                }
            }
        }
        ADD_FAILURE() << "no empty ground on the screen";
        return {};
    }
};

} // namespace

TEST_F(HostInputTest, TheMouseDrawsALineAndExtendsItFromItsEndBar) {
    ASSERT_TRUE(game->IsTouchTarget());
    ASSERT_TRUE(WaitForStations());
    City& city = game->GetCity();
    Station* a = city.GetStation(0);
    Station* b = city.GetStation(1);
    Station* c = city.GetStation(2);
    const int linesBefore = city.LineCount();

    Drag(Window(a->Position()), Window(b->Position()));
    ASSERT_EQ(city.LineCount(), linesBefore + 1);
    Line* line = city.GetLine(linesBefore);
    EXPECT_EQ(line->LiveLinkCount(), 1);
    EXPECT_TRUE(line->ContainsStation(*a) && line->ContainsStation(*b));
    EXPECT_FALSE(game->GetLineBuilder().IsBuilding());

    // The end bar nearer c (so that the finger does not slide back over the station it stands at): pressed on
    // its bar, dragged to c.
    Vector2 press;
    float nearest = -1.0f;
    for (int i = 0; i < 2; ++i) {
        const Terminator* bar = line->GetTerminator(i);
        ASSERT_NE(bar, nullptr);
        const LineSegment& across = bar->CollisionLine(1).IsNull() ? bar->CollisionLine(0) : bar->CollisionLine(1);
        const Vector2 middle = (across.Start() + across.End()) / 2.0f;
        if (nearest < 0.0f || Vector2::Distance(middle, c->Position()) < nearest) {
            nearest = Vector2::Distance(middle, c->Position());
            press = middle;
        }
    }
    ASSERT_NE(dynamic_cast<Terminator*>(game->GetTouchableAt(game->View().CityToScreen(press))), nullptr);
    // Round the bar's station, not back over it (which would take its link off again): out to the side of c.
    const Vector2 station = Vector2::Distance(press, a->Position()) < Vector2::Distance(press, b->Position())
                                ? a->Position()
                                : b->Position();
    const Vector2 stem = (press - station).Normalized();
    Vector2 side{-stem.y, stem.x};
    if (Vector2::Dot(side, c->Position() - station) < 0.0f) {
        side = side * -1.0f;
    }
    const Vector2 round = station + side * 100.0f;
    Motion(Window(press));
    Button(true, Window(press));
    Frames(1);
    DragTo(Window(press), Window(round), 10);
    DragTo(Window(round), Window(c->Position()), 20);
    Button(false, Window(c->Position()));
    Frames(1);
    EXPECT_EQ(city.LineCount(), linesBefore + 1);
    EXPECT_EQ(line->LiveLinkCount(), 2);
    EXPECT_TRUE(line->ContainsStation(*c));
}

TEST_F(HostInputTest, ADragOnEmptyGroundPansInsideTheRubberBandAndSpringsBack) {
    Frames(2);
    const Vector2 centre = game->GestureBounds().Center();
    ASSERT_EQ(game->PanX().RawValue(), centre.x);
    const Vector2 start = game->View().ScreenToCity(EmptyGround());
    ASSERT_EQ(game->GetTouchableAt(game->View().CityToScreen(start)), nullptr);
    Motion(Window(start));
    Button(true, Window(start));
    Frames(1);
    float shown = 0.0f;
    float velocity = 0.0f;
    for (int i = 1; i <= 10; ++i) {
        Motion({Window(start).x - 30 * i, Window(start).y});
        Frames(1);
        velocity = std::max(velocity, game->PanX().AverageVelocity());
        shown = game->PanX().ConstrainedValue();
    }
    EXPECT_TRUE(game->IsPanning());
    EXPECT_GT(velocity, 0.0f);
    EXPECT_GT(shown, centre.x + 50.0f);
    EXPECT_LT(shown, centre.x + Game::PanRange);
    Button(false, {Window(start).x - 300, Window(start).y});
    Frames(40);
    EXPECT_FALSE(game->IsPanning());
    EXPECT_EQ(game->PanX().RawValue(), centre.x);
    EXPECT_EQ(game->PanY().RawValue(), centre.y);
}

TEST_F(HostInputTest, TheWheelZoomsWithinTheLimitsAndADoubleClickZoomsBackOut) {
    Frames(2);
    const float floor = game->GetMinZoom();
    Motion(Window(game->View().ScreenToCity({100, 50})));
    Wheel(2);
    Frames(1);
    EXPECT_FLOAT_EQ(game->GetZoom(), floor * Game::WheelZoomStep * Game::WheelZoomStep);
    Wheel(40);
    Frames(1);
    EXPECT_EQ(game->GetZoom(), game->ZoomValue().Max());
    Wheel(-80);
    Frames(1);
    EXPECT_EQ(game->GetZoom(), floor);

    Wheel(3);
    Frames(30);
    ASSERT_GT(game->GetZoom(), floor);
    const SDL_Point ground = Window(game->View().ScreenToCity(EmptyGround()));
    Click(ground);
    Frames(6);
    Click(ground);
    EXPECT_TRUE(game->DidDoubleTap());
    Frames(40);
    EXPECT_EQ(game->GetZoom(), game->GetMinZoom());
}
