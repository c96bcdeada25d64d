// The statistics screen over a game: which statistics it shows in which colours as checkboxes are ticked, what it
// shows when it opens again, and graphs made anew for a longer history. The checkboxes are clicked with the mouse
// through the engine's input.

#include "ingame/StatisticsScreen.h"

#include "../ui/ScreenTestSupport.h"
#include "InGameScreenTestSupport.h"
#include "content/CityDefinition.h"
#include "content/Theme.h"
#include "framework/FGeoSprite.h"
#include "ingame/StatisticsCheckbox.h"
#include "ingame/StatisticsGraph.h"
#include "simulation/Clock.h"
#include "ui/Panel.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

class StatisticsScreenTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        game = InGameTest::MakeGame(definition, random, *hub);
        PlayDays(8);
        screen = std::make_unique<StatisticsScreen>(*game);
        // On the overlay, one stage point a mouse point; in the game it stands over the city at the same spot.
        screen->AddToUI();
    }
    void TearDown() override {
        if (screen) {
            screen->Release();
        }
        screen.reset();
        game.reset();
        ScreenTest::TearDown();
    }
    // The clock moved on by `days` whole days; the game records each of them.
    void PlayDays(int days) {
        Clock& clock = game->GetCity().Clock();
        clock.SetTime(clock.Time() + static_cast<float>(days) * Clock::DAY_LENGTH);
        game->Update(0.0f);
    }
    // The screen fades in after a second and takes touches once it has.
    void Open() {
        screen->HandleTransitionIn(nullptr);
        Run(2.2f);
    }
    // Clicks the checkbox of `statistic` where it shows on the screen.
    void ClickCheckbox(Statistic statistic) {
        StatisticsCheckbox* box = screen->Of(statistic).Checkbox();
        ASSERT_TRUE(box);
        const Vector2 at = box->LocalToStage({0.0f, 0.0f});
        // The stage's points are the mouse's interface points here.
        Tap(at.x, at.y);
        Run(0.3f);
    }
    Color32 LineColor(int index) const { return game->GetCity().Definition().GetTheme()->GetLineColor(index, false); }
    std::array<int, 3> Shown() const { return screen->VisibleStatistics(); }

    std::unique_ptr<CityDefinition> definition;
    Randomator random{1u};
    std::unique_ptr<Game> game;
    std::unique_ptr<StatisticsScreen> screen;
};

constexpr int Index(Statistic s) {
    return static_cast<int>(s);
}

} // namespace

TEST_F(StatisticsScreenTest, OpeningShowsDailyTripsInTheFirstLineColourSelectedAndChecked) {
    Open();
    EXPECT_TRUE(screen->AreGraphsBuilt());
    EXPECT_EQ(Shown(), (std::array<int, 3>{Index(Statistic::TRIPS), -1, -1}));
    ViewableStatistic& trips = screen->Of(Statistic::TRIPS);
    EXPECT_TRUE(trips.IsVisible());
    EXPECT_TRUE(trips.IsSelected());
    EXPECT_TRUE(trips.Checkbox()->IsChecked());
    EXPECT_EQ(trips.Graph()->GetColor(), LineColor(0));
    EXPECT_EQ(trips.Checkbox()->SelectedColor(), LineColor(0));
    EXPECT_EQ(screen->SelectedStatistic(), &trips);
    // Every other statistic has a hidden graph and an unchecked box.
    for (const auto& v : screen->Statistics()) {
        if (v.get() != &trips) {
            EXPECT_FALSE(v->IsVisible());
            EXPECT_FALSE(v->Checkbox()->IsChecked());
        }
    }
}

