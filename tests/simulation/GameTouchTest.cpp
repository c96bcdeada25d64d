// The game's touch routing on a london game: what a finger finds, taps and double taps, a touch that begins
// on a line beside a station, end bars taken only once the finger moves, and a second finger.

#include "TestSupport.h"
#include "editing/LondonGameFixture.h"
#include "simulation/DeviceClass.h"
#include "simulation/common/ITouchable.h"
#include "simulation/network/Railcar.h"
#include "simulation/network/Terminator.h"
#include "simulation/network/Train.h"

#include <gtest/gtest.h>

namespace {

using EditTest::Touch;

class GameTouchTest : public EditTest::LondonGame {
protected:
    void TearDown() override {
        SimulationDevice::SetIsPhone(wasPhone);
        LondonGame::TearDown();
    }
    ITouchable* Find(Vector2 cityPoint) {
        return GetCity().GetTouchableAt(cityPoint, ITouchable::AllTypes, false, nullptr, false, &Builder());
    }
    // A press and lift on the station through the routing, then `gap` seconds of game frames.
    void TapStation(Station& station, float gap) {
        game->HandleTouchBegan(Screen(station));
        game->HandleTouchEnded(Screen(station));
        game->Update(gap);
    }
    bool wasPhone = SimulationDevice::IsPhone();
};

} // namespace

TEST_F(GameTouchTest, AFingerInsideAStationFindsItEvenWithALineNearer) {
    StartGame();
    Station* a = At({-300, 250});
    Station* b = At({-100, 250});
    Line* line = Draw({a, b});
    ASSERT_NE(line, nullptr);
    Station* c = At({-200, 290}, StationType::SQUARE);
    // 22 from the station's centre (inside its 25), 18 from the line's centre.
    EXPECT_EQ(Find({-200, 268}), static_cast<ITouchable*>(c));
    // Further from the station the line wins.
    EXPECT_EQ(Find({-200, 255}), static_cast<ITouchable*>(line));
    // Open ground finds nothing.
    EXPECT_EQ(Find({400, -300}), nullptr);
}

TEST_F(GameTouchTest, PhonesReachStationsFromFurtherAway) {
    StartGame();
    Station* s = At({300, 250});
    struct Case {
        float outside; // beyond the station's 25-unit radius
        bool phone;
        bool found;
    };
    const Case cases[] = {{8, true, true}, {8, false, true}, {15, true, true}, {15, false, false}, {21, true, false}};
    for (const Case& c : cases) {
        SimulationDevice::SetIsPhone(c.phone);
        const ITouchable* found = Find({300 + Station::TouchRadius + c.outside, 250});
        EXPECT_EQ(found == s, c.found) << c.outside << (c.phone ? " phone" : " tablet");
    }
}

TEST_F(GameTouchTest, ASecondTapWithinTheDelayIsADoubleTap) {
    struct Case {
        float gap;
        bool doubleTap;
    };
    for (const Case c : {Case{0.3f, true}, Case{0.4f, false}}) {
        StartGame();
        Station* s = At({300, 250});
        TapStation(*s, c.gap);
        EXPECT_EQ(game->TappedObject() == s, c.doubleTap) << c.gap; // the timer runs out at 0.35 s
        game->HandleTouchBegan(Screen(*s));
        game->HandleTouchEnded(Screen(*s));
        // A double tap clears the tapped object; a late second tap is a single tap again.
        EXPECT_EQ(game->TappedObject() == s, !c.doubleTap) << c.gap;
    }
}

