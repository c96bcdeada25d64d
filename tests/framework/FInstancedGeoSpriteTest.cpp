/*
 * Checks how sprites that are drawn as separate device objects pass from the display tree to the
 * graphics device. Adding a sprite to a stage gives it a render layer in its partition, Frame
 * carries placement, colour and visibility to the device, and removal returns the layer to a pool
 * for the next sprite. The tests build a small tree, run a frame and read the outcome from the
 * layer and from what the device recorded. Changes to colour or position need another Frame before
 * they are checked, while joining, leaving and changing partition are checked straight away.
 */
#include "framework/FInstancedGeoSprite.h"
#include "FrameworkTestSupport.h"
#include "framework/FAtlasElement.h"
#include "framework/FGeo.h"
#include "framework/FInstancedSprite.h"
#include "framework/FSpriteMesh.h"
#include "framework/FStationSprite.h"
#include "framework/Scene.h"
#include "geometry/GeoFactory.h"

#include <cmath>

namespace {

class InstancedSpriteTest : public FrameworkTest {
protected:
    void SetUp() override {
        // The base class goes first, since corvane is used below to register the stage.
        FrameworkTest::SetUp();
        stage = std::make_unique<FStage>("s");
        partition = stage->renderer().AddPartition("p", true, -1);
        other = stage->renderer().AddPartition("q", true, -1);
        corvane->AddStage(stage.get());
    }
    void TearDown() override {
        // Undoes SetUp in reverse. The stage was registered by raw pointer, so it has to be
        // removed from corvane before it is destroyed, and the base class is torn down last.
        stage->RemoveAllChildren();
        corvane->RemoveStage(stage.get());
        stage.reset();
        FrameworkTest::TearDown();
    }
    const GraphicsDeviceBase::MaterialInfo& MaterialOf(const FInstancedGeoSprite& sprite) const {
        // Works for a sprite that has its layer, so tests check HasGeoLayer before they read the
        // material.
        return *device->Material(sprite.GeoLayer()->Material());
    }
    Color32 MaterialColor(const FInstancedGeoSprite& sprite, const char* name) const {
        Color c = MaterialOf(sprite).ColorValue(device->PropertyToId(name), Color::White());
        // Rounding restores the byte exactly, where cutting off the fraction could turn 64 into
        // 63. Values must lie in 0 to 1, or the cast to a byte would wrap.
        auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(v * 255.0f)); };
        return Color32(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
    }

    std::unique_ptr<FStage> stage;
    int partition = -1;
    int other = -1;
};

} // namespace

TEST_F(InstancedSpriteTest, ColourTakesTheTreesAlphaButTheSecondaryColourKeepsItsOwn) {
    FContainer box;
    box.SetAlpha(128);
    FInstancedGeoSprite sprite(GeoFactory::Instance().UnitSquare(), partition, 0);
    sprite.SetColor({10, 20, 30, 128});
    // If the tree's alpha were applied here as well, 100 would come out as 100 x 128 / 255 = 50.
    sprite.SetSecondaryColor({40, 50, 60, 100});
    box.AddChild(&sprite);
    stage->AddChild(&box);
    Frame();
    ASSERT_TRUE(sprite.HasGeoLayer());
    EXPECT_EQ(sprite.GeoLayer()->Color(), Color32(10, 20, 30, 64)); // 128 x 128 / 255 = 64.25
    EXPECT_EQ(sprite.GeoLayer()->SecondaryColor(), Color32(40, 50, 60, 100));
    EXPECT_EQ(MaterialColor(sprite, "_Color"), Color32(10, 20, 30, 64));
    EXPECT_EQ(MaterialColor(sprite, "_SecondaryColor"), Color32(40, 50, 60, 100));
    EXPECT_TRUE(sprite.Renderer());

    // Fully transparent: no draw call; back again: drawn.
    sprite.SetColor({10, 20, 30, 0});
    Frame();
    EXPECT_FALSE(sprite.Renderer());
    EXPECT_FALSE(device->IsActiveInHierarchy(sprite.GeoLayer()->Object()));
    for (const auto& record : device->LastFrame()) {
        EXPECT_NE(record.object, sprite.GeoLayer()->Object());
    }
    sprite.SetColor({10, 20, 30, 255});
    Frame();
    EXPECT_TRUE(sprite.Renderer());
    // The colour is opaque at this point, so visibility alone has to stop the drawing.
    sprite.SetIsVisible(false);
    Frame();
    EXPECT_FALSE(sprite.Renderer());
    box.RemoveChild(&sprite);
}

