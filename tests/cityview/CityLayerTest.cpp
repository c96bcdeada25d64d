/*
 * Checks the city's node tree, in which the root holds the rotation container, that holds the
 * offset container, and that holds the indexed layers. Position and scale enter at the root or,
 * while the stage is being transformed, at the stage, and points must map to the same place either
 * way. Draw order comes from the scene's partitions rather than from this tree. The last test
 * covers a game layer's timed release, which advances as Frame() is called.
 */
#include "cityview/CityLayer.h"

#include "../framework/FrameworkTestSupport.h"
#include "app/Main.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/Scene.h"
#include "geometry/GeoFactory.h"

#include <cmath>

using CityLayerTest = FrameworkTest;

TEST_F(CityLayerTest, SeventeenLayersInIndexOrderWithTheMessageLayerKeptAtScreenSize) {
    ASSERT_FALSE(Main::HasInstance());
    CityLayer city;
    FContainer& offset = city.OffsetContainer();
    int index = 0;
    for (FNode* n = offset.firstChild(); n; n = n->next(), ++index) {
        EXPECT_EQ(n, &city.Layer(index)) << index;
    }
    // The loop leaves the number of children in index, so this also catches a surplus or missing
    // layer.
    EXPECT_EQ(index, Constants::NUM_CITY_LAYERS);
    EXPECT_EQ(&city.Layer(Constants::MESSAGE_Z), &city.MessageLayer());
    EXPECT_EQ(&city.StationLayer(), &city.Layer(11));
    EXPECT_EQ(city.RotationContainer().container(), &city.Root());
    EXPECT_EQ(offset.container(), &city.RotationContainer());

    FContainer tip;
    city.MessageLayer().AddChild(&tip);
    // The message layer's children get the inverse of the city's scale, 1 / 2 = 0.5, which cancels
    // the zoom on screen.
    city.SetScale(2.0f); // aspect scale 1 without an application
    EXPECT_FLOAT_EQ(city.scale(), 2.0f);
    EXPECT_FLOAT_EQ(tip.scale(), 0.5f);
    // Zero has no inverse; the children are expected at 0 as well, not at infinity.
    city.SetScale(0.0f);
    EXPECT_FLOAT_EQ(tip.scale(), 0.0f);
    city.MessageLayer().RemoveChild(&tip);
    // Off stage, conversions hand the point back.
    EXPECT_EQ(city.GlobalToLocal({3.0f, 4.0f}), Vector2(3.0f, 4.0f));
}

TEST_F(CityLayerTest, LayersGroupButPartitionsDecideTheDrawOrder) {
    Scene scene;
    CityLayer city;
    city.SetContainer(&scene.CityStage());
    EXPECT_EQ(city.container(), &scene.CityStage());
    const auto& geo = GeoFactory::Instance().UnitSquare();
    FInstancedGeoSprite station(geo, scene.StationPartitionId(), 0);
    FInstancedGeoSprite endBar(geo, scene.TerminatorPartitionId(), 0);
    city.StationLayer().AddChild(&station);
    city.TerminatorLayer().AddChild(&endBar); // added later, to a lower layer: still drawn below
    // The sprites need a frame before they have the geo layers whose depths are compared below.
    Frame();
    ASSERT_TRUE(station.HasGeoLayer() && endBar.HasGeoLayer());
    EXPECT_LT(endBar.GeoLayer()->Depth(), station.GeoLayer()->Depth());
    city.StationLayer().RemoveChild(&station);
    city.TerminatorLayer().RemoveChild(&endBar);
    city.Release();
    EXPECT_EQ(city.container(), nullptr);
}

