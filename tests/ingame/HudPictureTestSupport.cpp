/*
 * Renders a settled frame of the display into an image. The factory is installed before the game
 * is constructed, because the game makes its display at that moment. Time, score and buttons are
 * then set directly, and a fixed run of frames lets the animations finish before the capture. The
 * game is released last, while the stage, audio and generator it uses still exist.
 */
#include "ingame/HudPictureTestSupport.h"

#include "OffscreenStage.h"
#include "content/CityDefinition.h"
#include "content/Theme.h"
#include "engine/Engine.h"
#include "engine/TweenManager.h"
#include "framework/Corvane.h"
#include "ingame/ClockWidget.h"
#include "ingame/HudScreen.h"
#include "music/AudioSystem.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/GameController.h"
#include "simulation/Randomator.h"

#include <memory>

PngImage DrawLondonHud(bool condensed, bool night, std::string& error) {
    constexpr int Width = 1280;
    constexpr int Height = 720;
    PngImage picture;
    // Stays set after the return, so callers have to restore the profile themselves.
    Profile::Instance().SetIsNightModeOn(night);
    OffscreenStage stage(Width, Height);
    if (!stage.Ok()) {
        error = stage.Error();
        return picture;
    }
    Engine& engine = Engine::Get();
    Corvane& corvane = stage.GetCorvane();
    AudioSystem hub;
    hub.Start(false);
    HudScreenFactory factory(condensed);
    GameHud::InstallFactory(&factory);
    std::unique_ptr<CityDefinition> london = CityDefinition::Load("london", false);
    Randomator random(3);
    auto game = std::make_unique<Game>(GameMode::CLASSIC, std::make_unique<City>(*london, &random, 0, false),
                                       &random, false, hub);
    GameController::ShowCity(*game, stage.GetScene());
    const Theme* theme = game->GetCity().Definition().GetTheme();
    if (theme) {
        corvane.SetBackgroundColor(theme->BackgroundColor().Resolve().ToColor());
    }
    auto& hud = static_cast<HudScreen&>(*game->Hud());
    hud.SetIsAttachedToGame(false);
    // A day is 20 clock units: 10 is noon, and 20 * 22 / 24 = 18.33 is 22:00.
    game->GetCity().Clock().SetTime(night ? 20.0f * 22.0f / 24.0f : 10.0f);
    hud.ShowClock(true);
    hud.SetScore(1234);
    hud.Clock().SetAreVCRControlsVisible(true);
    // 150 steps of 1/60 make 2.5 seconds. The game itself is not updated, only its display.
    for (int frame = 0; frame < 150; ++frame) {
        engine.Time().BeginFrame(1.0f / 60.0f);
        corvane.Update();
        hud.Update(game->Time());
        TweenManager::Instance().Update(1.0f / 60.0f);
        corvane.LateUpdate();
    }
    stage.Capture(picture, error);
    game->Release();
    game.reset();
    TweenManager::Instance().StopAll();
    return picture;
}