TEST_F(GameTouchTest, ATouchOnALineBesideAStationEntersItOnlyWhenHeadingIntoIt) {
    struct Case {
        Vector2 to;
        bool enters;
    };
    // The line runs along y = 250; the station stands 20 above it. The finger starts on the line 20 before it.
    for (const Case c : {Case{{-205, 265}, true}, Case{{-205, 250}, false}}) {
        StartGame();
        Station* a = At({-300, 250});
        Station* b = At({-100, 250});
        Line* line = Draw({a, b});
        ASSERT_NE(line, nullptr);
        Station* s = At({-200, 270}, StationType::SQUARE);
        game->HandleTouchBegan(Screen(Vector2(-220, 250)));
        ASSERT_EQ(game->ActiveObject(), static_cast<ITouchable*>(line));
        ASSERT_EQ(game->AmbiguouslyTouchedStation(), s);
        ASSERT_EQ(Builder().LinkModify(), LineBuilder::LinkModifyType::MIDDLE_LINE);
        game->HandleTouchMoved(Screen(c.to));
        EXPECT_EQ(game->FocusObject() == s, c.enters) << c.to.y;
        EXPECT_EQ(Builder().Focus() == s, c.enters) << c.to.y;
        game->HandleTouchEnded(Screen(c.to));
    }
}

TEST_F(GameTouchTest, AnEndBarIsTakenOnlyOnceTheFingerHasMovedFromWhereItPressed) {
    StartGame();
    Station* a = At({-300, 250});
    Station* b = At({-100, 250});
    Line* line = Draw({a, b});
    ASSERT_NE(line, nullptr);
    Terminator* bar = line->GetTerminator(1);
    ASSERT_NE(bar, nullptr);
    const LineSegment& across = bar->CollisionLine(1).IsNull() ? bar->CollisionLine(0) : bar->CollisionLine(1);
    const Vector2 press = (across.Start() + across.End()) / 2.0f;
    ASSERT_EQ(Find(press), static_cast<ITouchable*>(bar));

    game->HandleTouchBegan(Screen(press));
    EXPECT_EQ(game->PendingTouchedObject(), static_cast<ITouchable*>(bar));
    EXPECT_FALSE(Builder().IsBuilding());
    const Vector2 away = (press - b->Position()).Normalized();
    game->HandleTouchMoved(Screen(press + away * 1.0f));
    EXPECT_FALSE(Builder().IsBuilding()); // 1 unit on screen is not enough
    game->HandleTouchMoved(Screen(press + away * 10.0f));
    EXPECT_EQ(game->PendingTouchedObject(), nullptr);
    EXPECT_TRUE(Builder().IsBuilding());
    // The extension took the bar away; the routing holds on to nothing of it.
    EXPECT_FALSE(GetCity().HasTouchable(bar));
    EXPECT_EQ(game->ActiveObject(), nullptr);
    EXPECT_EQ(game->FocusObject(), nullptr);
    EXPECT_EQ(Builder().LinkModify(), LineBuilder::LinkModifyType::LINE_EXTEND);
    game->HandleTouchEnded(Screen(press + away * 10.0f));
}

TEST_F(GameTouchTest, ASecondFingerCancelsTheLineBeingDrawn) {
    StartGame();
    Station* a = At({-300, 250});
    const int lines = LineCount();
    ASSERT_TRUE(game->HandleSmartTouchBegan(0, Touch(0, Screen(*a), FTouchPhase::Began)));
    ASSERT_TRUE(Builder().IsBuilding());
    game->HandleSmartTouchMoved(0, Touch(0, Screen(Vector2(-250, 250)), FTouchPhase::Moved));
    ASSERT_TRUE(game->HandleSmartTouchBegan(1, Touch(1, Screen(Vector2(200, -200)), FTouchPhase::Began)));
    EXPECT_FALSE(Builder().IsBuilding());
    game->Update(1.0f / 60.0f); // the line without a second station goes at the city's next update
    EXPECT_EQ(LineCount(), lines);
    // The two fingers now pinch; lifting both leaves nothing behind.
    game->HandleMultiTouch({Touch(0, Screen(Vector2(-250, 250)), FTouchPhase::Moved),
                            Touch(1, Screen(Vector2(200, -200)), FTouchPhase::Stationary)});
    EXPECT_TRUE(game->IsZooming());
    game->HandleMultiTouch({Touch(0, Screen(Vector2(-250, 250)), FTouchPhase::Ended),
                            Touch(1, Screen(Vector2(200, -200)), FTouchPhase::Ended)});
    EXPECT_FALSE(game->IsZooming());
    EXPECT_FALSE(game->IsGesturing() && game->IsPanning());
}