TEST_F(CityLayerTest, CameraMovesTheCityAndTransformingTheStageKeepsWhereThingsAre) {
    Scene scene;
    CityLayer city;
    city.SetContainer(&scene.CityStage());
    city.SetPosition(40.0f, -20.0f);
    city.SetScale(1.5f);
    city.SetRotationOrigin(10.0f, 5.0f);
    const Vector2 cityPoint(100.0f, 50.0f);
    // With no rotation, the offset (10, 5) and the rotation container's (-10, -5) cancel out, so
    // the origin does not shift the result: x = 40 + 150 = 190, y = -20 + 75 = 55.
    const Vector2 onScreen = city.LocalToGlobal(cityPoint);
    EXPECT_NEAR(onScreen.x, 40.0f + 1.5f * 100.0f, 1e-3f);
    EXPECT_NEAR(onScreen.y, -20.0f + 1.5f * 50.0f, 1e-3f);
    const Vector2 back = city.GlobalToLocal(onScreen);
    EXPECT_NEAR(back.x, cityPoint.x, 1e-3f);
    EXPECT_NEAR(back.y, cityPoint.y, 1e-3f);

    // Hands the camera's position and scale to the stage and resets the root's scale to 1, so that
    // the zoom is not applied twice.
    city.SetIsTransformingStage(true);
    EXPECT_FLOAT_EQ(scene.CityStage().scale(), 1.5f);
    EXPECT_EQ(scene.CityStage().GetPosition(), Vector2(40.0f, -20.0f));
    EXPECT_FLOAT_EQ(city.Root().scale(), 1.0f);
    EXPECT_FLOAT_EQ(city.scale(), 1.5f); // through the stage now
    city.SetIsTransformingStage(false);
    EXPECT_FLOAT_EQ(city.Root().scale(), 1.5f);
    EXPECT_EQ(city.Root().GetPosition(), Vector2(40.0f, -20.0f));
    EXPECT_EQ(city.OffsetContainer().GetPosition(), Vector2(10.0f, 5.0f));
    EXPECT_EQ(city.RotationContainer().GetPosition(), Vector2(-10.0f, -5.0f));
    EXPECT_FLOAT_EQ(scene.CityStage().scale(), 1.0f);
    EXPECT_EQ(scene.CityStage().GetPosition(), Vector2(0.0f, 0.0f));
    const Vector2 again = city.LocalToGlobal(cityPoint);
    EXPECT_NEAR(again.x, onScreen.x, 1e-3f);
    EXPECT_NEAR(again.y, onScreen.y, 1e-3f);
}

TEST_F(CityLayerTest, NativeSizeIsTheLargestDefaultAspectRectangleOnTheScreen) {
    // 1280 x 720 points is wider than 4:3: the native rectangle is the full height by height x 4/3.
    const float w = Corvane::screen->width;
    const float h = Corvane::screen->height;
    ASSERT_GT(w / h, Main::DefaultAspectRatio);
    // At 1280 x 720 this gives 720 x 4/3 = 960 wide and 720 high.
    EXPECT_FLOAT_EQ(CityLayer::NativeWidth(), h * Main::DefaultAspectRatio);
    EXPECT_FLOAT_EQ(CityLayer::NativeHeight(), h);
    CityLayer city;
    city.SetScale(2.0f);
    // Zooming in by 2 halves the width of city in view, from 960 to 480.
    EXPECT_FLOAT_EQ(city.Width(), h * Main::DefaultAspectRatio / 2.0f);

    // A screen narrower than 4:3: the full width by width / (4/3).
    Corvane::screen->width = 1000.0f; // the fixture's framework and its screen go with the test
    Corvane::screen->height = 900.0f;
    ASSERT_LT(Corvane::screen->width / Corvane::screen->height, Main::DefaultAspectRatio);
    EXPECT_FLOAT_EQ(CityLayer::NativeWidth(), Corvane::screen->width);
    // 1000 / 900 = 1.11 is below 4/3, so the width sets the size: 1000 x 750.
    EXPECT_FLOAT_EQ(CityLayer::NativeHeight(), Corvane::screen->width / Main::DefaultAspectRatio);
}

TEST_F(CityLayerTest, GameLayerReleasedWithATweenStaysForTheTweenOut) {
    FStage stage("s");
    corvane->AddStage(&stage);
    GameLayer layer;
    stage.AddChild(&layer);
    layer.Release(true);
    for (int i = 0; i < 24; ++i) { // 0.4 s
        Frame();
    }
    EXPECT_EQ(layer.container(), &stage);
    // Six more frames make 30, or 0.5 s, which is past the end of the tween.
    for (int i = 0; i < 6; ++i) { // past 0.45 s
        Frame();
    }
    EXPECT_EQ(layer.container(), nullptr);
    stage.AddChild(&layer);
    layer.Release(false);
    EXPECT_EQ(layer.container(), nullptr);
    {
        // The layer is destroyed at the end of this scope while its release tween is still
        // pending.
        GameLayer gone;
        stage.AddChild(&gone);
        gone.Release(true);
    }
    for (int i = 0; i < 30; ++i) { // the callback finds it gone and leaves it be
        Frame();
    }
    // The stage is a local, so it is taken off the framework's list before it goes out of scope.
    corvane->RemoveStage(&stage);
}
