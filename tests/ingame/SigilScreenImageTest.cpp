// The sigil screen over a London game, drawn by the game's renderer on an offscreen OpenGL ES 3 context and
// compared with tests/data/sigil_screen.png (QUELMIR_UPDATE_IMAGES=1 writes it anew; the frame is also saved as
// sigil_screen_actual.png in the temporary folder): the emblem in the middle over the city, the continue button
// in the bottom right corner.

#include "play/PlayDrawing.h"
#include "play/ScriptedGame.h"

#include "ImageCompare.h"
#include "LeakCheckPause.h"
#include "TestSupport.h"
#include "engine/TweenManager.h"
#include "framework/PostFx.h"
#include "framework/text/FontDatabase.h"
#include "ingame/InGameEffects.h"
#include "ingame/SigilEmblem.h"
#include "ingame/SigilScreen.h"
#include "simulation/Game.h"
#include "text/LocaleDatabase.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

TEST(SigilScreenImage, ShowsTheEmblemOverTheCityAsStored) {
    [[maybe_unused]] LeakCheckPause pause;
    GlobalStateGuard guard;
    ScriptedGame::LoadContent();
    LocaleDatabase::Instance().Load();
    constexpr int W = 1024;
    constexpr int H = 576;
    PlayDrawing drawing(W, H);
    if (!drawing.Ok()) {
        GTEST_SKIP() << drawing.Error();
    }
    std::string error;
    std::optional<PlayScript> script = PlayScript::Parse(
        R"({"city": "london", "mode": "CLASSIC", "seed": 3, "weeks": 1,
            "lines": [{"hour": 1, "stations": [1, 2]}, {"hour": 1, "stations": [2, 3]}]})",
        error);
    ASSERT_TRUE(script) << error;
    ScriptedGame player(*script, [](const std::string&) {});
    ASSERT_TRUE(player.Start()) << player.Error();
    for (int frame = 0; frame < 600 && player.Frame(); ++frame) {
    }
    ASSERT_FALSE(player.Failed()) << player.Error();
    Game* game = player.GetGame();
    ASSERT_TRUE(game);

    PngImage picture;
    bool drawn = false;
    player.WithinRun([&] {
        FontDatabase fonts;
        fonts.LoadFonts();
        PostFx effects;
        InGameEffects::Install(&effects);
        SigilScreen screen(*game);
        screen.HandleTransitionIn(nullptr);
        EXPECT_TRUE(game->IsPaused());
        EXPECT_TRUE(game->IsLocked());
        for (int frame = 0; frame < 120; ++frame) {
            TweenManager::Instance().Update(1.0f / 60.0f);
        }
        ASSERT_TRUE(screen.Viewer());
        EXPECT_EQ(screen.Viewer()->alpha(), 255);
        drawn = drawing.Draw(*game, picture);
        screen.HandleTransitionOut(nullptr);
        screen.Release();
        TweenManager::Instance().StopAll();
        InGameEffects::Install(nullptr);
    });
    ASSERT_TRUE(drawn);
    EXPECT_MATCHES_STORED_IMAGE(picture, "sigil_screen");
}