TEST_F(InstancedSpriteTest, PlacementFollowsTheTreeAndMovingUploadsNoVertices) {
    FContainer outer;
    outer.SetPosition(100.0f, 50.0f);
    outer.SetRotation(30.0f);
    outer.SetScale(2.0f);
    FContainer inner;
    inner.SetScale(3.0f);
    inner.SetRotation(15.0f);
    FInstancedGeoSprite sprite(GeoFactory::Instance().UnitCircle(), partition, 0);
    sprite.SetPosition(4.0f, -2.0f);
    outer.AddChild(&inner);
    inner.AddChild(&sprite);
    stage->AddChild(&outer);
    Frame();
    ASSERT_TRUE(sprite.HasGeoLayer());
    const GfxHandle object = sprite.GeoLayer()->Object();
    // The engine placement maps points as the node's own matrix does (stage at the origin, unscaled).
    const GfxAffine world = device->WorldPlacement(object);
    // Three points that are not on one line determine an affine map completely, so agreement here
    // covers rotation, scale and translation together.
    for (Vector2 p : {Vector2(1.0f, 0.0f), Vector2(0.0f, 1.0f), Vector2(-0.5f, 0.25f)}) {
        const Vector2 expected = sprite.LocalToStage(p);
        EXPECT_NEAR(world.a * p.x + world.c * p.y + world.tx, expected.x, 1e-3f);
        EXPECT_NEAR(world.b * p.x + world.d * p.y + world.ty, expected.y, 1e-3f);
    }
    // Containers scaled 2 and 3: the fringe is undone by 1/6 (times the display scale's inverse).
    const float fringe = MaterialOf(sprite).Float(device->PropertyToId("_fringeScale"));
    EXPECT_NEAR(fringe, Corvane::displayScaleInverse / 6.0f, 1e-6f);

    const auto* mesh = device->Data(device->Object(object)->mesh);
    ASSERT_NE(mesh, nullptr);
    // The count is copied because mesh points at the device's live record, which later uploads
    // would change.
    const int uploads = mesh->vertexUploads;
    sprite.SetPosition(8.0f, 1.0f);
    Frame();
    EXPECT_EQ(mesh->vertexUploads, uploads);
    const GfxAffine moved = device->WorldPlacement(object);
    // The origin maps to the translation part, so tx and ty can be compared directly.
    const Vector2 expected = sprite.LocalToStage({0.0f, 0.0f});
    EXPECT_NEAR(moved.tx, expected.x, 1e-3f);
    EXPECT_NEAR(moved.ty, expected.y, 1e-3f);
    inner.RemoveChild(&sprite);
}

TEST_F(InstancedSpriteTest, SpritesOfOneShapeShareItsMeshAndPooledObjectsComeBackWithTheBaseShader) {
    auto geo = GeoFactory::Instance().UnitSquare();
    // Meshes may already exist for other shapes, so the test checks the increase: two sprites of
    // one shape add one mesh.
    const int meshesBefore = FGeoMeshes::Count();
    GfxHandle firstObject = 0;
    {
        FInstancedGeoSprite a(geo, partition, 0);
        FInstancedGeoSprite b(geo, partition, 0);
        // Changes a's shader and not b's, although they share a mesh. It also leaves a's object
        // with a shader that must be reset when the object is used again.
        a.EnableSecondaryColor();
        stage->AddChild(&a);
        stage->AddChild(&b);
        Frame();
        EXPECT_EQ(device->Object(a.GeoLayer()->Object())->mesh, device->Object(b.GeoLayer()->Object())->mesh);
        EXPECT_EQ(FGeoMeshes::Count(), meshesBefore + 1);
        EXPECT_EQ(a.GeoLayer()->Shader(), device->FindShader("AlphaFringeInstancedSecondary"));
        EXPECT_EQ(b.GeoLayer()->Shader(), device->FindShader("AlphaFringeInstanced"));
        firstObject = a.GeoLayer()->Object();
        // The order matters: a is returned last, so its object is the one that c receives below.
        stage->RemoveChild(&b);
        stage->RemoveChild(&a); // last in, first out of the pool
        EXPECT_FALSE(a.HasGeoLayer());
        EXPECT_EQ(FInstancedGeoSprite::PooledLayerCount(), 2);
    }
    FInstancedGeoSprite c(GeoFactory::Instance().UnitCircle(), partition, 0);
    stage->AddChild(&c);
    Frame();
    ASSERT_TRUE(c.HasGeoLayer());
    EXPECT_EQ(c.GeoLayer()->Object(), firstObject);
    EXPECT_EQ(c.GeoLayer()->Shader(), device->FindShader("AlphaFringeInstanced"));
    // Two objects were in the pool and c took one.
    EXPECT_EQ(FInstancedGeoSprite::PooledLayerCount(), 1);
    // The pooled object shows the new shape, not the old one.
    EXPECT_EQ(device->Object(firstObject)->mesh, FGeoMeshes::Get(GeoFactory::Instance().UnitCircle(), device, 0));
    stage->RemoveChild(&c);
}

