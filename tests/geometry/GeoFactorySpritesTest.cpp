/*
 * Checks the sprites GeoFactory hands out: the cached geometry each one carries, the scene
 * partition it goes to and its colours. The fixture starts the framework first, then makes a Scene
 * and a small theme, because the getters look up partitions in the current scene and colours in
 * the theme. The tests compare geometry by pointer, so a getter that rebuilt a shape instead of
 * sharing the factory's would fail. The last test runs outside the fixture and needs
 * Scene::Current() to be null, so no scene may outlive its test.
 */
#include "geometry/GeoFactory.h"

#include "../framework/FrameworkTestSupport.h"
#include "base/JSON.h"
#include "content/Theme.h"
#include "content/UIConstants.h"
#include "framework/FGeo.h"
#include "framework/FGeoSprite.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/FSpriteGroup.h"
#include "framework/FStationSprite.h"
#include "framework/Scene.h"

namespace {

// A running framework with the game's scene, so that the getters find their partitions.
class GeoFactorySpritesTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        scene = std::make_unique<Scene>();
        // The outline and the inside differ in red, green and blue alike, so a sprite that swapped
        // the two would fail its colour checks.
        theme = Theme::FromJSON(JSON::LoadFromString(
            R"({"name": "sprite-test", "stationColor": {"internal": {"day": [250, 240, 230]},
                "outline": {"day": [10, 20, 30]}, "outlineWidth": 5.5}, "lineColors": [{"day": [200, 0, 0]}]})"));
        ASSERT_TRUE(theme);
    }
    // The reverse of SetUp: the stages are emptied while the scene still exists, and the scene
    // goes before the framework beneath it.
    void TearDown() override {
        scene->CityStage().RemoveAllChildren();
        scene->OverlayStage().RemoveAllChildren();
        scene.reset();
        FrameworkTest::TearDown();
    }

    std::unique_ptr<Scene> scene;
    std::unique_ptr<Theme> theme;
};

} // namespace

// The last argument of GetStationSprite picks the form: false gives one sprite with two colours,
// true gives a separate sprite for the inside and one for the outline, and then Sprite() is null.
TEST_F(GeoFactorySpritesTest, StationSpriteIsOneTwoColourSpriteOrAPreviewPair) {
    GeoFactory& factory = GeoFactory::Instance();
    const GeoFactory::StationThemeGeo* geo = factory.GetStationThemeGeo(*theme, StationType::STAR);
    ASSERT_NE(geo, nullptr);

    std::unique_ptr<FStationSprite> station = factory.GetStationSprite(*theme, StationType::STAR, 0, false);
    ASSERT_NE(station, nullptr);
    FInstancedGeoSprite* sprite = station->Sprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->Geo(), geo->StationGeo);
    EXPECT_EQ(sprite->partitionId(), scene->StationPartitionId());
    EXPECT_TRUE(sprite->IsSecondaryColorEnabled());
    // The inside's vertices come first in StationGeo, so a single count is enough to say where the
    // secondary colour ends and the outline's primary colour begins.
    EXPECT_EQ(sprite->SecondaryVertexCount(), geo->InternalVertexCount);
    EXPECT_EQ(sprite->color(), Color32(10, 20, 30, 255));             // the outline
    EXPECT_EQ(sprite->secondaryColor(), Color32(250, 240, 230, 255)); // the inside

    // On stage its engine mesh marks the inside's vertices (UV x 1) for the secondary colour.
    scene->CityStage().AddChild(station.get());
    // The layer and its engine mesh are read after a frame has run with the sprite on stage.
    Frame();
    ASSERT_TRUE(sprite->HasGeoLayer());
    const auto* mesh = device->Data(device->Object(sprite->GeoLayer()->Object())->mesh);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->uvs.size(), geo->StationGeo->vertices().size());
    // Guards the index below: with a count of 0, subtracting 1 from the unsigned value would wrap
    // to a huge index.
    ASSERT_GT(geo->InternalVertexCount, 0);
    // Samples both sides of the border: with n inside vertices, 0 and n - 1 must be marked and n,
    // the outline's first, must not.
    EXPECT_EQ(mesh->uvs[0].x, 1.0f);
    EXPECT_EQ(mesh->uvs[static_cast<std::size_t>(geo->InternalVertexCount) - 1].x, 1.0f);
    EXPECT_EQ(mesh->uvs[static_cast<std::size_t>(geo->InternalVertexCount)].x, 0.0f);
    EXPECT_EQ(sprite->GeoLayer()->Shader(), device->FindShader("AlphaFringeInstancedSecondary"));
    // The stage was given a raw pointer while the test keeps ownership, so the sprite leaves the
    // stage before its unique_ptr frees it.
    scene->CityStage().RemoveChild(station.get());

    std::unique_ptr<FStationSprite> preview = factory.GetStationSprite(*theme, StationType::STAR, 0, true);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->Sprite(), nullptr);
    ASSERT_NE(preview->InternalSprite(), nullptr);
    ASSERT_NE(preview->OutlineSprite(), nullptr);
    EXPECT_EQ(preview->InternalSprite()->Geo(), geo->InternalGeo);
    EXPECT_EQ(preview->OutlineSprite()->Geo(), geo->OutlineGeo);
    EXPECT_EQ(preview->InternalSprite()->color(), Color32(250, 240, 230, 255));
    EXPECT_EQ(preview->OutlineSprite()->color(), Color32(10, 20, 30, 255));
    EXPECT_FALSE(preview->InternalSprite()->IsSecondaryColorEnabled());

    // NONE has no shape, so callers must expect null here instead of an empty sprite.
    EXPECT_EQ(factory.GetStationSprite(*theme, StationType::NONE, 0, false), nullptr);
}

