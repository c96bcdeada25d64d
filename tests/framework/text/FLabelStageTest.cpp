// Labels on a stage over the recording device: what they write into their quad layer and when.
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
