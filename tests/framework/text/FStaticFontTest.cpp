#include "framework/text/FStaticFont.h"

#include "TestSupport.h"
#include "framework/FScreen.h"
#include "framework/text/FLabel.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// A font whose sheet is described in points (ratio 1, one texel a point): a space, A, B, T, the code 299, Thai
// tho thahan with its tone mark, and kerning pairs of which the later one for A-B wins.
constexpr const char* Config = R"(info face="t" size=20
common lineHeight=20 base=16 scaleW=0 scaleH=64 pages=1
chars count=7
char id=32 x=0 y=0 width=0 height=0 xoffset=3 yoffset=2 xadvance=5 letter="space"
char id=65 x=0 y=0 width=10 height=12 xoffset=1 yoffset=4 xadvance=11 letter="A"
char id=66 x=12 y=0 width=10 height=12 xoffset=1 yoffset=4 xadvance=11 letter="B"
char id=84 x=24 y=0 width=9 height=12 xoffset=0 yoffset=4 xadvance=9 letter="T"
char id=299 x=36 y=0 width=5 height=12 xoffset=0 yoffset=4 xadvance=6
char id=3607 x=44 y=0 width=8 height=10 xoffset=0 yoffset=6 xadvance=9
char id=3656 x=54 y=0 width=2 height=3 xoffset=-4 yoffset=0 xadvance=0
kernings count=2
kerning first=65 second=66 amount=-1
kerning first=65 second=66 amount=-3
kerning first=84 second=299 amount=-2
clusters count=1
cluster base=3607 xadvance=10 markcount=1 3656 9 -2
)";

class FStaticFontTest : public ::testing::Test {
protected:
    std::unique_ptr<FStaticFont> font = FStaticFont::FromConfigText("test-font", nullptr, Config);
    std::vector<FLetterQuadLine> lines;

    std::vector<FLetterQuadLine>& Lay(const std::string& text, FTextParams params = {},
                                      TextDirection direction = TextDirection::LEFT_TO_RIGHT) {
        font->GetQuadInfoForText(text, params, direction, lines);
        return lines;
    }
};

} // namespace

TEST_F(FStaticFontTest, ReadsGlyphsKerningAndClusters) {
    EXPECT_EQ(font->GlyphCount(), 8); // with the empty glyph under code 0
    EXPECT_FLOAT_EQ(font->lineHeight(), 20.0f);
    EXPECT_FLOAT_EQ(font->ConfigRatio(), 1.0f); // scaleW=0
    EXPECT_EQ(font->KerningCount(), 3);
    const FCharInfo* space = font->GetCharInfoForLetter(32);
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->offsetX, 0.0f); // the space's offsets are cleared
    EXPECT_EQ(font->GetCharInfoForLetter(65)->letter, "A");
    EXPECT_TRUE(font->GetCharInfoForLetter(3607)->usesDefaultLetterSpacing);
    EXPECT_FALSE(font->GetCharInfoForLetter(65)->usesDefaultLetterSpacing);
    ASSERT_TRUE(font->GetCharInfoForLetter(3607)->clusters);
    EXPECT_EQ(font->GetCharInfoForLetter(3607)->clusters->size(), 1u);
    EXPECT_EQ(font->GetCharInfoForLetter(90), nullptr);
}

TEST_F(FStaticFontTest, PlacesGlyphsWithKerningSpacingAndLeadingSpaces) {
    struct Case {
        const char* text;
        float spacing;
        std::vector<float> xs; // rect x of each quad
    };
    const Case cases[] = {
        {"A", 0.0f, {0.0f}},
        {"  A", 0.0f, {0.0f}},             // leading spaces take no room
        {"A B", 0.0f, {0.0f, 16.0f}},      // the space between words does
        {"AB", 2.0f, {0.0f, 10.0f}},       // the later A-B pair (-3) plus the spacing
        {"T\xC4\xAB", 2.0f, {0.0f, 7.0f}}, // T and code 299: kerned, no spacing
        {"AZA", 0.0f, {0.0f, 11.0f}},      // a missing glyph is skipped
    };
    for (const Case& c : cases) {
        const auto& laid = Lay(c.text, FTextParams(0.0f, c.spacing));
        ASSERT_EQ(laid.size(), 1u) << c.text;
        ASSERT_EQ(laid[0].letterCount, static_cast<int>(c.xs.size())) << c.text;
        for (std::size_t i = 0; i < c.xs.size(); ++i) {
            EXPECT_FLOAT_EQ(laid[0].quads[i].rect.x, c.xs[i]) << c.text << " quad " << i;
        }
    }
    // The glyph hangs below the line's top by its offset; the line spans one line step.
    const auto& laid = Lay("A");
    EXPECT_FLOAT_EQ(laid[0].quads[0].rect.y, -16.0f);
    EXPECT_FLOAT_EQ(laid[0].bounds.y, -20.0f);
    EXPECT_FLOAT_EQ(laid[0].bounds.height, 20.0f);
}

