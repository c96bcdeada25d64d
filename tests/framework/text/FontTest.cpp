/*
 * Checks font naming and spacing, the choice of sheet for a locale, and the layout labels take
 * from their font. Sheets are built from short configuration strings with no atlas element, so
 * expected widths follow from the numbers in those strings. A label hands its text to the font's
 * GetQuadInfoForText and keeps the resulting lines. A counting font shows when that call happens,
 * and the dynamic font adds deferred character requests. The font library is shared between tests,
 * so what is added to it must be removed again.
 */
#include "framework/text/Font.h"

#include "TestSupport.h"
#include "base/JSON.h"
#include "framework/FScreen.h"
#include "framework/text/FDynamicFont.h"
#include "framework/text/FFontLibrary.h"
#include "framework/text/FLabel.h"
#include "framework/text/FStaticFont.h"
#include "framework/text/FontDatabase.h"
#include "text/Locale.h"

#include <gtest/gtest.h>

TEST(Font, NamesAndLetterSpacing) {
    EXPECT_EQ(Font(Font::Helvetica, 110, Font::Style::Bold, true).Name(), "helvetica-110-bold");
    EXPECT_EQ(Font(Font::Helvetica, 24, Font::Style::Regular, true).GetName("latin"), "helvetica-24-regular-latin");
    // The constructor taking a font path puts "dynamic" between family and size; the others give
    // family, size and style, to which GetName appends the charset.
    EXPECT_EQ(Font("Helvetica", "Fonts/x", 24, Font::Style::Regular).Name(), "Helvetica-dynamic-24-regular");
    struct Case {
        int size;
        float resourceScale;
        float spacing;
    };
    // Each expected spacing is the size times a factor that varies with size and resource scale:
    // 24 at scale 1 gives 24 * -0.04 = -0.96, at scale 2 24 * -0.01 = -0.24. At size 15 the sign
    // even changes, from -0.45 to 0.15.
    const Case cases[] = {{24, 1.0f, -0.96f}, {24, 2.0f, -0.24f}, {110, 2.0f, -4.4f}, {110, 1.0f, -5.5f},
                          {15, 1.0f, -0.45f}, {15, 2.0f, 0.15f},  {30, 2.0f, -0.9f},  {45, 2.0f, -1.125f}};
    for (const Case& c : cases) {
        EXPECT_NEAR(Font::LetterSpacing(c.size, c.resourceScale), c.spacing, 1e-5f) << c.size;
    }
    EXPECT_FLOAT_EQ(Font::LineHeightScaleFor("thai"), 1.38f);
    EXPECT_FLOAT_EQ(Font::LineHeightScaleFor("zh-hans"), 1.2f);
    EXPECT_FLOAT_EQ(Font::LineHeightScaleFor("latin"), 1.05f);
}

TEST(Font, FallsBackToTheDefaultCharsetsSheet) {
    FFontLibrary& library = FFontLibrary::Instance();
    // The destructor empties the shared library on every way out, including the early return of a
    // failed ASSERT, so the sheet added below can't reach later tests.
    struct Empty {
        ~Empty() {
            FFontLibrary::Instance().UnloadAll();
            FFontLibrary::Instance().ReleaseRetired();
        }
    } empty;
    std::shared_ptr<Locale> thai = Locale::FromJSON(
        *JSON::ToDictionary(JSON::LoadFromString(R"({"id": "th", "charset": "thai", "stringTable": {}})")));
    ASSERT_TRUE(thai);
    const Font font(Font::Helvetica, 24, Font::Style::Regular, true);
    EXPECT_EQ(font.GetFFont(*thai), nullptr); // nothing loaded: no font, no crash
    EXPECT_EQ(font.GetTextWidth(*thai, "x"), 0.0f);
    // Asking the library by exact name throws, where GetFFont above answers null for the same
    // absent sheet.
    EXPECT_THROW(library.GetFontWithName("helvetica-24-regular-thai"), CorvaneException);

    library.Add("helvetica-24-regular-latin",
                FStaticFont::FromConfigText("helvetica-24-regular-latin", nullptr,
                                            "common lineHeight=20 base=16 scaleW=0\nchars count=1\n"
                                            "char id=120 width=10 height=12 xoffset=0 yoffset=4 xadvance=11"));
    FFont* latin = library.FindFont("helvetica-24-regular-latin");
    EXPECT_EQ(font.GetFFont(*thai), latin); // the thai sheet is missing: the latin one sets the text
    // The first x contributes its advance, 11, and the last only its width, 10, so the sum is 21
    // rather than 22.
    EXPECT_FLOAT_EQ(font.GetTextWidth(*thai, "xx"), 21.0f);
}

