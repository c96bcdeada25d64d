#include "framework/FGeoSprite.h"
#include "FrameworkTestSupport.h"
#include "base/Constants.h"
#include "engine/TweenManager.h"
#include "framework/FClearSprite.h"
#include "framework/FGeo.h"
#include "framework/Scene.h"
#include "geometry/GeoFactory.h"

TEST_F(FrameworkTest, GeoSpritesWriteStageSpaceAndUploadOnlyWhatChanged) {
    FStage stage("s");
    const int partition = stage.renderer().AddPartition("p", false, -1);
    corvane->AddStage(&stage);
    auto geo = GeoFactory::Instance().UnitSquare();
    FGeoSprite sprite(geo, partition, 0);
    sprite.SetScale(2.0f);
    sprite.SetPosition(10.0f, 5.0f);
    sprite.SetColor({10, 20, 30, 200});
    sprite.SetAlpha(128);
    stage.AddChild(&sprite);
    Frame();
    FFacetRenderLayer* layer = sprite.renderLayer();
    ASSERT_NE(layer, nullptr);
    const auto* data = device->Data(layer->engineMesh());
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(static_cast<int>(data->vertices.size()) % 3, 0);
    // Facet vertex i comes from geometry vertex indices[i], under the sprite's matrix.
    const Vector2 first = geo->vertices()[static_cast<std::size_t>(geo->indices()[0])];
    EXPECT_FLOAT_EQ(data->vertices[0].x, first.x * 2.0f + 10.0f);
    EXPECT_FLOAT_EQ(data->vertices[0].y, first.y * 2.0f + 5.0f);
    const int alpha = geo->alphas()[static_cast<std::size_t>(geo->indices()[0])];
    EXPECT_EQ(data->colors[0], Color32(10, 20, 30, static_cast<std::uint8_t>(200 * 128 / 255 * alpha / 255)));
    // Fringe normals are scaled by 1 / the sprite's own scale, so that the shader keeps them a pixel wide.
    for (std::size_t i = 0; i < geo->indices().size(); ++i) {
        const Vector2 n = geo->fringeNormals()[static_cast<std::size_t>(geo->indices()[i])];
        ASSERT_NEAR(data->normals[i].x, n.x, 1e-5) << i;
    }
    EXPECT_EQ(data->vertices.back(), Vector3(50.0f, 0.0f, 10000.0f)); // the unused rest of the mesh

    const int vertexUploads = data->vertexUploads;
    const int colorUploads = data->colorUploads;
    sprite.SetColor({200, 20, 30, 255});
    Frame();
    EXPECT_EQ(data->vertexUploads, vertexUploads);
    EXPECT_EQ(data->colorUploads, colorUploads + 1);
    EXPECT_EQ(data->colors[0].r, 200);
    sprite.SetX(11.0f);
    Frame();
    EXPECT_EQ(data->vertexUploads, vertexUploads + 1);
    EXPECT_EQ(data->colorUploads, colorUploads + 2);
}

TEST_F(FrameworkTest, ClearSpriteCoversTheScreenWhateverTheCityStageDoes) {
    Scene scene;
    FClearSprite clear(&scene);
    ASSERT_NE(clear.clearSprite(), nullptr);
    EXPECT_FALSE(clear.enabled);
    // 1024 x 576 points: not wider than 4:3 ... is wider: 1.78 > 1.33, so 576 x 4/3.
    EXPECT_FLOAT_EQ(FClearSprite::NativeWidth(), 768.0f);
    FStage& city = scene.CityStage();
    city.SetRotation(30.0f);
    city.SetScale(2.0f);
    Frame();
    clear.Update(); // disabled: nothing
    EXPECT_FLOAT_EQ(clear.clearSprite()->rotation(), 0.0f);
    clear.enabled = true;
    clear.Update();
    EXPECT_FLOAT_EQ(clear.clearSprite()->rotation(), -30.0f);
    EXPECT_FLOAT_EQ(clear.clearSprite()->scale(), 768.0f / 2.0f);
    clear.HandleThemeChanged({12, 34, 56, 255}, true);
    EXPECT_EQ(clear.clearSprite()->color(), Color32(12, 34, 56, 255));
    // A theme change that is not instant tweens the quad; the clear colour is the new one at once.
    clear.HandleThemeChanged({212, 134, 56, 255}, false);
    EXPECT_EQ(clear.ClearColor().ToColor32(), Color32(212, 134, 56, 255));
    EXPECT_EQ(clear.clearSprite()->color(), Color32(12, 34, 56, 255));
    TweenManager::Instance().Update(Constants::THEME_TWEEN_DURATION * 0.5f);
    EXPECT_GT(clear.clearSprite()->color().r, 12);
    EXPECT_LT(clear.clearSprite()->color().r, 212);
    TweenManager::Instance().Update(Constants::THEME_TWEEN_DURATION * 0.51f);
    EXPECT_EQ(clear.clearSprite()->color(), Color32(212, 134, 56, 255));
    Engine::Get().SetScreen(std::make_shared<NullScreen>(1024, 768));
    corvane->Resize(1024, 768);
    EXPECT_FLOAT_EQ(FClearSprite::NativeWidth(), 1024.0f);
}