TEST_F(FStaticFontTest, EmptyLinesAndLineSteps) {
    auto& empty = Lay("");
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].letterCount, 0);
    EXPECT_FLOAT_EQ(empty[0].bounds.width, 0.0f);
    EXPECT_FLOAT_EQ(empty[0].bounds.height, -20.0f);

    font->LineHeightScale = 1.5f;
    auto& trailing = Lay("A\n", FTextParams(4.0f, 0.0f));
    ASSERT_EQ(trailing.size(), 2u);
    EXPECT_FLOAT_EQ(trailing[1].bounds.width, -36.0f); // its top: (20 + 4) x 1.5 down
    auto& two = Lay("A\nA", FTextParams(4.0f, 0.0f));
    EXPECT_FLOAT_EQ(two[1].bounds.yMax(), -36.0f);

    // Past 20 lines the text runs on in the last one.
    std::string many;
    for (int i = 0; i < 25; ++i) {
        many += "A\n";
    }
    EXPECT_EQ(Lay(many).size(), 20u);
}

TEST_F(FStaticFontTest, DrawsAClusterAtItsOffsetsAndAdvance) {
    const auto& laid = Lay("\xE0\xB8\x97\xE0\xB9\x88"
                           "A"); // tho thahan, mai ek, A
    ASSERT_EQ(laid[0].letterCount, 3);
    EXPECT_FLOAT_EQ(laid[0].quads[1].rect.x, 5.0f);  // 9 - 4
    EXPECT_FLOAT_EQ(laid[0].quads[1].rect.y, -1.0f); // lifted by 2
    EXPECT_FLOAT_EQ(laid[0].quads[2].rect.x, 11.0f); // after the cluster's advance of 10
    // A mark the font has no cluster for is drawn as an ordinary character.
    const auto& alone = Lay("A\xE0\xB9\x88");
    EXPECT_EQ(alone[0].letterCount, 2);
}

TEST_F(FStaticFontTest, RightToLeftLinesOccupyTheSameRange) {
    const auto& laid = Lay("AB", {}, TextDirection::RIGHT_TO_LEFT);
    ASSERT_EQ(laid[0].letterCount, 2);
    EXPECT_FLOAT_EQ(laid[0].bounds.x, 0.0f);
    EXPECT_EQ(laid[0].quads[0].charInfo->charID, 66); // reversed, placed from the right
    EXPECT_GT(laid[0].quads[0].rect.x, laid[0].quads[1].rect.x);
    EXPECT_FLOAT_EQ(laid[0].quads[0].rect.xMax(), laid[0].bounds.xMax());
}

TEST_F(FStaticFontTest, DamagedConfigurationsAreRefusedOrReadAsFarAsTheyGo) {
    EXPECT_THROW(FStaticFont::FromConfigText("x", nullptr, ""), CorvaneException);
    EXPECT_THROW(FStaticFont::FromConfigText("x", nullptr, "common lineHeight=20"), CorvaneException);
    // Counts far beyond the data, letters without quotes, pairs without a first code, a cluster on an unknown base.
    auto odd = FStaticFont::FromConfigText("x", nullptr,
                                           "chars count=99999999999\nchar id=65 width=abc letter=\"\nkernings "
                                           "count=-5\nkerning second=66 amount=2\ncluster base=7 markcount=900 1");
    EXPECT_EQ(odd->GlyphCount(), 2);
    EXPECT_EQ(odd->KerningCount(), 1);
    std::vector<FLetterQuadLine> laid;
    odd->GetQuadInfoForText("AA", {}, TextDirection::LEFT_TO_RIGHT, laid);
    EXPECT_EQ(laid[0].letterCount, 0); // no width: nothing drawn
}

TEST(FStaticFontConfig, MissingFileIsAFrameworkError) {
    try {
        FStaticFont font("x", nullptr, "Atlases/none/such-font", 0.0f, 0.0f, {});
        FAIL();
    } catch (const CorvaneException& e) {
        EXPECT_EQ(std::string(e.what()), "Couldn't find font config file Atlases/none/such-font");
    }
}

