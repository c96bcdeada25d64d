// The scene drawn for real: SDL's offscreen driver with an OpenGL ES 3 context (EGL on Mesa's llvmpipe), read back
// and compared with the committed image tests/data/framework_scene.png. QUELMIR_UPDATE_IMAGES=1 writes the image
// anew instead. The frame is also saved as framework_scene_actual.png in the temporary folder for inspection.

#include "ImageCompare.h"
#include "LeakCheckPause.h"
#include "TestSupport.h"
#include "base/Constants.h"
#include "engine/Engine.h"
#include "engine/GlDevice.h"
#include "engine/OffscreenGlContext.h"
#include "engine/PngImage.h"
#include "framework/Corvane.h"
#include "framework/FAtlasManager.h"
#include "framework/FFacetRenderLayer.h"
#include "framework/FGeo.h"
#include "framework/FGeoSprite.h"
#include "framework/FPath.h"
#include "framework/FStage.h"
#include "framework/Scene.h"
#include "framework/TextureFactory.h"

#include <SDL.h>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>


namespace {

constexpr int Width = 256;
constexpr int Height = 128;


// A square of half-size 1 without a fringe.
std::shared_ptr<FGeo> SolidSquare() {
    auto geo = std::make_shared<FGeo>(FFacetType::Triangle, true, AllVertexChannels);
    geo->AddVertex({-1.0f, -1.0f}, false);
    geo->AddVertex({-1.0f, 1.0f}, false);
    geo->AddVertex({1.0f, 1.0f}, false);
    geo->AddVertex({1.0f, -1.0f}, false);
    geo->AddFace(0, 1, 2);
    geo->AddFace(0, 2, 3);
    geo->Build();
    return geo;
}

// A fringed disc of radius 1 at the default circle resolution (not the shape factory's cached one, whose resolution
// depends on whatever screen was configured before).
std::shared_ptr<FGeo> FringedDisc() {
    const int saved = Constants::CIRCLE_RESOLUTION;
    Constants::CIRCLE_RESOLUTION = Constants::DEFAULT_CIRCLE_RESOLUTION;
    FPath path(true);
    path.AddCircle(Vector2::Zero(), 1.0f, 2.0f);
    auto geo = path.Fill(FFillType::TriangleFanMidpoint, std::nullopt, true);
    geo->Build();
    Constants::CIRCLE_RESOLUTION = saved;
    return geo;
}

// A fringed square of half-size 1.
std::shared_ptr<FGeo> FringedSquare() {
    FPath path(true);
    path.AddPoint({-1.0f, -1.0f});
    path.AddPoint({-1.0f, 1.0f});
    path.AddPoint({1.0f, 1.0f});
    path.AddPoint({1.0f, -1.0f});
    auto geo = path.Fill(FFillType::TriangleFanMidpoint, std::nullopt, true);
    geo->Build();
    return geo;
}

} // namespace

TEST(GlScene, DrawsBothStagesInPartitionOrderAsTheExpectedImage) {
    [[maybe_unused]] LeakCheckPause pause;
    OffscreenGlContext gl(Width, Height);
    if (!gl.Ok()) {
        GTEST_SKIP() << "no OpenGL ES 3 context: " << SDL_GetError();
    }
    auto device = std::make_shared<GlDevice>();
    ASSERT_TRUE(device->ShaderCompiled("Corvane/AlphaFringe"));
    ASSERT_TRUE(device->ShaderCompiled("Corvane/Basic"));
    Engine::Get().SetGraphics(device);
    Engine::Get().SetScreen(std::make_shared<NullScreen>(Width, Height));
    PngImage actual;
    {
        Corvane corvane;
        CorvaneParams params(true, true, false, false, true);
        params.AddResolutionLevel(1024.0f, 1.0f, 1.0f, "sd");
        params.AddResolutionLevel(2048.0f, 2.0f, 2.0f, "hd");
        params.backgroundColor = Color::White();
        corvane.Init(params); // 1024 x 512 points on 256 x 128 pixels
        Scene scene;

        // Added to the tree against their draw order: the partitions decide.
        FGeoSprite solid(SolidSquare(), scene.StationPartitionId(), 0);
        solid.SetColor({220, 40, 40, 255});
        solid.SetScale(100.0f);
        FGeoSprite circle(FringedDisc(), scene.GridPartitionId(), 0);
        circle.SetColor({40, 170, 60, 255});
        circle.SetPosition(-150.0f, 0.0f);
        circle.SetScale(150.0f);
        FGeoSprite overlay(FringedSquare(), scene.MenuGeoPartitionId(), 1);
        overlay.SetColor({30, 60, 200, 255});
        overlay.SetAlpha(200);
        overlay.SetPosition(100.0f, 80.0f);
        overlay.SetRotation(30.0f);
        overlay.SetScale(90.0f);
        scene.OverlayStage().AddChild(&overlay);
        scene.CityStage().AddChild(&solid);
        scene.CityStage().AddChild(&circle);

        Engine::Get().Time().BeginFrame(1.0f / 60.0f);
        corvane.Update();
        corvane.LateUpdate();
        device->Render(Width, Height);
        EXPECT_EQ(device->DrawCallCount(), 3);
        actual.width = Width;
        actual.height = Height;
        ASSERT_TRUE(device->ReadPixels(0, 0, Width, Height, actual.rgba));
        // A copy of the screen's centre becomes an atlas of its own.
        ASSERT_TRUE(TextureFactory::Instance().CreateTextureFromScreen("shot", Rect(100, 40, 50, 30), 64, 32));
        FAtlas* shot = FAtlasManager::Instance().FindAtlas("shot");
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->textureWidth(), 64);
        EXPECT_NE(FAtlasManager::Instance().GetElementWithName("shot"), nullptr);
        scene.CityStage().RemoveAllChildren();
        scene.OverlayStage().RemoveAllChildren();
    }
    FQuadRenderLayer::ClearMeshPool();
    FTriangleRenderLayer::ClearMeshPool();
    Engine::Get().SetGraphics(nullptr);
    Engine::Get().SetScreen(std::make_shared<NullScreen>());
    device.reset();

    const auto actualPath = std::filesystem::temp_directory_path() / "framework_scene_actual.png";
    actual.Write(actualPath.string());
    const std::string expectedPath = (TestSourceRoot() / "tests" / "data" / "framework_scene.png").string();
    if (std::getenv("QUELMIR_UPDATE_IMAGES")) {
        ASSERT_TRUE(actual.Write(expectedPath));
        GTEST_SKIP() << "wrote " << expectedPath;
    }
    PngImage expected;
    ASSERT_TRUE(expected.Read(expectedPath)) << expectedPath;
    ASSERT_EQ(expected.width, Width);
    ASSERT_EQ(expected.height, Height);
    // A channel may be off by 12, a few edge pixels by more.
    const int badPixels = CountDifferingPixels(expected, actual, 12);
    EXPECT_LE(badPixels, Width * Height / 200) << "see " << actualPath;

    // Spot checks that say what the image shows (pixels, origin bottom-left; 4 points per pixel).
    auto at = [&](int x, int y) {
        const std::uint8_t* p = &actual.rgba[(static_cast<std::size_t>(y) * Width + x) * 4];
        return Color32(p[0], p[1], p[2], p[3]);
    };
    EXPECT_EQ(at(2, 2), Color32(255, 255, 255, 255)); // the clear
    EXPECT_EQ(at(128, 64).r, 220);                    // the solid square over the circle
    EXPECT_EQ(at(128 - 45, 64).g, 170);               // the circle where the square is not
}
