// Labels drawn for real with the baked fonts (SDL's offscreen driver, OpenGL ES 3 on llvmpipe), read back and
// compared with the stored images tests/data/labels_<case>.png; QUELMIR_UPDATE_IMAGES=1 writes them anew. Each
// frame is also saved as labels_<case>_actual.png in the temporary folder.

#include "ImageCompare.h"
#include "LeakCheckPause.h"
#include "TestSupport.h"
#include "base/BuildFlags.h"
#include "engine/Engine.h"
#include "engine/GlDevice.h"
#include "engine/OffscreenGlContext.h"
#include "engine/PngImage.h"
#include "framework/Corvane.h"
#include "framework/FAtlasManager.h"
#include "framework/FFacetRenderLayer.h"
#include "framework/FStage.h"
#include "framework/Scene.h"
#include "framework/text/FFontLibrary.h"
#include "framework/text/FLabel.h"
#include "framework/text/FontDatabase.h"
#include "text/LocaleDatabase.h"

#include <SDL.h>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

constexpr int Width = 512;
constexpr int Height = 512;

struct LabelCase {
    const char* charset;
    const char* text;
    TextDirection direction;
    Color32 color;
};

// One line of text per locale the edition shows, two lines each, centred under each other.
const LabelCase Locales[] = {
    {"zh-hans", "奎米尔\n周一 周二 柏林", TextDirection::LEFT_TO_RIGHT, {200, 40, 40, 255}},
    {"latin", "Quelmir\nMonday, Tuesday", TextDirection::LEFT_TO_RIGHT, {30, 30, 30, 255}},
    {"thai", "วันจันทร์\nวันพฤหัสบดี วันศุกร์", TextDirection::LEFT_TO_RIGHT, {40, 120, 40, 255}},
    {"arabic", "الاثنين\nالثلاثاء 12", TextDirection::RIGHT_TO_LEFT, {30, 60, 200, 255}},
    {"cyrillic", "Понедельник\nВторник, Среда", TextDirection::LEFT_TO_RIGHT, {140, 40, 160, 255}},
    {"ja", "クエルミル\n月曜日 火曜日", TextDirection::LEFT_TO_RIGHT, {200, 110, 20, 255}},
};

struct DrawnLabel {
    std::string font;
    std::string text;
    TextDirection direction;
    Color32 color;
    Vector2 position;
    FTextParams params;
    int furtherPageQuads = 0; // glyphs drawn from the font's pages past the first
};

// Draws the labels with the baked fonts of `suffix` on a white screen of Width x Height pixels (1024 x 1024 points
// at "sd", the same points at twice the texels at "hd") and returns the picture.
PngImage Draw(const char* suffix, const std::vector<std::string>& charsets, const std::vector<DrawnLabel>& labels) {
    PngImage picture;
    OffscreenGlContext gl(Width, Height);
    if (!gl.Ok()) {
        return picture;
    }
    auto device = std::make_shared<GlDevice>();
    Engine::Get().SetGraphics(device);
    Engine::Get().SetScreen(std::make_shared<NullScreen>(Width, Height));
    {
        Corvane corvane;
        CorvaneParams params(true, true, false, false, true);
        // One point a pixel at both levels; "hd" reads its sheets at two texels a point.
        params.AddResolutionLevel(std::string(suffix) == "sd" ? Width : Width / 2, 1.0f, 1.0f, "sd");
        params.AddResolutionLevel(Width, 1.0f, 2.0f, "hd");
        params.backgroundColor = Color::White();
        corvane.Init(params);
        EXPECT_EQ(Corvane::resourceSuffix, suffix);
        Scene scene;
        {
            FontDatabase fonts;
            fonts.LoadFonts();
            for (const std::string& charset : charsets) {
                fonts.LoadCharset(charset);
            }
            std::vector<std::unique_ptr<FLabel>> drawn;
            for (const DrawnLabel& l : labels) {
                FFont* font = FFontLibrary::Instance().FindFont(l.font);
                EXPECT_NE(font, nullptr) << l.font;
                if (!font) {
                    continue;
                }
                auto label =
                    std::make_unique<FLabel>(font, l.text, l.params, l.direction, scene.MenuGeoPartitionId(), 1);
                EXPECT_EQ(label->ExtraPageFacetCount(), l.furtherPageQuads) << l.font << " " << l.text;
                label->SetColor(l.color);
                label->SetPosition(l.position.x, l.position.y);
                scene.OverlayStage().AddChild(label.get());
                drawn.push_back(std::move(label));
            }
            for (int frame = 0; frame < 2; ++frame) {
                Engine::Get().Time().BeginFrame(1.0f / 60.0f);
                corvane.Update();
                corvane.LateUpdate();
            }
            device->Render(Width, Height);
            picture.width = Width;
            picture.height = Height;
            EXPECT_TRUE(device->ReadPixels(0, 0, Width, Height, picture.rgba));
            scene.OverlayStage().RemoveAllChildren();
            drawn.clear();
        }
    }
    FQuadRenderLayer::ClearMeshPool();
    FTriangleRenderLayer::ClearMeshPool();
    Engine::Get().SetGraphics(nullptr);
    Engine::Get().SetScreen(std::make_shared<NullScreen>());
    return picture;
}

