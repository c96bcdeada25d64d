// Labels on a stage over the recording device: what they write into their quad layer and when.
#include "framework/FAtlas.h"
#include "framework/FAtlasElement.h"
#include "framework/FrameworkTestSupport.h"
#include "framework/text/FLabel.h"
#include "framework/text/FStaticFont.h"

#include <gtest/gtest.h>

namespace {

class FLabelStageTest : public FrameworkTest {
protected:
    std::unique_ptr<FStaticFont> font =
        FStaticFont::FromConfigText("f", nullptr,
                                    "common lineHeight=20 base=16 scaleW=0\nchars count=2\n"
                                    "char id=65 width=10 height=12 xoffset=0 yoffset=4 xadvance=10\n"
                                    "char id=66 width=10 height=12 xoffset=0 yoffset=4 xadvance=10");
};

} // namespace

TEST_F(FLabelStageTest, DrawsOnePaddedQuadPerGlyphWithTheCombinedAlpha) {
    FStage stage("labels");
    const int partition = stage.renderer().AddPartition("p", false, -1);
    corvane->AddStage(&stage);
    FLabel label(font.get(), "AB", TextDirection::LEFT_TO_RIGHT, partition, 0);
    label.SetColor({10, 20, 30, 255});
    label.SetAlpha(128);
    stage.AddChild(&label);
    Frame();
    FFacetRenderLayer* layer = label.renderLayer();
    ASSERT_NE(layer, nullptr);
    const auto* data = device->Data(layer->engineMesh());
    ASSERT_NE(data, nullptr);
    ASSERT_GE(data->vertices.size(), 8u);
    EXPECT_EQ(data->colors[0], Color32(10, 20, 30, 128));
    // "AB" is 20 wide, centred: A's box from -10, grown by the glyph padding of 1.
    EXPECT_FLOAT_EQ(data->vertices[0].x, -11.0f);
    EXPECT_FLOAT_EQ(data->vertices[4].x, -1.0f);

    // The same glyph count again rewrites the label's quads in place.
    label.SetText("BA", TextDirection::LEFT_TO_RIGHT);
    Frame();
    EXPECT_EQ(label.renderLayer(), layer);
    EXPECT_EQ(label.facetCount(), 2);
    stage.RemoveAllChildren();
    corvane->RemoveStage(&stage);
}

// A font whose characters take two textures: "A" on the first page, "B" on the second. A label draws each glyph
// from its own page's atlas, with that texture's coordinates, and a text that leaves a page empties its quads.
TEST_F(FLabelStageTest, DrawsTheGlyphsOfEachPageFromThatPagesAtlas) {
    FAtlas first("first", nullptr, 0, 64, 64);
    FAtlas second("second", nullptr, 0, 32, 32);
    std::unique_ptr<FStaticFont> paged = FStaticFont::FromConfigText(
        "paged", {&first.AddElement("paged", 0, 0, 64, 64), &second.AddElement("paged-1", 0, 0, 32, 32)},
        "common lineHeight=20 base=16 scaleW=64 pages=2\n"
        "page id=0 file=\"sheets/paged\"\npage id=1 file=\"sheets/paged-1\"\n"
        "chars count=2\n"
        "char id=65 x=0 y=0 width=10 height=12 xoffset=0 yoffset=4 xadvance=10 page=0\n"
        "char id=66 x=16 y=0 width=8 height=12 xoffset=0 yoffset=4 xadvance=10 page=1");
    EXPECT_EQ(paged->pageCount(), 2);
    FStage stage("labels");
    const int partition = stage.renderer().AddPartition("p", false, -1);
    corvane->AddStage(&stage);
    FLabel label(paged.get(), "ABB", TextDirection::LEFT_TO_RIGHT, partition, 0);
    stage.AddChild(&label);
    Frame();
    EXPECT_EQ(label.facetCount(), 1);
    EXPECT_EQ(label.ExtraPageFacetCount(), 2);
    FFacetRenderLayer* own = label.pageRenderLayer(0);
    FFacetRenderLayer* next = label.pageRenderLayer(1);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(own->Context().atlas, &first);
    EXPECT_EQ(next->Context().atlas, &second);
    const auto* ownData = device->Data(own->engineMesh());
    const auto* nextData = device->Data(next->engineMesh());
    ASSERT_NE(ownData, nullptr);
    ASSERT_NE(nextData, nullptr);
    ASSERT_GE(nextData->vertices.size(), 8u);
    // "ABB" is 28 wide, centred: A from -14, the Bs from -4 and 6, each grown by the padding of 1.
    EXPECT_FLOAT_EQ(ownData->vertices[0].x, -15.0f);
    EXPECT_FLOAT_EQ(nextData->vertices[0].x, -5.0f);
    EXPECT_FLOAT_EQ(nextData->vertices[4].x, 5.0f);
    // B's box on the 32-texel page, one texel of padding outside it.
    EXPECT_FLOAT_EQ(nextData->uvs[0].x, 15.0f / 32.0f);
    EXPECT_FLOAT_EQ(nextData->uvs[1].x, 25.0f / 32.0f);

    label.SetText("AA", TextDirection::LEFT_TO_RIGHT);
    Frame();
    EXPECT_EQ(label.facetCount(), 2);
    EXPECT_EQ(label.ExtraPageFacetCount(), 0);
    label.SetText("BA", TextDirection::LEFT_TO_RIGHT);
    Frame();
    EXPECT_EQ(label.ExtraPageFacetCount(), 1);
    stage.RemoveAllChildren();
    EXPECT_EQ(label.pageRenderLayer(1), nullptr);
    corvane->RemoveStage(&stage);
}
