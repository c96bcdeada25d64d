/*
 * Checks which partitions the two stages of a Scene get, and that these decide what is drawn over
 * what. Each test builds a Scene on the fixture's corvane; the drawing tests then run Frame() and
 * read the draws that the fixture's device holds for the last frame. A partition id has meaning
 * within one stage, since the same number can stand for different partitions in the city and the
 * overlay, so a lookup goes through the renderer of the stage meant. PostFx is not handed the
 * scene, yet its sprite must land in the overlay's effect partition.
 */
#include "framework/Scene.h"
#include "FrameworkTestSupport.h"
#include "framework/FGeoSprite.h"
#include "framework/FRenderer.h"
#include "geometry/GeoFactory.h"

TEST_F(FrameworkTest, SceneBuildsBothStagesWithTheirPartitionIds) {
    Scene scene;
    EXPECT_EQ(corvane->GetStageAt(0), &scene.CityStage());
    EXPECT_EQ(corvane->GetStageAt(1), &scene.OverlayStage());
    EXPECT_EQ(scene.CityStage().name(), "city");
    EXPECT_EQ(scene.OverlayStage().name(), "overlay");
    FRenderer& city = scene.CityStage().renderer();
    ASSERT_EQ(city.PartitionCount(), 35);
    for (int i = 0; i < 35; ++i) {
        EXPECT_EQ(city.PartitionAt(i).Id(), i);
    }
    const char* names[] = {"mask",
                           "background",
                           "obstacle",
                           "obstacleEdge",
                           "gridMask",
                           "grid",
                           "dynamicLine",
                           "staticLine",
                           "train",
                           "peepTrain",
                           "lineErrorCircle",
                           "danglingLine",
                           "terminator",
                           "lineErrorBar",
                           "timer",
                           "stationWarning",
                           "stationHighlight",
                           "peepShout",
                           "peep",
                           "station",
                           "menuBackground",
                           "menuShadow",
                           "vcr",
                           "subMenuGeo",
                           "subMenuDetail",
                           "menuGeo",
                           "staticMenuGeo",
                           "previewObstacle",
                           "previewLine",
                           "previewStation",
                           "menuDetail",
                           "tipTarget",
                           "pointer",
                           "asset",
                           "debug"};
    // Position, id and name run in step here, so a partition put in the middle shifts the id of
    // each later one: "station" is entry 19, which StationPartitionId() must also return below.
    for (int i = 0; i < 35; ++i) {
        EXPECT_EQ(city.PartitionAt(i).Name(), names[i]) << i;
    }
    EXPECT_TRUE(city.Partition(scene.TrainPartitionId())->isDynamic());
    EXPECT_FALSE(city.Partition(scene.StationPartitionId())->isDynamic());
    EXPECT_EQ(scene.StationPartitionId(), 19);
    EXPECT_EQ(scene.AssetPartitionId(), 33);

    FRenderer& overlay = scene.OverlayStage().renderer();
    std::vector<int> ids;
    for (int i = 0; i < overlay.PartitionCount(); ++i) {
        ids.push_back(overlay.PartitionAt(i).Id());
    }
    // The overlay leaves out 27 to 29 and 31, so position and id differ on this stage:
    // PartitionAt(7) has id 30.
    EXPECT_EQ(ids, (std::vector<int>{20, 21, 22, 23, 24, 25, 26, 30, 32, 33, 34, 35, 36}));
    // Id 33 exists on both stages, as "vignette" here and as "asset" in the city.
    EXPECT_EQ(scene.VignettePartitionId(), 33);
    EXPECT_EQ(overlay.Partition(33)->Name(), "vignette");
    EXPECT_EQ(city.Partition(33)->Name(), "asset");
    EXPECT_EQ(overlay.Partition(scene.MenuGeoPartitionId())->Name(), "menuGeo");
    EXPECT_EQ(scene.EffectPartitionId(), 35);
    EXPECT_EQ(scene.OverlayDebugPartitionId(), 36);
}

TEST_F(FrameworkTest, ScenePartitionsDecideTheDrawOrderAcrossStages) {
    Scene scene;
    auto square = GeoFactory::Instance().UnitSquare();
    FGeoSprite detail(square, scene.MenuDetailPartitionId(), 0);
    FGeoSprite geo(square, scene.MenuGeoPartitionId(), 0);
    FGeoSprite station(square, scene.StationPartitionId(), 0);
    FGeoSprite overlay(square, scene.EffectPartitionId(), 1);
    // Added in the opposite of their draw order.
    scene.OverlayStage().AddChild(&overlay);
    scene.CityStage().AddChild(&detail);
    scene.CityStage().AddChild(&geo);
    scene.CityStage().AddChild(&station);
    Frame();
    std::vector<GfxHandle> drawn;
    for (const auto& d : device->LastFrame()) {
        drawn.push_back(d.object);
    }
    // Within the city the lower id is drawn first: station 19, menuGeo 25, menuDetail 30. The
    // overlay's sprite follows them all, although it was added first.
    EXPECT_EQ(drawn,
              (std::vector<GfxHandle>{station.renderLayer()->engineObject(), geo.renderLayer()->engineObject(),
                                      detail.renderLayer()->engineObject(), overlay.renderLayer()->engineObject()}));
    EXPECT_EQ(device->LastFrame().back().camera, 1);
    EXPECT_GE(overlay.renderLayer()->Depth(), 10000);
}

#include "framework/PostFx.h"

TEST_F(FrameworkTest, BlackoutCoversTheScreenFromTheOverlaysEffectPartition) {
    Scene scene;
    PostFx fx;
    fx.SetBlackout(true);
    ASSERT_NE(fx.BlackoutSprite(), nullptr);
    Frame();
    // back() on an empty list is undefined, so the test has to stop here if nothing was drawn.
    ASSERT_FALSE(device->LastFrame().empty());
    const auto& last = device->LastFrame().back();
    EXPECT_EQ(last.camera, 1);
    EXPECT_EQ(fx.BlackoutSprite()->partitionId(), scene.EffectPartitionId());
    EXPECT_EQ(device->Data(last.mesh)->colors[0], Color32(0, 0, 0, 255));
    fx.SetBlackout(false);
    Frame();
    // The test adds no sprite of its own, so a draw left in this frame would mean the blackout
    // sprite is still on the stage.
    EXPECT_TRUE(device->LastFrame().empty());
    EXPECT_FALSE(fx.Blackout());
}