TEST_F(FrameworkTest, OrientationSwitchesRaiseOrientationThenResizeOnce) {
    FScreen& screen = *Corvane::screen;
    std::vector<std::string> signals;
    screen.SignalOrientationChange.Connect([&] { signals.push_back("orientation"); });
    screen.SignalResize.Connect(
        [&](bool byOrientation) { signals.push_back(byOrientation ? "resize turn" : "resize"); });
    Frame(); // desktop: no device orientation, nothing switches
    EXPECT_EQ(screen.currentOrientation(), AutoRotation);
    FScreen::deviceOrientationOverride = LandscapeRight;
    Frame();
    EXPECT_EQ(screen.currentOrientation(), LandscapeRight);
    Frame();
    EXPECT_EQ(signals, (std::vector<std::string>{"orientation", "resize turn"}));
    EXPECT_TRUE(screen.IsLandscape());
    FScreen::deviceOrientationOverride = Portrait; // not supported
    Frame();
    EXPECT_EQ(screen.currentOrientation(), LandscapeRight);
    engineScreen->width = 1600;
    Frame();
    EXPECT_EQ(signals.back(), "resize");
    EXPECT_FLOAT_EQ(screen.width, 1280.0f); // the display scale stays until a new screen
}

#include "framework/FAtlasManager.h"
#include "framework/TextureFactory.h"

TEST_F(FrameworkTest, ScreenCopiesNeedAReadBackAndPowersOfTwoRoundUp) {
    EXPECT_EQ(TextureFactory::NextPowerOfTwo(300), 512);
    EXPECT_EQ(TextureFactory::NextPowerOfTwo(200), 256);
    EXPECT_EQ(TextureFactory::NextPowerOfTwo(256), 256);
    // The recording device has no pixels: nothing is registered and the failure is reported.
    EXPECT_FALSE(TextureFactory::Instance().CreateTextureFromScreen("shot", Rect(0, 0, 300, 200), 300, 200));
    EXPECT_EQ(FAtlasManager::Instance().FindAtlas("shot"), nullptr);
    EXPECT_FALSE(TextureFactory::Instance().CreateTextureFromScreen("bad", Rect(0, 0, -3, 200), 300, 200));
}

TEST_F(FrameworkTest, GeoSpriteFringeUndoesOnlyScaleBelowTheStage) {
    FStage stage("s");
    const int partition = stage.renderer().AddPartition("p", false, -1);
    corvane->AddStage(&stage);
    auto geo = GeoFactory::Instance().UnitSquare();
    FGeoSprite sprite(geo, partition, 0);
    stage.SetScale(2.0f); // the shader undoes the stage's scale; the normals carry only the sprite's own
    stage.AddChild(&sprite);
    Frame();
    const auto* data = device->Data(sprite.renderLayer()->engineMesh());
    ASSERT_NE(data, nullptr);
    std::size_t fringe = 0;
    while (fringe < geo->indices().size() &&
           geo->fringeNormals()[static_cast<std::size_t>(geo->indices()[fringe])] == Vector2()) {
        ++fringe;
    }
    ASSERT_LT(fringe, geo->indices().size());
    const Vector2 n = geo->fringeNormals()[static_cast<std::size_t>(geo->indices()[fringe])];
    EXPECT_NEAR(data->normals[fringe].x, n.x, 1e-5f);
    EXPECT_NEAR(data->normals[fringe].y, n.y, 1e-5f);
    // Scaled by 2 itself in an unscaled stage: the normal is turned by the matrix and halved back to unit size.
    stage.SetScale(1.0f);
    sprite.SetScale(2.0f);
    Frame();
    EXPECT_NEAR(data->normals[fringe].x, n.x, 1e-5f);
    EXPECT_NEAR(data->normals[fringe].y, n.y, 1e-5f);
    stage.RemoveChild(&sprite);
    corvane->RemoveStage(&stage);
}
