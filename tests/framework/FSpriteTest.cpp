/*
 * Follows a sprite from its setters through a frame to the vertices, texture coordinates and
 * colours recorded by the device. Sprites on the same atlas and partition share one layer, so a
 * sprite's data is found by its first facet index in that layer's mesh. Setters alone don't reach
 * the device; Frame has to run before the recorded data is compared.
 */
#include "framework/FSprite.h"

#include "FrameworkTestSupport.h"
#include "framework/FAtlasElement.h"

TEST_F(FrameworkTest, SpritesWriteTheirElementsQuadInStageSpaceAndShareTheAtlassLayer) {
    FStage stage("s");
    const int partition = stage.renderer().AddPartition("p", false, -1);
    corvane->AddStage(&stage);
    FAtlasElement* white = Corvane::whiteElement;
    ASSERT_NE(white, nullptr);
    const Vector2 size = white->sourceSize;
    ASSERT_GT(size.x, 0.0f);

    FSprite sprite(white, partition, 0);
    // The default anchor is the centre, so the local rectangle starts at minus half the size.
    EXPECT_EQ(sprite.textureRect(), Rect(-size.x / 2, -size.y / 2, size.x, size.y));
    sprite.SetAnchor(0.0f, 0.0f); // the quad's bottom-left corner at the origin
    EXPECT_EQ(sprite.textureRect(), Rect(0, 0, size.x, size.y));
    // Width is set through the scale: ten times the source width makes scaleX 10, while
    // textureRect stays in unscaled units.
    sprite.SetWidth(size.x * 10.0f);
    EXPECT_FLOAT_EQ(sprite.scaleX(), 10.0f);
    EXPECT_FLOAT_EQ(sprite.width(), size.x * 10.0f);
    sprite.SetPosition(5.0f, 7.0f);
    sprite.SetColor({10, 20, 30, 200});
    sprite.SetAlpha(128);
    FSprite second(white, partition, 0);
    second.SetPosition(-40.0f, 0.0f);
    stage.AddChild(&sprite);
    stage.AddChild(&second);
    Frame();

    FFacetRenderLayer* layer = sprite.renderLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(second.renderLayer(), layer) << "one layer (one draw call) for an atlas";
    const auto* data = device->Data(layer->engineMesh());
    ASSERT_NE(data, nullptr);
    // A quad facet owns four vertices, so facet 3 would start at vertex 12.
    const std::size_t first = static_cast<std::size_t>(sprite.firstFacetIndex()) * 4;
    // Top-left, top-right, bottom-right, bottom-left of the quad, under the sprite's matrix.
    EXPECT_EQ(data->vertices[first + 0], Vector3(5.0f, 7.0f + size.y, 0.0f));
    EXPECT_EQ(data->vertices[first + 1], Vector3(5.0f + size.x * 10.0f, 7.0f + size.y, 0.0f));
    EXPECT_EQ(data->vertices[first + 2], Vector3(5.0f + size.x * 10.0f, 7.0f, 0.0f));
    EXPECT_EQ(data->uvs[first + 0], white->uvTopLeft);
    EXPECT_EQ(data->uvs[first + 2], white->uvBottomRight);
    // The colour's alpha and the separate alpha multiply as bytes: 200 * 128 / 255 is 100 after
    // truncation.
    EXPECT_EQ(data->colors[first], Color32(10, 20, 30, static_cast<std::uint8_t>(200 * 128 / 255)));

    // The count is saved first, because the next frame must upload the new colour without sending
    // the vertices again.
    const int vertexUploads = data->vertexUploads;
    sprite.SetColor({200, 20, 30, 255});
    Frame();
    EXPECT_EQ(data->vertexUploads, vertexUploads) << "a colour alone uploads colours";
    EXPECT_EQ(data->colors[first].r, 200);
    stage.RemoveChild(&sprite);
    stage.RemoveChild(&second);
}

TEST_F(FrameworkTest, ASpriteOfAnUnknownElementDrawsNothing) {
    FStage stage("s");
    const int partition = stage.renderer().AddPartition("p", false, -1);
    corvane->AddStage(&stage);
    FSprite sprite("no such element", partition, 0);
    // A name that isn't found leaves the element null, and the frame below must get through the
    // null without a layer being asked for.
    EXPECT_EQ(sprite.element(), nullptr);
    EXPECT_EQ(sprite.textureRect(), Rect());
    stage.AddChild(&sprite);
    Frame();
    stage.RemoveChild(&sprite);
}
