// The stencil masks drawn for real (SDL's offscreen driver, OpenGL ES 3): one mask square on sprite layer 1, a
// partition of that layer kept inside it, another cut away by it, and a partition of layer 5 (drawn by the same
// camera) that the layer-1 mask leaves alone. Compared with tests/data/framework_stencil_masks.png.

#include "ImageCompare.h"
#include "LeakCheckPause.h"
#include "TestSupport.h"
#include "engine/Engine.h"
#include "engine/GlDevice.h"
#include "engine/OffscreenGlContext.h"
#include "engine/PngImage.h"
#include "framework/Corvane.h"
#include "framework/FFacetRenderLayer.h"
#include "framework/FGeo.h"
#include "framework/FGeoSprite.h"
#include "framework/FRenderer.h"
#include "framework/FShader.h"
#include "framework/FStage.h"
#include "framework/Scene.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

constexpr int Width = 256;
constexpr int Height = 128;

// A rectangle of half-sizes 1 without a fringe (scaled per axis by its sprite).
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

struct Bar {
    int partition;
    int layer;
    Color32 color;
    Vector2 at;
    Vector2 half;
};

} // namespace

TEST(StencilMaskGl, KeepsOneLayersPartitionInsideItsMaskAndCutsAnotherAwayLeavingOtherLayersAlone) {
    [[maybe_unused]] LeakCheckPause pause;
    OffscreenGlContext gl(Width, Height);
    if (!gl.Ok()) {
        GTEST_SKIP() << "no OpenGL ES 3 context: " << SDL_GetError();
    }
    auto device = std::make_shared<GlDevice>();
    ASSERT_TRUE(device->ShaderCompiled("Corvane/Mask"));
    Engine::Get().SetGraphics(device);
    Engine::Get().SetScreen(std::make_shared<NullScreen>(Width, Height));
    PngImage actual;
    {
        Corvane corvane;
        CorvaneParams params(true, true, false, false, true);
        params.AddResolutionLevel(1024.0f, 1.0f, 1.0f, "sd");
        params.backgroundColor = Color::White();
        corvane.Init(params); // 1024 x 512 points on 256 x 128 pixels
        Scene scene;
        FRenderer& renderer = scene.CityStage().renderer();

        // The mask: the middle third of the picture's width, full height less a margin, on layer 1.
        FGeoSprite mask(SolidSquare(), scene.MaskPartitionId(), 1, FShader::Mask);
        mask.SetScaleX(170.0f);
        mask.SetScaleY(200.0f);
        const Bar bars[] = {
            // Kept inside: a wide red band, visible only within the mask.
            {scene.StationPartitionId(), 1, {220, 40, 40, 255}, {0.0f, 120.0f}, {500.0f, 60.0f}},
            // Cut away: a wide blue band, visible only outside the mask.
            {scene.GridPartitionId(), 1, {40, 60, 200, 255}, {0.0f, 0.0f}, {500.0f, 50.0f}},
            // Another layer in the same camera, also set to be cut away: the layer-1 mask does not touch it.
            {scene.PeepPartitionId(), 5, {40, 170, 60, 255}, {0.0f, -130.0f}, {500.0f, 50.0f}},
        };
        renderer.Partition(scene.StationPartitionId())->SetMaskUse(1, MaskUse::Inside);
        renderer.Partition(scene.GridPartitionId())->SetMaskUse(1, MaskUse::Masked);
        renderer.Partition(scene.PeepPartitionId())->SetMaskUse(5, MaskUse::Masked);
        std::vector<std::unique_ptr<FGeoSprite>> sprites;
        for (const Bar& bar : bars) {
            auto sprite = std::make_unique<FGeoSprite>(SolidSquare(), bar.partition, bar.layer);
            sprite->SetColor(bar.color);
            sprite->SetPosition(bar.at);
            sprite->SetScaleX(bar.half.x);
            sprite->SetScaleY(bar.half.y);
            scene.CityStage().AddChild(sprite.get());
            sprites.push_back(std::move(sprite));
        }
        scene.CityStage().AddChild(&mask);

        Engine::Get().Time().BeginFrame(1.0f / 60.0f);
        corvane.Update();
        corvane.LateUpdate();
        device->Render(Width, Height);
        actual.width = Width;
        actual.height = Height;
        ASSERT_TRUE(device->ReadPixels(0, 0, Width, Height, actual.rgba));
        scene.CityStage().RemoveAllChildren();
    }
    FQuadRenderLayer::ClearMeshPool();
    FTriangleRenderLayer::ClearMeshPool();
    Engine::Get().SetGraphics(nullptr);
    Engine::Get().SetScreen(std::make_shared<NullScreen>());
    device.reset();

    // Pixels (origin bottom-left, 4 points a pixel): the mask spans x 85 .. 170 of 256.
    auto at = [&](int x, int y) {
        const std::uint8_t* p = &actual.rgba[(static_cast<std::size_t>(y) * Width + x) * 4];
        return Color32(p[0], p[1], p[2], 255);
    };
    const Color32 white(255, 255, 255, 255);
    EXPECT_EQ(at(128, 94), Color32(220, 40, 40, 255)); // red inside the mask
    EXPECT_EQ(at(30, 94), white);                      // and nowhere outside it
    EXPECT_EQ(at(30, 64), Color32(40, 60, 200, 255));  // blue outside the mask
    EXPECT_EQ(at(128, 64), white);                     // cut away inside it
    EXPECT_EQ(at(30, 31), Color32(40, 170, 60, 255));  // layer 5: whole
    EXPECT_EQ(at(128, 31), Color32(40, 170, 60, 255));
    EXPECT_MATCHES_STORED_IMAGE(actual, "framework_stencil_masks");
}
