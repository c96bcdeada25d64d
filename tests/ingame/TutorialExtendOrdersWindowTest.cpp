// The tutorial's first line extended over the river in the orders a player may take while the finger still shows
// the way: straight to the square, or back over the river once before reaching it. Whatever the order, a bubble the finger shows later (anchored to what it started
// from) must not reach an object the player's own drag has replaced; the walk runs in the real host (SDL's
// offscreen driver and GL window) under the sanitizers, driven by SDL mouse events.

#include "WindowTestHost.h"
#include "content/CityDatabase.h"
#include "content/ScenarioDatabase.h"
#include "ingame/AnchoredMessage.h"
#include "ingame/TipGestures.h"
#include "ingame/TipSystem.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/CityView.h"
#include "simulation/Game.h"
#include "simulation/Station.h"
#include "simulation/network/Line.h"
#include "simulation/network/Terminator.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>

namespace {

enum class Order { WhileTheFingerShows, BackOverTheRiverWhileTheFingerShows };

class TutorialExtendOrdersWindowTest : public AppWindowTest, public ::testing::WithParamInterface<Order> {
protected:
    void SetUp() override {
        AppWindowOptions options;
        options.city = ""; // the menu, then the tutorial
        StartApp(options);
        if (IsSkipped()) {
            return;
        }
        const ScenarioDefinition* tutorial = ScenarioDatabase::Instance().Item("tutorial");
        const CityDefinition* city = CityDatabase::Instance().Item("tutorial");
        ASSERT_NE(tutorial, nullptr);
        ASSERT_NE(city, nullptr);
        main->StartGame(GameMode::CLASSIC, tutorial, *city);
        ASSERT_TRUE(RunUntil([this] { return main->CurrentGame() && main->CurrentGame()->Hud(); }, 5.0f));
        game = main->CurrentGame();
        tips = dynamic_cast<TipSystem*>(game->Tips());
        ASSERT_NE(tips, nullptr);
    }
    bool RunUntil(const std::function<bool()>& done, float seconds) {
        return FramesUntil(done, static_cast<int>(seconds * 60.0f));
    }
    SDL_Point AtStation(int index) { return Window(game->GetCity().GetStation(index)->Position()); }
    // A press at the first point, a slide through the others (`steps` a leg), a lift at the last.
    void DragThrough(std::initializer_list<SDL_Point> points, int steps = 12) {
        const SDL_Point* p = points.begin();
        Motion(*p);
        Frames(1);
        Button(true, *p);
        Frames(1);
        for (const SDL_Point* to = p + 1; to != points.end(); ++to) {
            DragTo(*(to - 1), *to, steps);
        }
        Button(false, *(points.end() - 1));
        Frames(1);
    }

    TipSystem* tips = nullptr;
};

} // namespace

TEST_P(TutorialExtendOrdersWindowTest, TheLineIsExtendedOverTheRiverWhileTheTipsComeAndGo) {
    City& city = game->GetCity();
    ASSERT_TRUE(RunUntil([&] { return city.StationCount() >= 2; }, 10.0f));
    ASSERT_TRUE(RunUntil([&] { return tips->CurrentTouchTip() == nullptr && city.StationCount() >= 2; }, 20.0f));
    DragThrough({AtStation(0), AtStation(1)});
    ASSERT_EQ(city.LineCount(), 1);
    ASSERT_TRUE(RunUntil([&] { return city.StationCount() >= 3; }, 120.0f));
    Line& first = *city.GetLine(0);

    // The finger shows the way to the square; the player does not wait for it to end.
    ASSERT_TRUE(RunUntil([&] { return tips->CurrentTouchTip() != nullptr; }, 60.0f));
    // The end bar the finger starts from (the one nearest the square).
    const Vector2 square = city.GetStation(2)->Position();
    Terminator* bar = first.GetTerminator(0);
    Terminator* other = first.GetTerminator(1);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(other, nullptr);
    if (Vector2::Distance(other->HandleCentre(), square) < Vector2::Distance(bar->HandleCentre(), square)) {
        bar = other;
    }
    const Vector2 from = bar->HandleCentre();
    if (GetParam() == Order::BackOverTheRiverWhileTheFingerShows) {
        // Over the river, back to this bank, and over again to the square.
        const Vector2 halfway = (from + square) / 2.0f;
        DragThrough({Window(from), Window(halfway + (square - halfway) * 0.6f), Window(halfway - (square - halfway) * 0.4f),
                     AtStation(2)},
                    6);
    } else {
        DragThrough({Window(from), AtStation(2)}, 6);
    }
    EXPECT_TRUE(first.ContainsStation(*city.GetStation(2)));
    // The finger's gesture runs out (its bubbles with it) and the game goes on.
    Seconds(8.0f);
    EXPECT_EQ(city.LineCount(), 1);
    EXPECT_TRUE(first.ContainsStation(*city.GetStation(2)));
}

INSTANTIATE_TEST_SUITE_P(Orders, TutorialExtendOrdersWindowTest,
                         ::testing::Values(Order::WhileTheFingerShows, Order::BackOverTheRiverWhileTheFingerShows),
                         [](const ::testing::TestParamInfo<Order>& p) {
                             switch (p.param) {
                             case Order::WhileTheFingerShows:
                                 return std::string("WhileTheFingerShows");
                             default:
                                 return std::string("BackOverTheRiverWhileTheFingerShows");
                             }
                         });