TEST_F(StatisticsScreenTest, TheLayoutPutsTheCheckboxesLeftOfTheDividerAndTheGraphsRightOfIt) {
    Open();
    const float halfWidth = Corvane::screen->width * 0.5f;
    const float w = screen->CheckboxPanel().Width();
    const float e = 0.25f * w;
    EXPECT_FLOAT_EQ(screen->CheckboxPanel().x(), w + e - halfWidth);
    EXPECT_FLOAT_EQ(screen->Divider().x(), w + 2.0f * e - halfWidth);
    EXPECT_FLOAT_EQ(screen->GraphXMin(), screen->Divider().x() + 2.0f + 2.0f * e);
    EXPECT_FLOAT_EQ(screen->GraphXMax(), halfWidth - 2.0f * e);
    EXPECT_FLOAT_EQ(screen->GraphYMax(), 0.275f * Corvane::screen->height);
    const StatisticsGraph& graph = *screen->Of(Statistic::TRIPS).Graph();
    EXPECT_FLOAT_EQ(graph.x(), screen->GraphXMin());
    EXPECT_FLOAT_EQ(graph.y(), screen->GraphYMin());
    EXPECT_FLOAT_EQ(graph.Dimensions().width, screen->GraphXMax() - screen->GraphXMin());
    // The checkboxes end where the panel ends, one below the other.
    float previousY = 1e9f;
    for (const auto& v : screen->Statistics()) {
        StatisticsCheckbox& box = *v->Checkbox();
        EXPECT_FLOAT_EQ(box.x() + box.Dimensions().xMax(), w);
        EXPECT_LT(box.y(), previousY);
        previousY = box.y();
        EXPECT_LT(box.LocalToStage({box.Dimensions().xMax(), 0.0f}).x,
                  const_cast<FGeoSprite&>(screen->Divider()).LocalToStage({0, 0}).x);
    }
}

TEST_F(StatisticsScreenTest, AFourthStatisticTakesThePlaceAndColourOfTheOneShownLongest) {
    Open();
    ClickCheckbox(Statistic::TOTAL_STATIONS);
    ClickCheckbox(Statistic::TRACK_LENGTH);
    EXPECT_EQ(Shown(), (std::array<int, 3>{0, Index(Statistic::TOTAL_STATIONS), Index(Statistic::TRACK_LENGTH)}));
    EXPECT_EQ(screen->Of(Statistic::TOTAL_STATIONS).Graph()->GetColor(), LineColor(1));
    EXPECT_EQ(screen->Of(Statistic::TRACK_LENGTH).Graph()->GetColor(), LineColor(2));
    EXPECT_EQ(screen->SelectedStatistic(), &screen->Of(Statistic::TRACK_LENGTH));

    ClickCheckbox(Statistic::TOTAL_CAPACITY);
    EXPECT_EQ(Shown(), (std::array<int, 3>{Index(Statistic::TOTAL_STATIONS), Index(Statistic::TRACK_LENGTH),
                                           Index(Statistic::TOTAL_CAPACITY)}));
    ViewableStatistic& trips = screen->Of(Statistic::TRIPS);
    EXPECT_FALSE(trips.IsVisible());
    EXPECT_FALSE(trips.Checkbox()->IsChecked());
    ViewableStatistic& capacity = screen->Of(Statistic::TOTAL_CAPACITY);
    EXPECT_EQ(capacity.Graph()->GetColor(), LineColor(0));
    EXPECT_EQ(capacity.Checkbox()->SelectedColor(), LineColor(0));
    EXPECT_TRUE(capacity.IsSelected());
    EXPECT_FALSE(screen->Of(Statistic::TRACK_LENGTH).IsSelected());
}

TEST_F(StatisticsScreenTest, UncheckingTheMiddleStatisticFreesItsColourForTheNextOne) {
    Open();
    ClickCheckbox(Statistic::TOTAL_STATIONS);
    ClickCheckbox(Statistic::TRACK_LENGTH);
    ClickCheckbox(Statistic::TOTAL_STATIONS);
    EXPECT_EQ(Shown(), (std::array<int, 3>{0, -1, Index(Statistic::TRACK_LENGTH)}));
    EXPECT_FALSE(screen->Of(Statistic::TOTAL_STATIONS).IsVisible());
    EXPECT_FALSE(screen->Of(Statistic::TOTAL_STATIONS).Checkbox()->IsChecked());

    ClickCheckbox(Statistic::USED_CAPACITY);
    EXPECT_EQ(Shown(), (std::array<int, 3>{0, Index(Statistic::USED_CAPACITY), Index(Statistic::TRACK_LENGTH)}));
    EXPECT_EQ(screen->Of(Statistic::USED_CAPACITY).Graph()->GetColor(), LineColor(1));
    EXPECT_TRUE(screen->Of(Statistic::USED_CAPACITY).Checkbox()->IsChecked());
}

