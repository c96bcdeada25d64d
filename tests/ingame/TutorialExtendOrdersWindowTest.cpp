// The tutorial walked step by step in the orders a player may take them (a table): the first line before or after
// the build tip, the river crossed to the square before, while or after the finger shows the way (from the end bar
// straight over, over and back and over again, or with a new line), and the last two stations joined by one line
// through the square or by an extension and a new line. Whatever the order, a bubble a finger shows later (anchored
// to what it started from) must not reach an object the player's own drag has replaced; the walk runs in the real
// host (SDL's offscreen driver and GL window) under the sanitizers, driven by SDL mouse events, at 16:9, 4:3 and
// 3:2; every frame the shown bubbles stand clear of each other and, grown, inside the window.

#include "WindowTestHost.h"
#include "ingame/BubbleLayoutCheck.h"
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
#include <memory>
#include <string>
#include <tuple>

namespace {

// When the player crosses the river to the square, measured against the finger that shows the way.
enum class Cross { BeforeTheFinger, WhileTheFingerShows, AfterTheFinger };
// How: from the first line's end bar straight over, from the end bar over the river and back and over again, or a
// new line from the triangle over the river.
enum class Way { FromTheEnd, BackAndForth, NewLine };
// The last two stations: one new line through the square, or the first line extended to one and a new line to the
// other (while the middle-edit tip may show).
enum class Network { OneLineThroughTheSquare, ExtendedAndANewLine };

struct Order {
    const char* name;
    bool firstLineBeforeTheTip; // the first line drawn at once, before the build tip shows
    Cross cross;
    Way way;
    Network network;
};

const Order Orders[] = {
    {"WhileTheFingerShows", false, Cross::WhileTheFingerShows, Way::FromTheEnd, Network::OneLineThroughTheSquare},
    {"BackOverTheRiverWhileTheFingerShows", false, Cross::WhileTheFingerShows, Way::BackAndForth,
     Network::OneLineThroughTheSquare},
    {"AllAtOnceBeforeAnyTip", true, Cross::BeforeTheFinger, Way::FromTheEnd, Network::ExtendedAndANewLine},
    {"ANewLineOverTheRiverWhileTheFingerShows", false, Cross::WhileTheFingerShows, Way::NewLine,
     Network::ExtendedAndANewLine},
    {"AfterTheFingerBackAndForth", true, Cross::AfterTheFinger, Way::BackAndForth, Network::OneLineThroughTheSquare},
    {"ANewLineAfterTheFinger", false, Cross::AfterTheFinger, Way::NewLine, Network::OneLineThroughTheSquare},
};

// The windows walked: 16:9, 4:3 and the phone's 3:2.
struct WindowSize {
    const char* name;
    int width, height;
};
const WindowSize Windows[] = {{"Wide", 1280, 720}, {"FourByThree", 800, 600}, {"Phone", 480, 320}};

class TutorialExtendOrdersWindowTest : public AppWindowTest,
                                       public ::testing::WithParamInterface<std::tuple<Order, WindowSize>> {
protected:
    void SetUp() override {
        AppWindowOptions options;
        options.width = std::get<1>(GetParam()).width;
        options.height = std::get<1>(GetParam()).height;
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
        bubbles = std::make_unique<BubbleLayoutCheck>(*tips, options.width, options.height);
        afterEachFrame = [this] { bubbles->Look(step); };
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
    std::unique_ptr<BubbleLayoutCheck> bubbles;
    std::string step = "the first line";
};

} // namespace

// The end bar of `line` nearest `target`.
Terminator* NearestBar(Line& line, Vector2 target) {
    Terminator* bar = line.GetTerminator(0);
    Terminator* other = line.GetTerminator(1);
    if (!bar || (other && Vector2::Distance(other->HandleCentre(), target) < Vector2::Distance(bar->HandleCentre(), target))) {
        bar = other;
    }
    return bar;
}

TEST_P(TutorialExtendOrdersWindowTest, TheStepsTakenInThePlayersOrderGoOnWhileTheTipsComeAndGo) {
    const Order& order = std::get<0>(GetParam());
    City& city = game->GetCity();
    ASSERT_TRUE(RunUntil([&] { return city.StationCount() >= 2; }, 10.0f));
    if (!order.firstLineBeforeTheTip) {
        ASSERT_TRUE(RunUntil([&] { return tips->CurrentTouchTip() != nullptr; }, 20.0f));
    }
    ASSERT_TRUE(RunUntil([&] { return order.firstLineBeforeTheTip || tips->CurrentTouchTip() == nullptr; }, 20.0f));
    DragThrough({AtStation(0), AtStation(1)});
    ASSERT_EQ(city.LineCount(), 1);
    ASSERT_TRUE(RunUntil([&] { return city.StationCount() >= 3; }, 120.0f));
    Line& first = *city.GetLine(0);

    step = "over the river";
    if (order.cross != Cross::BeforeTheFinger) {
        ASSERT_TRUE(RunUntil([&] { return tips->CurrentTouchTip() != nullptr; }, 60.0f));
    }
    if (order.cross == Cross::AfterTheFinger) {
        ASSERT_TRUE(RunUntil([&] { return tips->CurrentTouchTip() == nullptr; }, 60.0f));
    }
    const Vector2 square = city.GetStation(2)->Position();
    Terminator* bar = NearestBar(first, square);
    ASSERT_NE(bar, nullptr);
    const Vector2 from = order.way == Way::NewLine ? city.GetStation(1)->Position() : bar->HandleCentre();
    if (order.way == Way::BackAndForth) {
        // Over the river, back to this bank, and over again to the square.
        const Vector2 halfway = (from + square) / 2.0f;
        DragThrough({Window(from), Window(halfway + (square - halfway) * 0.6f), Window(halfway - (square - halfway) * 0.4f),
                     AtStation(2)},
                    6);
    } else {
        DragThrough({Window(from), AtStation(2)}, 6);
    }
    const int linesAfterCrossing = order.way == Way::NewLine ? 2 : 1;
    ASSERT_EQ(city.LineCount(), linesAfterCrossing);
    EXPECT_TRUE(city.GetLine(linesAfterCrossing - 1)->ContainsStation(*city.GetStation(2)));

    // The last two stations, connected while whatever tip comes shows.
    step = "the last two stations";
    ASSERT_TRUE(RunUntil([&] { return city.StationCount() >= 5; }, 120.0f));
    Seconds(1.5f);
    if (order.network == Network::OneLineThroughTheSquare) {
        DragThrough({AtStation(3), AtStation(2), AtStation(4)}, 8);
    } else {
        Line& extended = *city.GetLine(0);
        Terminator* end = NearestBar(extended, city.GetStation(3)->Position());
        ASSERT_NE(end, nullptr);
        DragThrough({Window(end->HandleCentre()), AtStation(3)}, 8);
        DragThrough({AtStation(2), AtStation(4)}, 8);
    }
    for (int i = 0; i < 5; ++i) {
        bool connected = false;
        for (int l = 0; l < city.LineCount(); ++l) {
            connected = connected || city.GetLine(l)->ContainsStation(*city.GetStation(i));
        }
        EXPECT_TRUE(connected) << "station " << i;
    }
    // The tips run out and the game goes on with the network the player drew.
    const int lines = city.LineCount();
    Seconds(10.0f);
    EXPECT_EQ(city.LineCount(), lines);
    EXPECT_FALSE(game->IsOver());
    // Every frame of the walk, the shown bubbles stood inside the window and clear of each other.
    RecordProperty("mostBubblesAtOnce", bubbles->MostShown());
    for (const std::string& finding : bubbles->Findings()) {
        ADD_FAILURE() << finding;
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, TutorialExtendOrdersWindowTest,
                         ::testing::Combine(::testing::ValuesIn(Orders), ::testing::ValuesIn(Windows)),
                         [](const ::testing::TestParamInfo<std::tuple<Order, WindowSize>>& p) {
                             return std::string(std::get<0>(p.param).name) + std::get<1>(p.param).name;
                         });
