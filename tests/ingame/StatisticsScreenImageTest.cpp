// The statistics screen over a played London game, drawn by the game's renderer on an offscreen OpenGL ES 3 context
// and compared with tests/data/statistics_screen.png (QUELMIR_UPDATE_IMAGES=1 writes it anew; the frame is also
// saved as statistics_screen_actual.png in the temporary folder): the checkboxes and the divider on the left, and
// three graphs of the game's history, the last one shown selected with its dots.

#include "play/PlayDrawing.h"
#include "play/ScriptedGame.h"

#include "ImageCompare.h"
#include "LeakCheckPause.h"
#include "TestSupport.h"
#include "engine/TweenManager.h"
#include "framework/PostFx.h"
#include "framework/text/FontDatabase.h"
#include "ingame/InGameEffects.h"
#include "ingame/StatisticsCheckbox.h"
#include "ingame/StatisticsGraph.h"
#include "ingame/StatisticsScreen.h"
#include "simulation/Game.h"
#include "text/LocaleDatabase.h"

#include <gtest/gtest.h>

#include <optional>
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
    ScriptedGame::LoadContent();
    LocaleDatabase::Instance().Load();
    constexpr int W = 1024;
    constexpr int H = 768; // a desktop-like 4:3 screen, where the statistics screen is offered
    PlayDrawing drawing(W, H);
    if (!drawing.Ok()) {
        GTEST_SKIP() << drawing.Error();
    }
    std::string error;
    std::optional<PlayScript> script = PlayScript::Parse(LondonScript, error);
    ASSERT_TRUE(script) << error;
    ScriptedGame player(*script, [](const std::string&) {});
    ASSERT_TRUE(player.Start()) << player.Error();
    while (player.Frame()) {
    }
    ASSERT_FALSE(player.Failed()) << player.Error();
    Game* game = player.GetGame();
    ASSERT_TRUE(game);
    ASSERT_GT(game->Statistics().GetNumDays(), 5);

    PngImage picture;
    bool drawn = false;
    player.WithinRun([&] {
        FontDatabase fonts;
        fonts.LoadFonts();
        PostFx effects;
        InGameEffects::Install(&effects);
        StatisticsScreen screen(*game);
        screen.HandlePause();
        screen.HandleTransitionIn(nullptr);
        screen.SetStatisticVisibility(Statistic::TOTAL_PASSENGERS, true);
        screen.Of(Statistic::TOTAL_PASSENGERS).Checkbox()->SetIsChecked(true);
        screen.SetStatisticVisibility(Statistic::TOTAL_STATIONS, true);
        screen.Of(Statistic::TOTAL_STATIONS).Checkbox()->SetIsChecked(true);
        for (int frame = 0; frame < 180; ++frame) {
            TweenManager::Instance().Update(1.0f / 60.0f);
        }
        EXPECT_TRUE(screen.Of(Statistic::TOTAL_STATIONS).IsSelected());
        EXPECT_EQ(screen.Of(Statistic::TRIPS).Graph()->NumDays(), game->Statistics().GetNumDays());
        drawn = drawing.Draw(*game, picture);
        screen.Release();
        TweenManager::Instance().StopAll();
        InGameEffects::Install(nullptr);
    });
    ASSERT_TRUE(drawn);
    EXPECT_MATCHES_STORED_IMAGE(picture, "statistics_screen");
}