class LabelImageTest : public ::testing::TestWithParam<const char*> {
protected:
    GlobalStateGuard guard;
};

} // namespace

// Two-line labels centred under each other in each script, at both resolution levels: each level draws the same
// points from its own sheets.
TEST_P(LabelImageTest, CentresMultiLineLabelsInEveryScript) {
    [[maybe_unused]] LeakCheckPause pause;
    std::vector<std::string> charsets;
    std::vector<DrawnLabel> labels;
    float y = 212.0f;
    for (const LabelCase& c : Locales) {
        charsets.push_back(c.charset);
        labels.push_back({std::string("helvetica-24-bold-") + c.charset, c.text, c.direction, c.color, {0.0f, y}, {}});
        y -= 84.0f;
    }
    const PngImage picture = Draw(GetParam(), charsets, labels);
    if (picture.width == 0) {
        GTEST_SKIP() << "no OpenGL ES 3 context: " << SDL_GetError();
    }
    EXPECT_MATCHES_STORED_IMAGE(picture, std::string("labels_scripts_") + GetParam());
}

INSTANTIATE_TEST_SUITE_P(Levels, LabelImageTest, ::testing::Values("sd", "hd"));

// The four largest Chinese sizes at "hd", whose characters take more than one texture: each line mixes characters
// of the sheet's first page with some of its further pages (the 110-point line one of each of its three).
TEST(LabelImage, LargeChineseSizesDrawCharactersOfEveryPage) {
    [[maybe_unused]] LeakCheckPause pause;
    GlobalStateGuard guard;
    const std::vector<DrawnLabel> labels = {
        {"helvetica-110-bold-zh-hans", "高颜说", TextDirection::LEFT_TO_RIGHT, {200, 40, 40, 255}, {0, 180}, {}, 2},
        {"helvetica-100-bold-zh-hans", "首麻龄", TextDirection::LEFT_TO_RIGHT, {30, 30, 30, 255}, {0, 60}, {}, 2},
        {"helvetica-90-bold-zh-hans", "高陡陵", TextDirection::LEFT_TO_RIGHT, {40, 120, 40, 255}, {0, -55}, {}, 2},
        {"helvetica-85-bold-zh-hans", "高跑跳", TextDirection::LEFT_TO_RIGHT, {30, 60, 200, 255}, {0, -165}, {}, 2},
    };
    const PngImage picture = Draw("hd", {"zh-hans"}, labels);
    if (picture.width == 0) {
        GTEST_SKIP() << "no OpenGL ES 3 context: " << SDL_GetError();
    }
    EXPECT_MATCHES_STORED_IMAGE(picture, "labels_large_chinese_hd");
}

