// The game's camera on a london game: double taps, the rubber band at the lowest zoom, the pinch that becomes a
// pan, the focus point, the wheel and the scrolling along the screen's edge while a line is drawn.

#include "TestSupport.h"
#include "editing/LondonGameFixture.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/common/TimeScale.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using EditTest::Touch;

class GameCameraTest : public EditTest::LondonGame {
protected:
    // `n` frames of the camera's step, the real-time clock moving with them.
    void Frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) {
            now += dt;
            SetNow(now);
            game->UpdateCamera(TimeInterval(dt, TimeScale::Single));
        }
    }
    void SetTime(double seconds) {
        now = seconds;
        SetNow(now);
    }
    Vector2 Centre() { return game->GestureBounds().Center(); }
    // The camera zoomed in a third past the whole view (london's ceiling is 1.5 times its floor) and settled.
    void ZoomIn() {
        ASSERT_GT(game->ZoomValue().Max(), game->ZoomValue().Min() * 1.3f);
        game->ZoomAbout(Vector2(), 1.3f);
        Frames(60);
        ASSERT_FALSE(game->IsGesturing());
    }
    // A one-finger press and lift on empty ground (the map has no open station there yet).
    void Tap(double start, double length) {
        SetTime(start);
        game->HandleSmartTouchBegan(0, Touch(0, {10, 10}, FTouchPhase::Began));
        ASSERT_TRUE(game->IsPanning());
        SetTime(start + length);
        game->HandleSmartTouchEnded(0, Touch(0, {10, 10}, FTouchPhase::Ended));
    }

    double now = 100.0;
};

} // namespace

TEST_F(GameCameraTest, TwoQuickTapsZoomBackOutOnlyWhenCloseTogether) {
    struct Case {
        double gap;
        bool doubleTap;
    };
    for (const Case c : {Case{0.4, true}, Case{0.6, false}}) {
        StartGame();
        Frames(1);
        ZoomIn();
        const float zoomedIn = game->GetZoom();
        Tap(now, 0.2);
        EXPECT_FALSE(game->DidDoubleTap());
        Tap(now + c.gap, 0.2);
        EXPECT_EQ(game->DidDoubleTap(), c.doubleTap) << c.gap;
        Frames(40);
        if (c.doubleTap) {
            EXPECT_EQ(game->GetZoom(), game->GetMinZoom());
            EXPECT_EQ(game->PanX().RawValue(), Centre().x);
            EXPECT_EQ(game->PanY().RawValue(), Centre().y);
        } else {
            EXPECT_FLOAT_EQ(game->GetZoom(), zoomedIn);
        }
    }
}

TEST_F(GameCameraTest, AtTheLowestZoomAPanStaysInTheRubberBandAndSpringsBackToTheCentre) {
    struct Case {
        GameMode mode;
        float margin;
    };
    for (const Case c : {Case{GameMode::CLASSIC, 0.0f}, Case{GameMode::SANDBOX, 144.0f}}) {
        StartGame(c.mode);
        Frames(1);
        const Vector2 centre = Centre();
        EXPECT_FLOAT_EQ(game->PanX().Max() - centre.x, c.margin);
        EXPECT_EQ(game->PanX().RawValue(), centre.x);

        game->HandleSmartTouchBegan(0, Touch(0, {0, 0}, FTouchPhase::Began));
        for (int i = 1; i <= 20; ++i) { // the finger drags the map 2000 points to the left
            game->HandleSmartTouchMoved(0, Touch(0, {-100.0f * static_cast<float>(i), 0}, FTouchPhase::Moved));
            Frames(1);
        }
        EXPECT_TRUE(game->HasGestureMoved());
        const float shown = game->PanX().ConstrainedValue();
        EXPECT_GT(game->PanX().RawValue(), centre.x + c.margin + 500.0f);
        EXPECT_GT(shown, centre.x + c.margin + 100.0f);
        EXPECT_LT(shown, centre.x + c.margin + Game::PanRange);
        // The view shows the held value: the city point at the screen's centre.
        EXPECT_NEAR(game->View().ScreenToCity({0, 0}).x, shown, 1e-2f);

        game->HandleSmartTouchEnded(0, Touch(0, {-2000, 0}, FTouchPhase::Ended));
        EXPECT_FALSE(game->IsPanning());
        Frames(40);
        EXPECT_EQ(game->PanX().RawValue(), centre.x) << static_cast<int>(c.mode);
        EXPECT_EQ(game->PanY().RawValue(), centre.y);
        EXPECT_FALSE(game->IsGesturing());
    }
}

