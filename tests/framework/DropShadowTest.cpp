// The soft shadow under round buttons: its placement and colour on the recording device, and its picture drawn
// for real on an offscreen OpenGL ES 3 context (tests/data/drop_shadow.png; QUELMIR_UPDATE_IMAGES=1 writes it
// anew), under white buttons of three sizes and one halfway through its fade.

#include "framework/DropShadow.h"

#include "FrameworkTestSupport.h"
#include "ImageCompare.h"
#include "LeakCheckPause.h"
#include "TestSupport.h"
#include "base/Constants.h"
#include "engine/GlDevice.h"
#include "engine/OffscreenGlContext.h"
#include "engine/TweenManager.h"
#include "framework/FAtlasManager.h"
#include "framework/FGeoSprite.h"
#include "framework/FInstancedSprite.h"
#include "framework/FSpriteMesh.h"
#include "framework/FrameCapture.h"
#include "framework/Scene.h"
#include "geometry/GeoFactory.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

class DropShadowTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        ASSERT_TRUE(FAtlasManager::Instance().LoadAtlas("Atlases/sprites"));
        scene = std::make_unique<Scene>();
    }
    void TearDown() override {
        TweenManager::Instance().StopAll();
        scene->OverlayStage().RemoveAllChildren();
        scene.reset();
        FInstancedSprite::ClearLayerPool();
        FrameworkTest::TearDown();
    }
    std::unique_ptr<Scene> scene;
};

TEST_F(DropShadowTest, SitsUnderItsButtonInTheMenuShadowPartitionAndFadesWhenReleased) {
    DropShadow shadow(40.0f, 1);
    const FInstancedSprite& sprite = shadow.ShadowSprite();
    EXPECT_EQ(shadow.GetChildCount(), 1);
    EXPECT_EQ(sprite.partitionId(), scene->MenuShadowPartitionId());
    EXPECT_EQ(sprite.layer(), 1);
    // 2.6 times the size across, 0.2 times the size below the button's centre; black.
    EXPECT_NEAR(sprite.scale() * sprite.width(), 2.6f * 40.0f, 1e-3f);
    EXPECT_FLOAT_EQ(sprite.y(), -8.0f);
    EXPECT_FLOAT_EQ(sprite.x(), 0.0f);
    EXPECT_EQ(sprite.color(), Color32(0, 0, 0, 255));
    EXPECT_FALSE(shadow.IsVisible());
    EXPECT_FALSE(shadow.IsReleased());

    // Every shadow draws the one mesh, made on first use and gone with the last shadow.
    std::weak_ptr<FSpriteMesh> mesh = sprite.Sprite();
    {
        DropShadow other(10.0f, 0);
        EXPECT_EQ(other.ShadowSprite().Sprite(), sprite.Sprite());
        EXPECT_NEAR(other.ShadowSprite().scale() * other.ShadowSprite().width(), 26.0f, 1e-3f);
    }

    scene->OverlayStage().AddChild(&shadow);
    Frame();
    ASSERT_TRUE(sprite.HasSpriteLayer());
    EXPECT_EQ(sprite.SpriteLayer()->Color(), Color32(0, 0, 0, 255));

    shadow.Release();
    EXPECT_TRUE(shadow.IsReleased());
    TweenManager::Instance().Update(0.2f);
    EXPECT_GT(sprite.alpha(), 0);
    EXPECT_LT(sprite.alpha(), 255);
    EXPECT_FALSE(shadow.IsVisible());
    TweenManager::Instance().Update(0.3f);
    EXPECT_EQ(sprite.alpha(), 0);
    EXPECT_TRUE(shadow.IsVisible()); // the fade has finished
    shadow.HandleThemeChanged();
    EXPECT_EQ(sprite.color(), Color32(0, 0, 0, 0));
    scene->OverlayStage().RemoveChild(&shadow);
    Frame();
    EXPECT_FALSE(mesh.expired());
}