// Letter spacing and line height as labels set them, kerned pairs, Thai clusters and a right-to-left line with
// digits, side by side with the plain setting.
TEST(LabelImage, SpacingKerningClustersAndRightToLeft) {
    [[maybe_unused]] LeakCheckPause pause;
    GlobalStateGuard guard;
    const std::vector<DrawnLabel> labels = {
        {"helvetica-30-bold-latin", "AVATAR To", TextDirection::LEFT_TO_RIGHT, {30, 30, 30, 255}, {-128, 215}, {}},
        {"helvetica-30-bold-latin",
         "AVATAR To",
         TextDirection::LEFT_TO_RIGHT,
         {200, 40, 40, 255},
         {128, 215},
         FTextParams(0.0f, 6.0f)},
        {"helvetica-22-regular-latin",
         "Line height\nas given",
         TextDirection::LEFT_TO_RIGHT,
         {30, 30, 30, 255},
         {-128, 120},
         {}},
        {"helvetica-22-regular-latin",
         "Line height\nas given",
         TextDirection::LEFT_TO_RIGHT,
         {40, 120, 40, 255},
         {128, 120},
         FTextParams(12.0f, 0.0f)},
        {"helvetica-72-bold-thai", "ที่นี่ สั้น", TextDirection::LEFT_TO_RIGHT, {40, 120, 40, 255}, {0, 20}, {}},
        {"helvetica-30-bold-arabic",
         "الخميس 2026 Quelmir",
         TextDirection::RIGHT_TO_LEFT,
         {30, 60, 200, 255},
         {0, -80},
         {}},
        {"helvetica-24-regular-zh-hans",
         "周一 Quelmir 2026",
         TextDirection::LEFT_TO_RIGHT,
         {200, 40, 40, 255},
         {0, -170},
         {}},
    };
    const PngImage picture = Draw("hd", {"latin", "thai", "arabic", "zh-hans"}, labels);
    if (picture.width == 0) {
        GTEST_SKIP() << "no OpenGL ES 3 context: " << SDL_GetError();
    }
    EXPECT_MATCHES_STORED_IMAGE(picture, "labels_layout");
}

// Player names in any script, drawn by the dynamic font from its chain of faces (right to left where the script
// is), laid out again once the font's update has drawn their characters.
TEST(LabelImage, DynamicFontDrawsNamesInEveryScript) {
    [[maybe_unused]] LeakCheckPause pause;
    GlobalStateGuard guard;
    const char* font = "Helvetica-dynamic-24-regular";
    const std::vector<DrawnLabel> labels = {
        {font, "Zoë Ørjansen", TextDirection::LEFT_TO_RIGHT, {30, 30, 30, 255}, {-128, 200}, {}},
        {font, "Дмитрий Ωμέγα", TextDirection::LEFT_TO_RIGHT, {140, 40, 160, 255}, {128, 200}, {}},
        {font, "李雷 韓梅梅", TextDirection::LEFT_TO_RIGHT, {200, 40, 40, 255}, {-128, 120}, {}},
        {font, "김민준 さくら", TextDirection::LEFT_TO_RIGHT, {200, 110, 20, 255}, {128, 120}, {}},
        {font, "สมชาย ใจดี", TextDirection::LEFT_TO_RIGHT, {40, 120, 40, 255}, {-128, 40}, {}},
        {font, "देवनागरी", TextDirection::LEFT_TO_RIGHT, {30, 60, 200, 255}, {128, 40}, {}},
        {font, "שרה 77", TextDirection::RIGHT_TO_LEFT, {30, 60, 200, 255}, {-128, -40}, {}},
        {font, "محمد 42", TextDirection::RIGHT_TO_LEFT, {30, 60, 200, 255}, {128, -40}, {}},
        {"Helvetica-dynamic-80-bold", "Ана 99", TextDirection::LEFT_TO_RIGHT, {30, 30, 30, 255}, {0, -160}, {}},
    };
    const PngImage picture = Draw("hd", {}, labels);
    if (picture.width == 0) {
        GTEST_SKIP() << "no OpenGL ES 3 context: " << SDL_GetError();
    }
    EXPECT_MATCHES_STORED_IMAGE(picture, "labels_dynamic");
}