TEST(Cluster, MatchesTheBaseAndExactlyItsMarks) {
    Cluster two;
    two.marks = {'a', 'b'};
    const char32_t text[] = U"xabc";
    EXPECT_TRUE(two.MatchesCluster(text, 0, 3));
    EXPECT_FALSE(two.MatchesCluster(text, 0, 2));
    EXPECT_FALSE(two.MatchesCluster(text, 0, 4));
    EXPECT_FALSE(two.MatchesCluster(text, 1, 3)); // b, c follow
    Cluster none;
    EXPECT_TRUE(none.MatchesCluster(text, 2, 1));
    EXPECT_FALSE(none.MatchesCluster(text, 2, 2));
}

TEST(FFontPrepareText, PutsRightToLeftTextInDrawingOrder) {
    struct Case {
        std::u32string text;
        TextDirection direction;
        std::u32string expected;
    };
    const std::u32string arabic = U"\u0645\u0631\u062D\u0628\u0627";
    const Case cases[] = {
        {U"abc 123", TextDirection::LEFT_TO_RIGHT, U"abc 123"},
        {U"abc 123", TextDirection::RIGHT_TO_LEFT, U"321 cba"},
        {arabic + U" 12", TextDirection::RIGHT_TO_LEFT, arabic + U" 21"},
        {arabic + U" ab " + arabic, TextDirection::RIGHT_TO_LEFT, arabic + U" ba " + arabic},
        {U"ab.", TextDirection::RIGHT_TO_LEFT, U"ba."},
        {U"\u200F" + arabic + U"\u200F", TextDirection::RIGHT_TO_LEFT, arabic},
        {U"", TextDirection::RIGHT_TO_LEFT, U""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FFont::PrepareText(c.text, c.direction), c.expected);
    }
}

// A cluster whose face draws other glyphs in it: yo ying without its tail over sara u, and a tone mark moved left;
// the variants' codes lie in the private range, one of them missing from the sheet.
TEST(FStaticFontVariants, AClusterDrawsTheGlyphsItNamesAndItsOwnWhereTheSheetLacksThem) {
    const std::string variantBase = std::to_string(FFont::GlyphVariants + 138);
    const std::string variantMark = std::to_string(FFont::GlyphVariants + 40);
    const std::string missing = std::to_string(FFont::GlyphVariants + 41);
    const std::string config = "info face=\"t\" size=20\ncommon lineHeight=20 base=16 scaleW=0 scaleH=64 pages=1\n"
                               "chars count=5\n"
                               "char id=3597 x=0 y=0 width=9 height=14 xoffset=0 yoffset=6 xadvance=10\n"
                               "char id=3640 x=10 y=0 width=3 height=3 xoffset=-4 yoffset=16 xadvance=0\n"
                               "char id=3656 x=14 y=0 width=2 height=3 xoffset=-4 yoffset=0 xadvance=0\n"
                               "char id=" +
                               variantBase +
                               " x=20 y=0 width=9 height=10 xoffset=0 yoffset=6 xadvance=11\n"
                               "char id=" +
                               variantMark +
                               " x=30 y=0 width=2 height=3 xoffset=-6 yoffset=0 xadvance=0\n"
                               "clusters count=2\n"
                               "cluster base=3597 xadvance=11 markcount=1 3640 10 0 glyphs=" +
                               variantBase +
                               " 0\n"
                               "cluster base=3597 xadvance=10 markcount=1 3656 10 0 glyphs=" +
                               missing + " " + variantMark + "\n";
    const std::unique_ptr<FStaticFont> font = FStaticFont::FromConfigText("variants", nullptr, config);
    ASSERT_TRUE(font);
    std::vector<FLetterQuadLine> lines;

    font->GetQuadInfoForText("\xE0\xB8\x8D\xE0\xB8\xB8", FTextParams(), TextDirection::LEFT_TO_RIGHT, lines);
    ASSERT_EQ(lines[0].letterCount, 2);
    EXPECT_EQ(lines[0].quads[0].charInfo->charID, static_cast<int>(FFont::GlyphVariants + 138)); // tail-less
    EXPECT_FLOAT_EQ(lines[0].quads[0].rect.height, 10.0f);
    EXPECT_EQ(lines[0].quads[1].charInfo->charID, 3640); // the vowel's own glyph
    EXPECT_FLOAT_EQ(lines[0].quads[1].rect.x, 6.0f);     // 10 - 4

    font->GetQuadInfoForText("\xE0\xB8\x8D\xE0\xB9\x88", FTextParams(), TextDirection::LEFT_TO_RIGHT, lines);
    ASSERT_EQ(lines[0].letterCount, 2);
    EXPECT_EQ(lines[0].quads[0].charInfo->charID, 3597); // its variant is not on the sheet: its own glyph
    EXPECT_EQ(lines[0].quads[1].charInfo->charID, static_cast<int>(FFont::GlyphVariants + 40));
    EXPECT_FLOAT_EQ(lines[0].quads[1].rect.x, 4.0f); // 10 - 6
}