TEST_F(GameCameraTest, APinchZoomsAboutTheFingersAndGoesOnAsAPanWhenOneLifts) {
    StartGame();
    Frames(1);
    const float start = game->GetZoom();
    const Vector2 middle = game->View().ScreenToCity({0, 0});
    game->HandleMultiTouch({Touch(0, {-100, 0}, FTouchPhase::Began), Touch(1, {100, 0}, FTouchPhase::Began)});
    ASSERT_TRUE(game->IsZooming());
    game->HandleMultiTouch({Touch(0, {-150, 0}, FTouchPhase::Moved), Touch(1, {150, 0}, FTouchPhase::Moved)});
    EXPECT_FLOAT_EQ(game->GetZoom(), start * 1.5f);
    Frames(1);
    // The city point between the fingers stays between them.
    EXPECT_NEAR(game->View().ScreenToCity({0, 0}).x, middle.x, 0.05f);
    EXPECT_NEAR(game->View().ScreenToCity({0, 0}).y, middle.y, 0.05f);

    game->HandleMultiTouch({Touch(0, {-150, 0}, FTouchPhase::Stationary), Touch(1, {150, 0}, FTouchPhase::Ended)});
    EXPECT_FALSE(game->IsZooming());
    EXPECT_TRUE(game->IsPanning());
    EXPECT_TRUE(game->IsFollowingFinger(0));
    EXPECT_FLOAT_EQ(game->GetZoom(), start * 1.5f); // no jump
    const Vector2 under = game->View().ScreenToCity({-150, 0});
    game->HandleSmartTouchMoved(0, Touch(0, {-50, 0}, FTouchPhase::Moved));
    Frames(1);
    EXPECT_FLOAT_EQ(game->GetZoom(), start * 1.5f);
    EXPECT_NEAR(game->View().ScreenToCity({-50, 0}).x, under.x, 0.05f); // the map moved with the finger
}

TEST_F(GameCameraTest, AFocusPointIsReachedExactlyOnBothAxes) {
    StartGame(GameMode::SANDBOX);
    Frames(1);
    const Vector2 target = Centre() + Vector2(100.0f, 1.0f);
    game->SetFocusPoint(target, true);
    for (int i = 0; i < 3000 && (game->PanX().RawValue() != target.x || game->PanY().RawValue() != target.y); ++i) {
        Frames(1);
    }
    EXPECT_EQ(game->PanX().RawValue(), target.x);
    EXPECT_EQ(game->PanY().RawValue(), target.y);
    Frames(10); // and stays there while focusing
    EXPECT_EQ(game->PanX().RawValue(), target.x);
}

TEST_F(GameCameraTest, TheWheelZoomsAboutThePointerWithinTheLimits) {
    StartGame();
    Frames(1);
    const Vector2 pointer{200, 100};
    const Vector2 under = game->View().ScreenToCity(pointer);
    game->ZoomAbout(pointer, std::pow(Game::WheelZoomStep, 3.0f));
    Frames(1);
    EXPECT_FLOAT_EQ(game->GetZoom(), game->GetMinZoom() * std::pow(Game::WheelZoomStep, 3.0f));
    EXPECT_NEAR(game->View().ScreenToCity(pointer).x, under.x, 0.05f);
    EXPECT_NEAR(game->View().ScreenToCity(pointer).y, under.y, 0.05f);

    game->ZoomAbout(pointer, 1000.0f);
    EXPECT_EQ(game->GetZoom(), game->ZoomValue().Max());
    game->ZoomAbout(pointer, 0.001f);
    EXPECT_EQ(game->GetZoom(), game->GetMinZoom());
    Frames(40); // back on the whole view: the camera returns to its centre
    EXPECT_EQ(game->PanX().RawValue(), Centre().x);
}

TEST_F(GameCameraTest, DrawingAgainstTheEdgeScrollsOnlyOnceTheFingerPushesFurtherOut) {
    StartGame();
    Frames(1);
    ZoomIn();
    Station* a = At(game->View().ScreenToCity({0, 0}));
    const float width = game->View().Screen().width;
    const float edge = width / 2.0f;
    game->HandleTouchBegan(Screen(*a));
    ASSERT_TRUE(Builder().IsBuilding());

    const float x0 = game->PanX().RawValue();
    game->HandleTouchMoved({edge - 0.03f * width, 0}); // into the band
    Frames(10);
    EXPECT_FALSE(game->IsScrolling());
    EXPECT_EQ(game->PanX().RawValue(), x0);

    game->HandleTouchMoved({edge - 0.02f * width, 0}); // further out: the map scrolls towards the finger
    ASSERT_TRUE(game->IsScrolling());
    Frames(1);
    const float firstStep = game->PanX().RawValue() - x0;
    EXPECT_GT(firstStep, 0.0f);
    // The loose end of the line stays under the finger as the map moves.
    EXPECT_NEAR(Builder().GetLooseLink(0).End()->Position().x, game->View().ScreenToCity({edge - 0.02f * width, 0}).x,
                1.0f);

    // Deeper in the band it goes faster, and it slows to a stop as the pan passes its limit by 100.
    game->HandleTouchMoved({edge - 0.005f * width, 0});
    const float before = game->PanX().RawValue();
    Frames(1);
    EXPECT_GT(game->PanX().RawValue() - before, firstStep);
    Frames(1200);
    EXPECT_GT(game->PanX().RawValue(), game->PanX().Max() + 90.0f);
    EXPECT_LE(game->PanX().RawValue(), game->PanX().Max() + Game::ScrollDamping + 1e-3f);

    game->HandleTouchEnded({edge - 0.005f * width, 0});
    EXPECT_FALSE(game->IsScrolling());
    Frames(40);
    EXPECT_FLOAT_EQ(game->PanX().RawValue(), game->PanX().Max());
}
