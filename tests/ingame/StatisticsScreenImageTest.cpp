// The statistics screen over a played London game, drawn by the game's renderer on an offscreen OpenGL ES 3 context
// and compared with tests/data/statistics_screen.png (QUELMIR_UPDATE_IMAGES=1 writes it anew; the frame is also
// saved as statistics_screen_actual.png in the temporary folder): the checkboxes and the divider on the left, and
// three graphs of the game's history, the last one shown selected with its dots.

#include "InGameScreenTestSupport.h"
#include "LeakCheckPause.h"
#include "TestSupport.h"
#include "ingame/StatisticsCheckbox.h"
#include "ingame/StatisticsGraph.h"
#include "ingame/StatisticsScreen.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* LondonScript = R"({
  "city": "london",
  "mode": "CLASSIC",
  "seed": 11,
  "weeks": 2,
  "speed": [{"hour": 0, "speed": "double"}],
  "offer": ["Locomotive", "Carriage", "Line", "Interchange", "Crossing"],
  "lines": [
    {"hour": 1, "stations": [1, 2]},
    {"hour": 1, "stations": [2, 3]},
    {"hour": 30, "stations": [1, 3]},
    {"hour": 120, "stations": [4, 1, 5]}
  ]
})";

} // namespace

TEST(StatisticsScreenImage, DrawsTheHistoryOfAPlayedLondonGameAsStored) {
    [[maybe_unused]] LeakCheckPause pause;
    GlobalStateGuard guard;
    StatisticsScreen* statistics = nullptr;
    PngImage picture;
    // A desktop-like 4:3 screen, where the statistics screen is offered; the game played to its end.
    InGameTest::DrawOverLondon(
        1024, 768, LondonScript, -1,
        [&](Game& game) {
            EXPECT_GT(game.Statistics().GetNumDays(), 5);
            auto screen = std::make_unique<StatisticsScreen>(game);
            screen->HandlePause();
            screen->HandleTransitionIn(nullptr);
            screen->SetStatisticVisibility(Statistic::TOTAL_PASSENGERS, true);
            screen->Of(Statistic::TOTAL_PASSENGERS).Checkbox()->SetIsChecked(true);
            screen->SetStatisticVisibility(Statistic::TOTAL_STATIONS, true);
            screen->Of(Statistic::TOTAL_STATIONS).Checkbox()->SetIsChecked(true);
            statistics = screen.get();
            return InGameTest::Keep(std::move(screen));
        },
        picture,
        [&](Game& game) {
            EXPECT_TRUE(statistics->Of(Statistic::TOTAL_STATIONS).IsSelected());
            EXPECT_EQ(statistics->Of(Statistic::TRIPS).Graph()->NumDays(), game.Statistics().GetNumDays());
        });
    if (picture.width > 0) {
        EXPECT_MATCHES_STORED_IMAGE(picture, "statistics_screen");
    }
}