// Syllables drawn whole: ka with the long i and the anusvara in two glyphs (the sign joined with the anusvara),
// ka with the long i in its variant; the longest that the text holds wins, none is taken when a mark follows
// it, and lines that ask for more glyphs than characters, a glyph the sheet lacks or a line feed are dropped.
TEST(FStaticFontWholeClusters, ASyllableDrawsItsGlyphsWhereTheyStandAndMalformedOnesAreDropped) {
    const std::string iSign = std::to_string(FFont::GlyphVariants + 11);
    const std::string joined = std::to_string(FFont::GlyphVariants + 12);
    const std::string config =
        "info face=\"d\" size=20\ncommon lineHeight=20 base=16 scaleW=0 scaleH=64 pages=1\nchars count=6\n"
        "char id=2325 x=0 y=0 width=10 height=12 xoffset=1 yoffset=4 xadvance=11\n"
        "char id=2368 x=12 y=0 width=4 height=12 xoffset=0 yoffset=4 xadvance=5\n"
        "char id=2306 x=24 y=0 width=3 height=3 xoffset=-3 yoffset=0 xadvance=0\n"
        "char id=2381 x=28 y=0 width=3 height=3 xoffset=-3 yoffset=-14 xadvance=0\n"
        "char id=" + iSign + " x=36 y=0 width=6 height=14 xoffset=0 yoffset=2 xadvance=6\n"
        "char id=" + joined + " x=44 y=0 width=7 height=14 xoffset=0 yoffset=2 xadvance=7\n"
        "clusters count=5\n"
        "cluster base=2325 xadvance=17 markcount=2 2368 0 0 2306 0 0 draw=2 2325 0 0 " + joined + " 11 -1\n"
        "cluster base=2325 xadvance=17 markcount=1 2368 0 0 draw=3 2325 0 0 " + iSign + " 11 0 2306 1 1\n"
        "cluster base=2325 xadvance=17 markcount=1 2368 0 0 draw=2 2325 0 0 " + std::to_string(FFont::GlyphVariants + 99) + " 11 0\n"
        "cluster base=2325 xadvance=17 markcount=1 10 0 0 draw=1 2325 0 0\n"
        "cluster base=2325 xadvance=16 markcount=1 2368 0 0 draw=2 2325 0 0 " + iSign + " 11 0\n";
    const std::unique_ptr<FStaticFont> font = FStaticFont::FromConfigText("whole", nullptr, config);
    ASSERT_TRUE(font);
    ASSERT_TRUE(font->GetCharInfoForLetter(2325)->clusters);
    EXPECT_EQ(font->GetCharInfoForLetter(2325)->clusters->size(), 2u); // the three malformed lines are dropped
    std::vector<FLetterQuadLine> lines;

    font->GetQuadInfoForText("\xE0\xA4\x95\xE0\xA5\x80\xE0\xA4\x82\xE0\xA4\x95", FTextParams(),
                             TextDirection::LEFT_TO_RIGHT, lines); // kii with anusvara, then ka
    ASSERT_EQ(lines[0].letterCount, 3);
    EXPECT_EQ(lines[0].quads[1].charInfo->charID, static_cast<int>(FFont::GlyphVariants + 12));
    EXPECT_FLOAT_EQ(lines[0].quads[1].rect.x, 10.0f);  // pen -1, then 11
    EXPECT_FLOAT_EQ(lines[0].quads[1].rect.y, -15.0f); // 1 up of its place: -(-1) - 2 - 14
    EXPECT_FLOAT_EQ(lines[0].quads[2].rect.x, 17.0f);  // after the syllable's advance of 17, less 1 + 1

    font->GetQuadInfoForText("\xE0\xA4\x95\xE0\xA5\x80", FTextParams(), TextDirection::LEFT_TO_RIGHT, lines);
    ASSERT_EQ(lines[0].letterCount, 2);
    EXPECT_EQ(lines[0].quads[1].charInfo->charID, static_cast<int>(FFont::GlyphVariants + 11));

    // With a virama after it the shorter syllable is not whole: its letters are drawn one by one.
    font->GetQuadInfoForText("\xE0\xA4\x95\xE0\xA5\x80\xE0\xA5\x8D", FTextParams(), TextDirection::LEFT_TO_RIGHT,
                             lines);
    ASSERT_EQ(lines[0].letterCount, 3);
    EXPECT_EQ(lines[0].quads[1].charInfo->charID, 2368);
}