TEST_F(InstancedSpriteTest, LooseLayersOrderBySortOrderWhenAddedAndMoveBetweenPartitions) {
    auto geo = GeoFactory::Instance().UnitSquare();
    FInstancedGeoSprite low(geo, partition, 0);
    FInstancedGeoSprite high(geo, partition, 0);
    // The sprite that joins second gets the higher order, so finding it first in the list shows
    // that sorting decided and not the order of joining.
    high.SetSortOrder(5);
    stage->AddChild(&low);
    stage->AddChild(&high);
    Frame();
    FRenderPartition* p = stage->renderer().Partition(partition);
    ASSERT_EQ(p->LooseLayers().size(), 2u);
    EXPECT_EQ(p->LooseLayers()[0], high.GeoLayer());
    EXPECT_LT(high.GeoLayer()->Depth(), low.GeoLayer()->Depth());
    EXPECT_EQ(device->Material(high.GeoLayer()->Material())->renderQueue,
              Corvane::baseRenderQueueDepth + high.GeoLayer()->Depth());
    // A new sort order reaches the object but not its place until it rejoins.
    low.SetSortOrder(9);
    Frame();
    EXPECT_EQ(p->LooseLayers()[0], high.GeoLayer());
    stage->RemoveChild(&low);
    stage->AddChild(&low);
    // Checked without a Frame, because a layer takes its place in the list when it is added.
    EXPECT_EQ(p->LooseLayers()[0], low.GeoLayer());

    // On stage the move happens at once: high leaves one list and appears in the other without a
    // frame in between.
    high.SetPartitionId(other);
    EXPECT_EQ(p->LooseLayers().size(), 1u);
    ASSERT_EQ(stage->renderer().Partition(other)->LooseLayers().size(), 1u);
    EXPECT_EQ(stage->renderer().Partition(other)->LooseLayers()[0], high.GeoLayer());
    // Off stage the id is only stored.
    stage->RemoveChild(&high);
    high.SetPartitionId(partition);
    EXPECT_TRUE(stage->renderer().Partition(other)->LooseLayers().empty());
    stage->AddChild(&high);
    EXPECT_EQ(p->LooseLayers().size(), 2u);
    stage->RemoveAllChildren();
}

TEST_F(InstancedSpriteTest, SpritesOfOneShapeAndSortOrderStandTogetherAndDrawInOneCall) {
    auto square = GeoFactory::Instance().UnitSquare();
    auto circle = GeoFactory::Instance().UnitCircle();
    // Joining in the order square, circle, square, circle, and a square of a higher sort order.
    FInstancedGeoSprite s1(square, partition, 0);
    FInstancedGeoSprite c1(circle, partition, 0);
    FInstancedGeoSprite s2(square, partition, 0);
    FInstancedGeoSprite c2(circle, partition, 0);
    FInstancedGeoSprite first(square, partition, 0);
    first.SetSortOrder(3);
    for (FInstancedGeoSprite* sprite : {&s1, &c1, &s2, &c2, &first}) {
        // The red value is 120 for the sprite of sort order 3 and 0 for the others, so colour is a
        // real difference that must not split the draw call.
        sprite->SetColor(Color32(static_cast<std::uint8_t>(40 * sprite->SortOrder()), 90, 200, 255));
        stage->AddChild(sprite);
    }
    Frame();
    const auto& loose = stage->renderer().Partition(partition)->LooseLayers();
    ASSERT_EQ(loose.size(), 5u);
    // The sort order still comes first; among equals each shape keeps its order of joining.
    const FRenderableLayerInterface* expected[] = {first.GeoLayer(), s1.GeoLayer(), s2.GeoLayer(), c1.GeoLayer(),
                                                   c2.GeoLayer()};
    for (std::size_t i = 0; i < loose.size(); ++i) {
        EXPECT_EQ(loose[i], expected[i]) << i;
    }
    // The higher square apart only by its colour: it joins the two squares after it.
    EXPECT_EQ(device->DrawCallCount(), 2);
    stage->RemoveAllChildren();
}

