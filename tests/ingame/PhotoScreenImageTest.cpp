// The photo screen over a London game, drawn by the game's renderer on an offscreen OpenGL ES 3 context and
// compared with tests/data/photo_screen.png (QUELMIR_UPDATE_IMAGES=1 writes it anew; the frame is also saved as
// photo_screen_actual.png in the temporary folder): the city sharp, the back arrow and the share button in the
// corners.

#include "play/PlayDrawing.h"
#include "play/ScriptedGame.h"

#include "ImageCompare.h"
#include "LeakCheckPause.h"
#include "TestSupport.h"
#include "cityview/AppServices.h"
#include "engine/TweenManager.h"
#include "framework/PostFx.h"
#include "framework/text/FontDatabase.h"
#include "ingame/InGameEffects.h"
#include "ingame/PhotoScreen.h"
#include "simulation/Game.h"
#include "text/LocaleDatabase.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// The application's aspect as the picture's: 16:9, the layout's 768 points high drawn on 576 pixels.
class PictureApp : public IAppServices {
public:
    float AspectRatio() const override { return 16.0f / 9.0f; }
    float AspectScale() const override { return 0.75f; }
    void StartMenu(Game*) override {}
};

} // namespace

TEST(PhotoScreenImage, ShowsTheCitySharpWithTheShareButtonAsStored) {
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
    Game* game = player.GetGame();
    ASSERT_TRUE(game);

    PictureApp app;
    AppServices::Install(&app);
    PngImage picture;
    bool drawn = false;
    player.WithinRun([&] {
        FontDatabase fonts;
        fonts.LoadFonts();
        PostFx effects;
        InGameEffects::Install(&effects);
        PhotoScreen screen(*game);
        screen.HandlePause();
        screen.HandleTransitionIn(nullptr);
        for (int frame = 0; frame < 180; ++frame) {
            TweenManager::Instance().Update(1.0f / 60.0f);
        }
        drawn = drawing.Draw(*game, picture);
        screen.Release();
        TweenManager::Instance().StopAll();
        InGameEffects::Install(nullptr);
    });
    AppServices::Uninstall(&app);
    ASSERT_TRUE(drawn);
    EXPECT_MATCHES_STORED_IMAGE(picture, "photo_screen");
}