TEST_F(StatisticsScreenTest, ReopeningShowsDailyTripsAloneAndALongerHistoryGetsNewGraphs) {
    Open();
    ClickCheckbox(Statistic::TOTAL_STATIONS);
    const StatisticsGraph* before = screen->Of(Statistic::TRIPS).Graph();
    ASSERT_EQ(before->NumDays(), 8);
    screen->HandleTransitionOut(nullptr);
    Open();
    EXPECT_EQ(Shown(), (std::array<int, 3>{0, -1, -1}));
    EXPECT_FALSE(screen->Of(Statistic::TOTAL_STATIONS).Checkbox()->IsChecked());
    EXPECT_FALSE(screen->Of(Statistic::TOTAL_STATIONS).IsVisible());
    EXPECT_EQ(screen->Of(Statistic::TRIPS).Graph()->Points().size(), 8u);

    screen->HandleTransitionOut(nullptr);
    PlayDays(3);
    Open();
    EXPECT_EQ(screen->Of(Statistic::TRIPS).Graph()->NumDays(), 11);
    EXPECT_EQ(screen->Of(Statistic::TRIPS).Graph()->Points().size(), 11u);
    EXPECT_TRUE(screen->Of(Statistic::TRIPS).IsSelected());

    // A restart forgets the graphs at once.
    screen->HandleGameRestarted();
    EXPECT_FALSE(screen->AreGraphsBuilt());
    EXPECT_EQ(screen->Of(Statistic::TRIPS).Graph(), nullptr);
}

TEST_F(StatisticsScreenTest, ClickingAnotherGraphsLineSelectsIt) {
    Open();
    ClickCheckbox(Statistic::TOTAL_STATIONS);
    ASSERT_TRUE(screen->Of(Statistic::TOTAL_STATIONS).IsSelected());
    // Daily trips stand at 0 every day: its line runs along the bottom of the graph area.
    StatisticsGraph& trips = *screen->Of(Statistic::TRIPS).Graph();
    const Vector2 onLine = trips.LocalToStage(trips.Points()[3]);
    Tap(onLine.x, onLine.y);
    Run(0.3f);
    EXPECT_TRUE(screen->Of(Statistic::TRIPS).IsSelected());
    EXPECT_FALSE(screen->Of(Statistic::TOTAL_STATIONS).IsSelected());
    EXPECT_EQ(screen->SelectedStatistic(), &screen->Of(Statistic::TRIPS));
}

TEST_F(StatisticsScreenTest, LineButtonsSelectAndHideTheStatisticOfTheirColour) {
    Open();
    ClickCheckbox(Statistic::TOTAL_STATIONS);
    screen->LineButtonSelected(0, true);
    EXPECT_EQ(screen->SelectedStatistic(), &screen->Of(Statistic::TRIPS));
    screen->LineButtonDelete(1);
    EXPECT_EQ(Shown(), (std::array<int, 3>{0, -1, -1}));
    EXPECT_FALSE(screen->Of(Statistic::TOTAL_STATIONS).Checkbox()->IsChecked());
    // No statistic in line colour 2: the first one goes.
    screen->LineButtonDelete(2);
    EXPECT_EQ(Shown(), (std::array<int, 3>{-1, -1, -1}));
    EXPECT_FALSE(screen->Of(Statistic::TRIPS).Checkbox()->IsChecked());
}