// Uses the base fixture because Scene brings its own stage and partitions. FStationSprite is not
// handed the scene, yet it moves its sprite between that scene's partitions, so the test first
// makes sure the scene is the current one.
TEST_F(FrameworkTest, StationSpriteOfOneSpriteTogglesBetweenStationAndTipTargetPartitions) {
    Scene scene;
    ASSERT_EQ(Scene::Current(), &scene);
    const auto& geo = GeoFactory::Instance().UnitCircle();
    FInstancedGeoSprite single(geo, scene.StationPartitionId(), 0);
    // The constructor for one sprite adopts it as a child and turns on its secondary colour, which
    // the next checks confirm before anything is on stage.
    FStationSprite station(&single);
    EXPECT_TRUE(single.IsSecondaryColorEnabled());
    EXPECT_EQ(single.container(), &station);
    scene.CityStage().AddChild(&station);
    Frame();
    EXPECT_FALSE(station.IsTipTarget());
    station.SetIsTipTarget(true);
    EXPECT_TRUE(station.IsTipTarget());
    EXPECT_EQ(single.partitionId(), scene.TipTargetPartitionId());
    ASSERT_EQ(scene.CityStage().renderer().Partition(scene.TipTargetPartitionId())->LooseLayers().size(), 1u);
    station.SetIsTipTarget(false);
    EXPECT_EQ(single.partitionId(), scene.StationPartitionId());

    FInstancedGeoSprite inside(geo, scene.StationPartitionId(), 0);
    FInstancedGeoSprite outline(geo, scene.StationPartitionId(), 0);
    // Made from two sprites, a station has no single sprite to hand out, so Sprite is null, and
    // neither part is expected to act as a tip target; the inside sprite's secondary colour stays
    // off.
    FStationSprite preview(&inside, &outline);
    EXPECT_EQ(preview.Sprite(), nullptr);
    EXPECT_FALSE(preview.IsTipTarget());
    EXPECT_FALSE(inside.IsSecondaryColorEnabled());
    scene.CityStage().RemoveAllChildren();
}

TEST_F(InstancedSpriteTest, AtlasElementSpritesShareTheElementsQuadAndPoolTheirObjects) {
    ASSERT_NE(Corvane::whiteElement, nullptr);
    auto mesh = std::make_shared<FSpriteMesh>(Corvane::whiteElement->name);
    ASSERT_NE(mesh->Mesh(), 0u);
    EXPECT_FLOAT_EQ(mesh->Width(), Corvane::whiteElement->sourceSize.x);
    const auto* quad = device->Data(mesh->Mesh());
    ASSERT_NE(quad, nullptr);
    ASSERT_EQ(quad->vertices.size(), 4u);
    const auto corners = Corvane::whiteElement->MeshVertices();
    EXPECT_EQ(quad->vertices[2], Vector3(corners[2].x, corners[2].y, 0.0f));
    // Two triangles share the edge from corner 0 to corner 2, so four vertices are enough for the
    // quad.
    EXPECT_EQ(quad->indices, (std::vector<std::int32_t>{0, 1, 2, 0, 2, 3}));

    FContainer box;
    box.SetAlpha(128);
    FInstancedSprite sprite(mesh, partition, 1);
    sprite.SetColor({200, 100, 50, 128});
    sprite.SetPosition(20.0f, 10.0f);
    box.AddChild(&sprite);
    stage->AddChild(&box);
    Frame();
    ASSERT_TRUE(sprite.HasSpriteLayer());
    // The alpha is 128 x 128 / 255 = 64.25, stored as 64, the same rule as for geometry sprites.
    EXPECT_EQ(sprite.SpriteLayer()->Color(), Color32(200, 100, 50, 64));
    EXPECT_EQ(device->Object(sprite.SpriteLayer()->Object())->layer, 1); // the constructor's layer
    EXPECT_EQ(device->Object(sprite.SpriteLayer()->Object())->mesh, mesh->Mesh());
    // The box has no offset, scale or rotation, so the sprite's own x arrives unchanged and can be
    // compared exactly.
    EXPECT_EQ(device->WorldPlacement(sprite.SpriteLayer()->Object()).tx, 20.0f);
    EXPECT_TRUE(sprite.Renderer());
    sprite.SetColor({200, 100, 50, 0});
    Frame();
    EXPECT_FALSE(sprite.Renderer());

    // The handle is saved while the sprite still has its layer, since removal gives the layer back
    // to the pool.
    const GfxHandle object = sprite.SpriteLayer()->Object();
    box.RemoveChild(&sprite);
    EXPECT_EQ(FInstancedSprite::PooledLayerCount(), 1);
    FInstancedSprite next(mesh, partition, 0);
    stage->AddChild(&next);
    Frame();
    ASSERT_TRUE(next.HasSpriteLayer());
    EXPECT_EQ(next.SpriteLayer()->Object(), object);
    EXPECT_TRUE(next.Renderer());
    // The object was last used with alpha 0 and not drawn. The new sprite sets no colour, so
    // opaque white and an active renderer show that nothing of the earlier state is left on the
    // pooled object.
    EXPECT_EQ(next.SpriteLayer()->Color(), Color32(255, 255, 255, 255));
    stage->RemoveChild(&next);
}
