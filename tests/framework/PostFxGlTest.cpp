// The screen effects drawn for real on an offscreen OpenGL ES 3 context: a striped scene of discs blurred and
// washed out behind a panel, the flash one second into its fade, and the blackout halfway through its fade.
// Each frame is compared with its committed image in tests/data/ (QUELMIR_UPDATE_IMAGES=1 writes them anew) and
// saved in the temporary folder for inspection.

#include "ImageCompare.h"
#include "LeakCheckPause.h"
#include "TestSupport.h"
#include "base/Constants.h"
#include "engine/Engine.h"
#include "engine/GlDevice.h"
#include "engine/OffscreenGlContext.h"
#include "engine/PngImage.h"
#include "engine/TweenManager.h"
#include "framework/Corvane.h"
#include "framework/FFacetRenderLayer.h"
#include "framework/FGeo.h"
#include "framework/FGeoSprite.h"
#include "framework/FPath.h"
#include "framework/FStage.h"
#include "framework/PostFx.h"
#include "framework/Scene.h"

#include <SDL.h>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr int Width = 320;
constexpr int Height = 180;

std::shared_ptr<FGeo> Disc(float radius) {
    FPath path(true);
    path.AddCircle(Vector2::Zero(), radius, 1.0f);
    auto geo = path.Fill(FFillType::TriangleFanMidpoint, std::nullopt, true);
    geo->Build();
    return geo;
}

std::shared_ptr<FGeo> Box(float halfWidth, float halfHeight) {
    FPath path(true);
    path.AddPoints(
        {{-halfWidth, -halfHeight}, {-halfWidth, halfHeight}, {halfWidth, halfHeight}, {halfWidth, -halfHeight}});
    auto geo = path.Fill(FFillType::TriangleFanMidpoint, std::nullopt, true);
    geo->Build();
    return geo;
}

struct Shot {
    const char* name;
    PngImage image;
};

void Compare(Shot& shot) {
    ASSERT_EQ(shot.image.width, Width);
    ASSERT_EQ(shot.image.height, Height);
    EXPECT_MATCHES_STORED_IMAGE(shot.image, shot.name);
}

Color32 At(const PngImage& image, int x, int y) {
    const std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * Width + x) * 4];
    return Color32(p[0], p[1], p[2], 255);
}

} // namespace