TEST(DropShadowGl, DrawsSoftShadowsUnderButtonsAsTheExpectedImage) {
    [[maybe_unused]] LeakCheckPause pause;
    GlobalStateGuard guard;
    constexpr int Width = 320;
    constexpr int Height = 180;
    OffscreenGlContext gl(Width, Height);
    if (!gl.Ok()) {
        GTEST_SKIP() << "no OpenGL ES 3 context: " << SDL_GetError();
    }
    auto device = std::make_shared<GlDevice>();
    Engine::Get().SetGraphics(device);
    Engine::Get().SetScreen(std::make_shared<NullScreen>(Width, Height));
    const int savedResolution = Constants::CIRCLE_RESOLUTION;
    Constants::CIRCLE_RESOLUTION = Constants::DEFAULT_CIRCLE_RESOLUTION;
    PngImage image;
    {
        Corvane corvane;
        CorvaneParams params(true, true, false, false, true);
        params.AddResolutionLevel(static_cast<float>(Width), 1.0f, 1.0f, "sd");
        params.backgroundColor = Color(0.94f, 0.93f, 0.90f, 1.0f);
        corvane.Init(params); // a point is a pixel
        ASSERT_TRUE(FAtlasManager::Instance().LoadAtlas("Atlases/sprites"));
        Scene scene;
        const struct {
            float size;
            float x;
            float y;
        } buttons[] = {{18.0f, -115.0f, 20.0f}, {28.0f, -40.0f, 20.0f}, {40.0f, 60.0f, 20.0f}, {22.0f, 135.0f, 20.0f}};
        std::vector<std::unique_ptr<DropShadow>> shadows;
        std::vector<std::unique_ptr<FGeoSprite>> discs;
        for (const auto& b : buttons) {
            auto shadow = std::make_unique<DropShadow>(b.size, 1);
            shadow->SetPosition(b.x, b.y);
            scene.OverlayStage().AddChild(shadow.get());
            shadows.push_back(std::move(shadow));
            auto disc =
                std::make_unique<FGeoSprite>(GeoFactory::Instance().UnitCircle(), scene.MenuGeoPartitionId(), 1);
            disc->SetColor({255, 255, 255, 255});
            disc->SetScale(b.size);
            disc->SetPosition(b.x, b.y);
            scene.OverlayStage().AddChild(disc.get());
            discs.push_back(std::move(disc));
        }
        // The last one's shadow halfway through its fade.
        shadows.back()->Release();
        TweenManager::Instance().Update(DropShadow::ReleaseDuration * 0.5f);

        std::string error;
        ASSERT_TRUE(CaptureFrame(corvane, *device, Width, Height, image, error)) << error;
        TweenManager::Instance().StopAll();
        scene.OverlayStage().RemoveAllChildren();
        shadows.clear();
        discs.clear();
    }
    Constants::CIRCLE_RESOLUTION = savedResolution;
    FInstancedSprite::ClearLayerPool();
    FQuadRenderLayer::ClearMeshPool();
    FTriangleRenderLayer::ClearMeshPool();
    Engine::Get().SetGraphics(nullptr);
    Engine::Get().SetScreen(std::make_shared<NullScreen>());
    device.reset();

    // The shadow shows below each button (darker than the background under it), not above it. The pixels come
    // as the device reads them, the bottom row first.
    auto luminance = [&](int x, int rowFromTop) {
        const std::size_t row = static_cast<std::size_t>(Height - 1 - rowFromTop);
        const std::uint8_t* p = &image.rgba[(row * Width + static_cast<std::size_t>(x)) * 4];
        return p[0] + p[1] + p[2];
    };
    const int cx = Width / 2 + 60;
    const int cy = Height / 2 - 20; // rows from the top
    const int background = luminance(5, 5);
    EXPECT_LT(luminance(cx, cy + 46), background - 20); // just below the 40-point button
    EXPECT_GT(luminance(cx, cy - 50), background - 20); // above it the shadow has faded out
    EXPECT_MATCHES_STORED_IMAGE(image, "drop_shadow");
}

} // namespace
