// The heads-up display over a london game drawn for real on an offscreen OpenGL ES 3 context: by day (noon, the
// day colours) and by night (10 pm, the night mode on), in the condensed phone layout and the desktop layout, with
// the speed buttons folded out and a score of 1234. Compared with tests/data/hud_<layout>_<time>.png
// (QUELMIR_UPDATE_IMAGES=1 writes them anew; each frame is also saved as ..._actual.png in the temporary folder).

#include "ImageCompare.h"
#include "LeakCheckPause.h"
#include "TestSupport.h"
#include "content/CityDefinition.h"
#include "content/ThemeDatabase.h"
#include "content/UIConstants.h"
#include "engine/Engine.h"
#include "engine/GlDevice.h"
#include "engine/OffscreenGlContext.h"
#include "engine/PngImage.h"
#include "engine/TweenManager.h"
#include "framework/Corvane.h"
#include "framework/FFacetRenderLayer.h"
#include "framework/FStage.h"
#include "framework/FrameCapture.h"
#include "framework/Scene.h"
#include "framework/text/FontDatabase.h"
#include "ingame/ClockWidget.h"
#include "ingame/HudScreen.h"
#include "music/AudioSystem.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/DeviceClass.h"
#include "simulation/Game.h"
#include "simulation/GameController.h"
#include "simulation/Randomator.h"
#include "text/LocaleDatabase.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

struct Shot {
    const char* name;
    bool condensed;
    bool night;
};

constexpr int Width = 1280;
constexpr int Height = 720;

PngImage Draw(const Shot& shot, std::string& error) {
    PngImage picture;
    OffscreenGlContext gl(Width, Height);
    if (!gl.Ok()) {
        error = std::string("no OpenGL ES 3 context: ") + SDL_GetError();
        return picture;
    }
    Engine& engine = Engine::Get();
    auto device = std::make_shared<GlDevice>();
    engine.SetGraphics(device);
    engine.SetScreen(std::make_shared<NullScreen>(Width, Height));
    Profile::Instance().SetIsNightModeOn(shot.night);
    {
        Corvane corvane;
        CorvaneParams params(true, true, false, false, true);
        params.AddResolutionLevel(1024.0f, 1.0f, 1.0f, "sd");
        params.AddResolutionLevel(2048.0f, 2.0f, 2.0f, "hd");
        params.backgroundColor = UI::Constants::CITY_BACKGROUND.DayColor().ToColor();
        corvane.Init(params);
        Scene scene;
        {
            FontDatabase fonts;
            fonts.LoadFonts();
            AudioSystem hub;
            hub.Start(false);
            HudScreenFactory factory(shot.condensed);
            GameHud::InstallFactory(&factory);
            std::unique_ptr<CityDefinition> london = CityDefinition::Load("london", false);
            Randomator random(3);
            auto game = std::make_unique<Game>(GameMode::CLASSIC, std::make_unique<City>(*london, &random, 0, false),
                                               &random, false, hub);
            GameController::ShowCity(*game, scene);
            const Theme* theme = game->GetCity().Definition().GetTheme();
            if (theme) {
                corvane.SetBackgroundColor(theme->BackgroundColor().Resolve().ToColor());
            }
            auto& hud = static_cast<HudScreen&>(*game->Hud());
            hud.SetIsAttachedToGame(false);
            game->GetCity().Clock().SetTime(shot.night ? 20.0f * 22.0f / 24.0f : 10.0f);
            hud.ShowClock(true);
            hud.SetScore(1234);
            hud.Clock().SetAreVCRControlsVisible(true);
            for (int frame = 0; frame < 150; ++frame) {
                engine.Time().BeginFrame(1.0f / 60.0f);
                corvane.Update();
                hud.Update(game->Time());
                TweenManager::Instance().Update(1.0f / 60.0f);
                corvane.LateUpdate();
            }
            if (!CaptureFrame(corvane, *device, Width, Height, picture, error)) {
                picture = PngImage();
            }
            game->Release();
            game.reset();
            TweenManager::Instance().StopAll();
        }
        scene.OverlayStage().RemoveAllChildren();
    }
    FQuadRenderLayer::ClearMeshPool();
    FTriangleRenderLayer::ClearMeshPool();
    engine.SetGraphics(nullptr);
    engine.SetScreen(std::make_shared<NullScreen>());
    return picture;
}

class HudImage : public ::testing::TestWithParam<Shot> {
protected:
    GlobalStateGuard guard;
};

TEST_P(HudImage, DrawsTheClockSpeedButtonsScoreAndBackButtonAsStored) {
    [[maybe_unused]] LeakCheckPause pause;
    LocaleDatabase::Instance().Load();
    ThemeDatabase::Instance().Load();
    const bool wasPhone = SimulationDevice::IsPhone();
    SimulationDevice::SetIsPhone(true);
    std::string error;
    const PngImage picture = Draw(GetParam(), error);
    SimulationDevice::SetIsPhone(wasPhone);
    if (picture.width == 0) {
        if (error.rfind("no OpenGL", 0) == 0) {
            GTEST_SKIP() << error;
        }
        FAIL() << error;
    }
    EXPECT_MATCHES_STORED_IMAGE(picture, std::string("hud_") + GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Layouts, HudImage,
                         ::testing::Values(Shot{"condensed_day", true, false}, Shot{"condensed_night", true, true},
                                           Shot{"desktop_day", false, false}, Shot{"desktop_night", false, true}),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