TEST(PostFxGl, BlurFlashAndBlackoutAsTheExpectedImages) {
    [[maybe_unused]] LeakCheckPause pause;
    GlobalStateGuard guard;
    OffscreenGlContext gl(Width, Height);
    if (!gl.Ok()) {
        GTEST_SKIP() << "no OpenGL ES 3 context: " << SDL_GetError();
    }
    auto device = std::make_shared<GlDevice>();
    ASSERT_TRUE(device->ShaderCompiled("Blur3"));
    ASSERT_TRUE(device->ShaderCompiled("Levels"));
    ASSERT_TRUE(device->ShaderCompiled("Corvane/BlitCopy"));
    Engine::Get().SetGraphics(device);
    Engine::Get().SetScreen(std::make_shared<NullScreen>(Width, Height));
    const int savedResolution = Constants::CIRCLE_RESOLUTION;
    Constants::CIRCLE_RESOLUTION = Constants::DEFAULT_CIRCLE_RESOLUTION;
    Shot shots[4] = {{"postfx_scene", {}}, {"postfx_blur", {}}, {"postfx_flash", {}}, {"postfx_blackout", {}}};
    {
        Corvane corvane;
        CorvaneParams params(true, true, false, false, true);
        params.AddResolutionLevel(static_cast<float>(Width), 1.0f, 1.0f, "sd");
        params.backgroundColor = Color(0.96f, 0.95f, 0.93f, 1.0f);
        corvane.Init(params); // a point is a pixel
        Scene scene;
        // The city: rows of coloured discs and bars, sharp enough that a blur shows.
        std::vector<std::unique_ptr<FGeoSprite>> city;
        const Color32 colors[4] = {{220, 40, 40, 255}, {40, 150, 220, 255}, {250, 190, 30, 255}, {50, 160, 70, 255}};
        for (int i = 0; i < 16; ++i) {
            auto disc = std::make_unique<FGeoSprite>(Disc(9.0f), scene.StationPartitionId(), 0);
            disc->SetColor(colors[i % 4]);
            disc->SetPosition(-140.0f + 19.0f * static_cast<float>(i), (i % 2) ? 40.0f : -40.0f);
            city.push_back(std::move(disc));
            auto bar = std::make_unique<FGeoSprite>(Box(3.0f, 70.0f), scene.StaticLinePartitionId(), 0);
            bar->SetColor(colors[(i + 1) % 4]);
            bar->SetPosition(-150.0f + 20.0f * static_cast<float>(i), 0.0f);
            bar->SetRotation(static_cast<float>(i) * 11.0f);
            city.push_back(std::move(bar));
        }
        for (auto& node : city) {
            scene.CityStage().AddChild(node.get());
        }
        // A panel over it, on the overlay camera: never blurred.
        FGeoSprite panel(Box(70.0f, 40.0f), scene.MenuGeoPartitionId(), 1);
        panel.SetColor({255, 255, 255, 255});
        scene.OverlayStage().AddChild(&panel);

        PostFx fx(PostFxOptions{});
        fx.HandleResolutionChanged(Width, Height);
        fx.HandleThemeChanged(false, false);
        auto frame = [&](PngImage& image) {
            Engine::Get().Time().BeginFrame(1.0f / 60.0f);
            corvane.Update();
            corvane.LateUpdate();
            device->Render(Width, Height);
            image.width = Width;
            image.height = Height;
            ASSERT_TRUE(device->ReadPixels(0, 0, Width, Height, image.rgba));
        };
        frame(shots[0].image);
        fx.ConfigureBlur(1.0f, PostFx::MaskState::DISABLE, 1.0f, 0.0f, 0.0f);
        frame(shots[1].image);
        fx.ConfigureBlur(0.0f, PostFx::MaskState::DISABLE, 1.0f, 0.0f, 0.0f);
        fx.DoFlash();
        TweenManager::Instance().Update(0.25f);
        TweenManager::Instance().Update(1.0f);
        frame(shots[2].image);
        TweenManager::Instance().Update(1.1f);
        fx.SetBlackout(true);
        fx.FadeOutBlackout(1.0f);
        TweenManager::Instance().Update(0.5f);
        frame(shots[3].image);
        TweenManager::Instance().StopAll();
        scene.CityStage().RemoveAllChildren();
        scene.OverlayStage().RemoveAllChildren();
    }
    Constants::CIRCLE_RESOLUTION = savedResolution;
    FQuadRenderLayer::ClearMeshPool();
    FTriangleRenderLayer::ClearMeshPool();
    Engine::Get().SetGraphics(nullptr);
    Engine::Get().SetScreen(std::make_shared<NullScreen>());
    device.reset();

    for (Shot& shot : shots) {
        Compare(shot);
    }
    // What the pictures show: the panel stays white, the blur softens and washes out the city beside it, the
    // flash brightens and the blackout darkens everything.
    const PngImage& sharp = shots[0].image;
    const PngImage& blurred = shots[1].image;
    EXPECT_EQ(At(blurred, Width / 2, Height / 2), Color32(255, 255, 255, 255));
    int sharpEdges = 0;
    int blurredEdges = 0;
    for (int x = 1; x < Width; ++x) {
        const int y = Height / 2 - 40; // the lower row of discs
        sharpEdges += std::abs(At(sharp, x, y).g - At(sharp, x - 1, y).g) > 40;
        blurredEdges += std::abs(At(blurred, x, y).g - At(blurred, x - 1, y).g) > 40;
    }
    EXPECT_GT(sharpEdges, 10);
    EXPECT_LT(blurredEdges, sharpEdges / 3);
    EXPECT_GE(At(blurred, 10, 20).r, 150); // the day levels lift everything to 0.6 and above
    EXPECT_GT(At(shots[2].image, 10, 20).g, At(sharp, 10, 20).g);
    EXPECT_LT(At(shots[3].image, 10, 20).r, 160);
}
