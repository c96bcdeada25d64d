#pragma once
// What the in-game screens' tests share: a small game on the London theme for the recording-device fixtures and
// the window tests, and a short London game played headless and drawn with a screen over it by the real renderer.

#include "../simulation/HeadlessGameSupport.h"
#include "ImageCompare.h"
#include "content/ThemeDatabase.h"
#include "engine/TweenManager.h"
#include "framework/PostFx.h"
#include "framework/text/FontDatabase.h"
#include "ingame/InGameEffects.h"
#include "play/PlayDrawing.h"
#include "play/ScriptedGame.h"
#include "text/LocaleDatabase.h"
#include "ui/Screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace InGameTest {

// A game on the upgrade test city drawn in the London theme, driven by `hub`; `definition` is made here and must
// outlive the game.
inline std::unique_ptr<Game> MakeGame(std::unique_ptr<CityDefinition>& definition, Randomator& random,
                                      AudioSystem& hub) {
    ThemeDatabase::Instance().Load();
    definition = SimTest::MakeUpgradeCity();
    definition->SetTheme(ThemeDatabase::Instance().Item("tube"));
    return std::make_unique<Game>(GameMode::CLASSIC, nullptr, std::make_unique<City>(*definition, &random, 0, false),
                                  &random, false, hub);
}

// The London game a picture shows: two lines from the first hour, played for `frames` frames (or to its end).
inline constexpr const char* ShortLondonScript =
    R"({"city": "london", "mode": "CLASSIC", "seed": 3, "weeks": 1,
        "lines": [{"hour": 1, "stations": [1, 2]}, {"hour": 1, "stations": [2, 3]}]})";

// Holds a screen for DrawOverLondon: released, then destroyed, when the drawing is done.
inline std::shared_ptr<void> Keep(std::unique_ptr<UI::Screen> screen) {
    return std::shared_ptr<void>(screen.release(), [](void* p) {
        auto* shown = static_cast<UI::Screen*>(p);
        shown->Release();
        delete shown;
    });
}

// Plays `scriptText` headless, then, inside the run, loads the fonts, installs post effects and calls `show` with
// the game (which makes the screen and brings it in); three seconds of tweens later the frame is drawn at
// width x height into `picture`; `check` (if any) looks at the game just before. Skips the test without GL.
inline void DrawOverLondon(int width, int height, const char* scriptText, int frames,
                           const std::function<std::shared_ptr<void>(Game&)>& show, PngImage& picture,
                           const std::function<void(Game&)>& check = {}) {
    ScriptedGame::LoadContent();
    LocaleDatabase::Instance().Load();
    PlayDrawing drawing(width, height);
    if (!drawing.Ok()) {
        GTEST_SKIP() << drawing.Error();
    }
    std::string error;
    std::optional<PlayScript> script = PlayScript::Parse(scriptText, error);
    ASSERT_TRUE(script) << error;
    ScriptedGame player(*script, [](const std::string&) {});
    ASSERT_TRUE(player.Start()) << player.Error();
    for (int frame = 0; (frames < 0 || frame < frames) && player.Frame(); ++frame) {
    }
    ASSERT_FALSE(player.Failed()) << player.Error();
    Game* game = player.GetGame();
    ASSERT_TRUE(game);
    bool drawn = false;
    player.WithinRun([&] {
        FontDatabase fonts;
        fonts.LoadFonts();
        PostFx effects;
        InGameEffects::Install(&effects);
        std::shared_ptr<void> screen = show(*game);
        for (int frame = 0; frame < 180; ++frame) {
            TweenManager::Instance().Update(1.0f / 60.0f);
        }
        if (check) {
            check(*game);
        }
        drawn = drawing.Draw(*game, picture);
        screen.reset();
        TweenManager::Instance().StopAll();
        InGameEffects::Install(nullptr);
    });
    ASSERT_TRUE(drawn);
}

} // namespace InGameTest
