// The upgrade toolbar drawn for real on an offscreen OpenGL ES 3 context over a london game: the desktop's bottom
// toolbar (counts beside the discs, two lines lit, the handle's bar) and a touch device's two wings (stacked
// discs, line buttons down the east side), compared with tests/data/asset_toolbar_<layout>.png
// (QUELMIR_UPDATE_IMAGES=1 writes them anew).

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
#include "ingame/AssetPanel.h"
#include "music/AudioSystem.h"
#include "simulation/AssetDatabase.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/Randomator.h"
#include "simulation/TimeInterval.h"
#include "text/LocaleDatabase.h"
#include "ui/Frame.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

constexpr int Width = 1280;
constexpr int Height = 720;

PngImage Draw(bool touchLayout, std::string& error) {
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
            std::unique_ptr<CityDefinition> london = CityDefinition::Load("london", false);
            if (!london) {
                error = "london did not load";
                return picture;
            }
            AudioSystem hub;
            Randomator random(7);
            Game game(GameMode::CLASSIC, std::make_unique<City>(*london, &random, 0, false), &random, false, hub);
            UI::Frame frame;
            scene.OverlayStage().AddChild(&frame);
            {
                AssetPanel panel(frame, game, touchLayout);
                Veldra::AssetDatabase& stock = game.Assets();
                stock.Reset();
                for (int i = 0; i < 3; ++i) {
                    stock.AddAsset(AssetType::Line, false);
                }
                stock.AddAsset(AssetType::Locomotive, 6);
                stock.AddAsset(AssetType::Carriage, 2);
                stock.AddAsset(AssetType::Interchange, 1);
                stock.AddAsset(AssetType::Crossing, 2);
                panel.Restart();
                panel.Show(true);
                panel.SnapUp();
                panel.SetLineOpen(0, true);
                panel.SetLineOpen(1, true);
                // Let everything settle: the queue, the raises and the buttons growing in.
                for (int frameIndex = 0; frameIndex < 240; ++frameIndex) {
                    engine.Time().BeginFrame(1.0f / 60.0f);
                    corvane.Update();
                    panel.Update(TimeInterval(1.0f / 60.0f, TimeScale::Single));
                    TweenManager::Instance().Update(1.0f / 60.0f);
                    panel.LateUpdate();
                    corvane.LateUpdate();
                }
                if (!CaptureFrame(corvane, *device, Width, Height, picture, error)) {
                    picture = PngImage();
                }
                TweenManager::Instance().StopAll();
            }
            frame.RemoveFromContainer();
        }
        scene.OverlayStage().RemoveAllChildren();
    }
    FQuadRenderLayer::ClearMeshPool();
    FTriangleRenderLayer::ClearMeshPool();
    engine.SetGraphics(nullptr);
    engine.SetScreen(std::make_shared<NullScreen>());
    return picture;
}

class AssetToolbarImage : public ::testing::TestWithParam<bool> {
protected:
    GlobalStateGuard guard;
};

TEST_P(AssetToolbarImage, DrawsTheButtonsTheirCountsAndTheLitLinesAsStored) {
    [[maybe_unused]] LeakCheckPause pause;
    LocaleDatabase::Instance().Load();
    ThemeDatabase::Instance().Load();
    std::string error;
    const PngImage picture = Draw(GetParam(), error);
    if (picture.width == 0) {
        if (error.rfind("no OpenGL", 0) == 0) {
            GTEST_SKIP() << error;
        }
        FAIL() << error;
    }
    EXPECT_MATCHES_STORED_IMAGE(picture, std::string("asset_toolbar_") + (GetParam() ? "wings" : "bottom"));
}

INSTANTIATE_TEST_SUITE_P(Layouts, AssetToolbarImage, ::testing::Bool(),
                         [](const auto& param) { return std::string(param.param ? "Wings" : "Bottom"); });

} // namespace