TEST(FLabel, AlignsEachLineAndKeepsItsTextRect) {
    auto font = FStaticFont::FromConfigText("f", nullptr,
                                            "common lineHeight=20 base=16 scaleW=0\nchars count=1\n"
                                            "char id=65 width=10 height=12 xoffset=0 yoffset=4 xadvance=10");
    FLabel label(font.get(), "A\nAA", TextDirection::LEFT_TO_RIGHT, 0, 0);
    const auto& lines = label.letterQuadLines();
    ASSERT_EQ(label.LineCount(), 2);
    EXPECT_FLOAT_EQ(lines[0].quads[0].topLeft.x, -5.0f); // each line centred on x = 0
    EXPECT_FLOAT_EQ(lines[1].quads[0].topLeft.x, -10.0f);
    // The rect spans the widest line, "AA" at 10 + 10 = 20, and two lines of 20 in height.
    const Rect rect = label.textRect();
    EXPECT_FLOAT_EQ(rect.x, -10.0f);
    EXPECT_FLOAT_EQ(rect.width, 20.0f);
    EXPECT_FLOAT_EQ(rect.height, 40.0f * 1.0f);

    label.SetAlignment(FLabelAlignment::Left);
    EXPECT_EQ(label.alignment(), FLabelAlignment::Left);
    EXPECT_FLOAT_EQ(label.textRect().x, 0.0f);
    // Custom alignment must leave the anchor as set, so a value differing from the left
    // alignment's is chosen first.
    label.SetAnchorX(0.25f);
    label.SetAlignment(FLabelAlignment::Custom);
    EXPECT_FLOAT_EQ(label.anchorX(), 0.25f);
    EXPECT_EQ(label.alignment(), FLabelAlignment::Custom);
    EXPECT_THROW(label.boundsRect(), CorvaneException);
    EXPECT_EQ(label.ToString(), "[FLabel Text=A\nAA]");
}

namespace {

// Counts the layouts asked of it.
class CountingFont : public FFont {
public:
    CountingFont() : FFont("counting", nullptr) {}
    int layouts = 0;
    int changes = 0;
    const FCharInfo* GetCharInfoForLetter(char32_t) override { return nullptr; }
    void GetQuadInfoForText(std::string_view, const FTextParams&, TextDirection,
                            std::vector<FLetterQuadLine>& lines) override {
        ++layouts;
        // Hands the label one line without letters, enough for it to work on a layout result.
        lines.resize(1);
    }
    void HandleLabelChanged(FLabel*) override { ++changes; }
    float lineHeight() const override { return 10.0f; }
};

} // namespace

TEST(FLabel, SameTextAgainDoesNothingAndAnotherFontClearsTheText) {
    CountingFont font;
    FLabel label(&font, "hello", TextDirection::LEFT_TO_RIGHT, 0, 0);
    EXPECT_EQ(font.layouts, 1);
    label.SetText("hello", TextDirection::LEFT_TO_RIGHT);
    EXPECT_EQ(font.layouts, 1);
    EXPECT_EQ(font.changes, 0);
    label.SetText("hello", TextDirection::RIGHT_TO_LEFT);
    EXPECT_EQ(font.layouts, 2);
    label.SetText("other", TextDirection::RIGHT_TO_LEFT);
    // The change of direction and the new text together have notified the font once.
    EXPECT_EQ(font.changes, 1);

    CountingFont second;
    label.SetFont(&second);
    EXPECT_EQ(label.GetText(), "");
    // This is the text and direction the label began with; it is laid out again because SetFont
    // emptied the text. The count of one also covers SetFont itself.
    label.SetText("hello", TextDirection::LEFT_TO_RIGHT);
    EXPECT_EQ(second.layouts, 1);
}

// The dynamic font over the built face chain: line steps, spaces and batched character requests.
TEST(FDynamicFont, LaysOutFromTheFaceChainAndBatchesRequests) {
    GlobalStateGuard guard;
    std::unique_ptr<FDynamicFont> font;
    // Construction throws when the faces can't be had, which skips the test instead of failing it.
    try {
        font = std::make_unique<FDynamicFont>("d", FontDatabase::DynamicFontResource, 24, false, 0.0f, 0.0f,
                                              FTextParams());
    } catch (const CorvaneException& e) {
        GTEST_SKIP() << "no dynamic font faces built: " << e.what();
    }
    std::vector<FLetterQuadLine> lines;
    font->GetQuadInfoForText("A B\nC", FTextParams(3.0f, 0.0f), TextDirection::LEFT_TO_RIGHT, lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].letterCount, 3); // the space too
    EXPECT_FLOAT_EQ(lines[1].bounds.yMax(), -30.0f);
    EXPECT_GT(lines[0].bounds.width, 20.0f);

    FLabel first(font.get(), "Ana", TextDirection::LEFT_TO_RIGHT, 0, 0);
    FLabel second(font.get(), "李雷", TextDirection::LEFT_TO_RIGHT, 0, 0);
    font->AddLabel(&first);
    font->AddLabel(&second);
    // Settles what the initial texts asked for, so that the count taken below concerns the new
    // texts alone.
    font->Update();
    first.SetText("Zoë", TextDirection::LEFT_TO_RIGHT);
    second.SetText("Дима", TextDirection::LEFT_TO_RIGHT);
    EXPECT_TRUE(font->RegenerateCharacters());
    // Read after RegenerateCharacters, so the difference measures Update alone.
    const int before = font->RequestCount();
    font->Update();
    EXPECT_EQ(font->RequestCount(), before + 1); // one request for both texts
    EXPECT_FALSE(font->RegenerateCharacters());
    // Letters are counted as characters, not UTF-8 bytes, which would give 4 and 8 here.
    EXPECT_EQ(first.letterQuadLines()[0].letterCount, 3);
    EXPECT_EQ(second.letterQuadLines()[0].letterCount, 4);
    // The font was given pointers to these labels, and as later locals they are destroyed before
    // it, so they are taken out first.
    font->RemoveLabel(&first);
    font->RemoveLabel(&second);
}