TEST_F(GameTouchTest, AGestureWhoseFingerIsGoneEndsOnlyInARoutedGame) {
    for (const bool routed : {false, true}) {
        StartGame();
        Station* a = At({-300, 250});
        game->SetIsTouchTarget(routed);
        ASSERT_TRUE(game->HandleSmartTouchBegan(0, Touch(0, Screen(*a), FTouchPhase::Began)));
        ASSERT_TRUE(Builder().IsBuilding());
        // No button and no finger held: the press was lost (released outside the window, the focus gone).
        ASSERT_FALSE(Engine::Get().Input().GetMouseButton());
        game->Update(1.0f / 60.0f);
        EXPECT_EQ(Builder().IsBuilding(), !routed) << routed;
        EXPECT_EQ(game->IsFollowingFinger(0), !routed) << routed;
        game->SetIsTouchTarget(false);
    }
}

TEST_F(GameTouchTest, ARestartForgetsWhatWasTouchedAndTheGestureInProgress) {
    StartGame();
    Station* a = At({-300, 250});
    TapStation(*a, 0.0f);
    ASSERT_EQ(game->TappedObject(), static_cast<ITouchable*>(a));
    ASSERT_TRUE(game->HandleSmartTouchBegan(0, Touch(0, Screen(*a), FTouchPhase::Began)));
    ASSERT_TRUE(Builder().IsBuilding());
    game->Restart();
    EXPECT_FALSE(Builder().IsBuilding());
    EXPECT_EQ(game->TappedObject(), nullptr);
    EXPECT_EQ(game->ActiveObject(), nullptr);
    EXPECT_FALSE(game->IsFollowingFinger(0));
}

TEST_F(GameTouchTest, WithTheSelectedLineFavouredItsCarWinsOverANearerStation) {
    SimulationDevice::SetIsPhone(false);
    StartGame();
    Station* a = At({-400, 250});
    Station* b = At({0, 250});
    Line* line = Draw({a, b});
    ASSERT_NE(line, nullptr);
    ASSERT_GE(line->TrainCount(), 1);
    game->Update(1.0f / 60.0f); // the train's cars take their places
    Railcar* car = line->GetTrain(0)->GetRailcar(0);
    ASSERT_NE(car, nullptr);
    const Vector2 at = car->Position();
    Station* c = At(at + Vector2(0, 65), StationType::SQUARE);
    const Vector2 p = at + Vector2(0, 38);
    // 2 outside the station's radius; 5 beyond the car's touch size (half its width and 20 more): both within
    // reach, the station nearer.
    ASSERT_NEAR(c->DistanceToPoint(p), 2.0f, 0.5f);
    ASSERT_GT(car->DistanceToPoint(p) - Game::RailcarTouchSizeExpansion, 3.0f);
    ASSERT_LE(car->DistanceToPoint(p) - Game::RailcarTouchSizeExpansion, Game::RailcarTouchBuffer);
    line->SetIsSelected(true);
    City& city = GetCity();
    EXPECT_EQ(city.GetTouchableAt(p, ITouchable::AllTypes, false, nullptr, false, nullptr),
              static_cast<ITouchable*>(c));
    EXPECT_EQ(city.GetTouchableAt(p, ITouchable::AllTypes, false, nullptr, true, nullptr),
              static_cast<ITouchable*>(car));
    // Inside the station's radius the station is taken at once, favoured line or not.
    EXPECT_EQ(city.GetTouchableAt(c->Position(), ITouchable::AllTypes, false, nullptr, true, nullptr),
              static_cast<ITouchable*>(c));
    line->SetIsSelected(false);
}