TEST_F(GeoFactorySpritesTest, PassengersAndIconsGoToTheirPartitionsInTheirColours) {
    GeoFactory& factory = GeoFactory::Instance();
    // Partition -1 leaves the choice to the factory, which takes the static menu partition; a real
    // id, as in the second call, is used as given.
    auto passenger = factory.GetPassenger(40.0f, theme.get(), -1, 1);
    EXPECT_EQ(passenger->partitionId(), scene->StaticMenuGeoPartitionId());
    EXPECT_FLOAT_EQ(passenger->scale(), 40.0f);
    EXPECT_EQ(passenger->color(), UI::Constants::BLACK.GetColor(theme.get()));
    EXPECT_EQ(factory.GetPassenger(40.0f, theme.get(), scene->PeepPartitionId(), 1)->partitionId(),
              scene->PeepPartitionId());

    const Color32 fill(200, 100, 50, 255);
    // The first `solid` parts keep the fill's alpha and the rest drop to 128: with 1 solid the
    // alphas run 255, 128, 128.
    for (int solid : {0, 1, 3}) {
        auto level = factory.GetPassengerLevel(20.0f, fill, 1, solid);
        ASSERT_EQ(level->PartCount(), 3);
        for (int i = 0; i < 3; ++i) {
            auto* part = static_cast<FInstancedGeoSprite*>(level->Part(i));
            EXPECT_EQ(part->Geo(), factory.PassengerLevelGeo()[static_cast<std::size_t>(i)]);
            EXPECT_EQ(part->partitionId(), scene->MenuDetailPartitionId());
            EXPECT_EQ(part->color().a, i < solid ? 255 : 128) << solid << " " << i;
            EXPECT_FLOAT_EQ(part->scale(), 20.0f);
        }
    }
    auto change = factory.GetStationChange(12.0f, fill, 1);
    EXPECT_EQ(change->Geo(), factory.StationChangeGeo());
    EXPECT_EQ(change->color(), fill);

    auto peep = factory.GetPeepSprite(StationType::TRIANGLE, fill, scene->PeepPartitionId(), 0);
    ASSERT_NE(peep, nullptr);
    EXPECT_EQ(peep->Geo(), factory.GetPeepGeo(StationType::TRIANGLE));

    auto mouse = factory.GetMouse();
    EXPECT_EQ(mouse->Geo(), factory.MouseGeo());
    EXPECT_EQ(mouse->partitionId(), scene->PointerPartitionId());
    EXPECT_EQ(mouse->layer(), 1);
    EXPECT_EQ(mouse->color(), Color32(255, 255, 255, 255));

    auto ring = factory.GetErrorCircle(theme.get());
    auto bar = factory.GetErrorBar(theme.get());
    EXPECT_EQ(ring->geo(), factory.ErrorCircleGeo());
    EXPECT_EQ(bar->geo(), factory.ErrorBarGeo());
    // Ring and bar make up one error sign but lie in partitions of their own, so neither id can
    // stand in for the other.
    EXPECT_EQ(ring->partitionId(), scene->LineErrorCirclePartitionId());
    EXPECT_EQ(bar->partitionId(), scene->LineErrorBarPartitionId());
    EXPECT_EQ(ring->color(), UI::Constants::ERROR_RED.GetColor(theme.get()));
}

TEST_F(GeoFactorySpritesTest, RailcarSpritesShareTheCachedCarOfTheirKind) {
    GeoFactory& factory = GeoFactory::Instance();
    const Color32 red(200, 0, 0, 255);
    auto locomotive = factory.GetRailcarSprite(red, AssetType::Locomotive, 6, true, scene->TrainPartitionId(), 0);
    auto tram = factory.GetRailcarSprite(red, AssetType::Tram, 6, true, scene->TrainPartitionId(), 0);
    EXPECT_EQ(locomotive->Geo(), tram->Geo()); // the pointed car is the same for all kinds
    auto carriage = factory.GetRailcarSprite(red, AssetType::Carriage, 6, false, scene->TrainPartitionId(), 0);
    auto plainTram = factory.GetRailcarSprite(red, AssetType::Tram, 6, false, scene->TrainPartitionId(), 0);
    // Without the pointed nose the kind matters: a carriage and a tram of the same capacity have
    // different geometry.
    EXPECT_NE(carriage->Geo(), plainTram->Geo());
    EXPECT_EQ(carriage->color(), red);
    EXPECT_EQ(carriage->partitionId(), scene->TrainPartitionId());
    // Height equals RailcarLength for the plain car; a pointed one would be taller by its nose.
    EXPECT_NEAR(carriage->Geo()->rect().height, GeoFactory::RailcarLength(6), 1e-4f);
}

// Uses TEST without the fixture, so there is no scene to ask. The getter must still return a
// sprite, with -1 for its partition.
TEST(GeoFactorySpritesNoScene, PartitionsAreNoneWithoutAScene) {
    ASSERT_EQ(Scene::Current(), nullptr);
    auto mouse = GeoFactory::Instance().GetMouse();
    EXPECT_EQ(mouse->partitionId(), -1);
}
