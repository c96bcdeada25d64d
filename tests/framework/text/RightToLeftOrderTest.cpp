/*
 * Checks that right-to-left letters end up in the right visual order, in two ways. The first test
 * compares the code points that FFont::PrepareText returns with orders written out by hand. The
 * second, built only where QUELMIR_HAS_HARFBUZZ is set, lays real names out in a made-up font of
 * equal boxes, reads the letters back by their x positions and compares them with the order
 * HarfBuzz gives the same name. Marks are left out on both sides of that comparison, so it covers
 * letters only.
 */
#include "framework/text/FStaticFont.h"

#include "TestSupport.h"
#include "base/Utf8.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

#if QUELMIR_HAS_HARFBUZZ
#include <hb.h>
#endif

namespace {

// The expected strings are in the order the layout places characters, which runs from the right in
// right-to-left text. So Hebrew stays as typed there, while "12" must become "21": the 2 is placed
// first, the 1 to its left, and the reader sees 12. In left-to-right text the Hebrew span is
// reversed instead, from its first to its last right-to-left letter, with numbers inside it kept
// and each point still following its own letter.
TEST(RightToLeftOrder, HebrewRunsKeepTheirOrderAndTurnRoundInLeftToRightText) {
    struct Case {
        const char* what;
        std::u32string text;
        TextDirection direction;
        std::u32string expected;
    };
    const std::u32string david = U"\u05D3\u05D5\u05D3";                    // dalet vav dalet (reads the same both ways)
    const std::u32string sarah = U"\u05E9\u05E8\u05D4";                    // shin resh he
    const std::u32string shalom = U"\u05E9\u05C1\u05DC\u05D5\u05B9\u05DD"; // with points
    const std::u32string arabic = U"\u0645\u0631\u062D\u0628\u0627";
    const Case cases[] = {
        {"Hebrew in right-to-left text stays in logical order", david + U" " + sarah, TextDirection::RIGHT_TO_LEFT,
         david + U" " + sarah},
        {"a number after a Hebrew name in right-to-left text", david + U" 12", TextDirection::RIGHT_TO_LEFT,
         david + U" 21"},
        {"Latin between Hebrew names in right-to-left text", david + U" ab " + sarah, TextDirection::RIGHT_TO_LEFT,
         david + U" ba " + sarah},
        {"Hebrew beside Arabic in right-to-left text", arabic + U" " + david, TextDirection::RIGHT_TO_LEFT,
         arabic + U" " + david},
        {"a Hebrew name in Chinese text turns round", U"\u5F20" + sarah + U"\u674E", TextDirection::LEFT_TO_RIGHT,
         U"\u5F20\u05D4\u05E8\u05E9\u674E"},
        {"a Hebrew span with a space turns round as a whole", U"x " + david + U" " + sarah + U" y",
         TextDirection::LEFT_TO_RIGHT, U"x \u05D4\u05E8\u05E9 \u05D3\u05D5\u05D3 y"},
        {"points stay after their letters", shalom, TextDirection::LEFT_TO_RIGHT,
         U"\u05DD\u05D5\u05B9\u05DC\u05E9\u05C1"},
        {"a number inside a Hebrew span keeps its order", david + U" 12 " + sarah, TextDirection::LEFT_TO_RIGHT,
         U"\u05D4\u05E8\u05E9 12 \u05D3\u05D5\u05D3"},
        {"punctuation after the span's last letter stays after it", david + U"!", TextDirection::LEFT_TO_RIGHT,
         U"\u05D3\u05D5\u05D3!"},
        {"an Arabic name in left-to-right text turns round too", U"a " + arabic, TextDirection::LEFT_TO_RIGHT,
         U"a \u0627\u0628\u062D\u0631\u0645"},
        {"left-to-right text without right-to-left letters is unchanged", U"abc 123", TextDirection::LEFT_TO_RIGHT,
         U"abc 123"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8::FromCodePoints(FFont::PrepareText(c.text, c.direction)), Utf8::FromCodePoints(c.expected))
            << c.what;
    }
}

#if QUELMIR_HAS_HARFBUZZ

// Takes one name a line, skipping empty lines and those starting with '#'. A file that can't be
// opened gives an empty list, which the caller's count check turns into a failure.
std::vector<std::u32string> ReadNames() {
    std::ifstream in(TestSourceRoot() / "tests/data/hebrew_names.txt");
    std::vector<std::u32string> names;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] != '#') {
            names.push_back(Utf8::ToCodePoints(line));
        }
    }
    return names;
}

// Counts only non-spacing marks, such as the Hebrew points. The reference, the box widths and the
// drawn order all use this one test, so they agree on what is left out.
bool IsMark(char32_t c) {
    return hb_unicode_general_category(hb_unicode_funcs_get_default(), c) ==
           HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK;
}

// The letters of `text` from left to right as HarfBuzz draws a single run of it (marks and spaces left out).
std::u32string ReferenceOrder(std::u32string_view text) {
    std::unique_ptr<hb_buffer_t, decltype(&hb_buffer_destroy)> buffer(hb_buffer_create(), &hb_buffer_destroy);
    // Keeps one cluster value for each character. At HarfBuzz's default level a letter and its
    // points share a value, and the lookup by cluster below would then yield the letter once more
    // for each point.
    hb_buffer_set_cluster_level(buffer.get(), HB_BUFFER_CLUSTER_LEVEL_CHARACTERS);
    hb_buffer_add_utf32(buffer.get(), reinterpret_cast<const std::uint32_t*>(text.data()),
                        static_cast<int>(text.size()), 0, -1);
    // Sets script and direction from the text itself; the check after it makes sure the run was
    // taken as right to left.
    hb_buffer_guess_segment_properties(buffer.get());
    EXPECT_EQ(hb_buffer_get_direction(buffer.get()), HB_DIRECTION_RTL);
    // Without a font HarfBuzz still orders the run: glyph infos come out in drawing order, left to right.
    std::unique_ptr<hb_face_t, decltype(&hb_face_destroy)> face(hb_face_create(hb_blob_get_empty(), 0),
                                                                &hb_face_destroy);
    std::unique_ptr<hb_font_t, decltype(&hb_font_destroy)> font(hb_font_create(face.get()), &hb_font_destroy);
    hb_shape(font.get(), buffer.get(), nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* glyphs = hb_buffer_get_glyph_infos(buffer.get(), &count);
    std::u32string order;
    for (unsigned g = 0; g < count; ++g) {
        // After shaping, the info's codepoint field holds a glyph index, so the character is found
        // through its cluster, which is its index in `text`.
        const char32_t c = text[glyphs[g].cluster];
        if (!IsMark(c) && c != U' ') {
            order.push_back(c);
        }
    }
    return order;
}

// A sheet in which every character of `characters` is a 8 x 10 box advancing 10, marks advancing 0.
std::unique_ptr<FStaticFont> BoxFont(const std::set<char32_t>& characters) {
    std::string config =
        "common lineHeight=12 base=10 scaleW=0 scaleH=16 pages=1\nchars count=" + std::to_string(characters.size()) +
        "\n";
    config += "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=4\n";
    for (char32_t c : characters) {
        if (c != U' ') {
            // Letters advance by 10 and marks by 0, so neighbouring letters have left edges 10
            // apart and never tie when sorted by x, whatever points stand between them.
            config += "char id=" + std::to_string(static_cast<std::uint32_t>(c)) +
                      " x=0 y=0 width=8 height=10 xoffset=0 yoffset=0 xadvance=" + (IsMark(c) ? "0" : "10") + "\n";
        }
    }
    return FStaticFont::FromConfigText("boxes", nullptr, config);
}

// The letters a layout draws, by the left edge of their boxes (marks left out).
std::u32string DrawnOrder(FStaticFont& font, std::u32string_view text, TextDirection direction) {
    // The pointers collected below point into `lines`, which must stay unchanged until the order
    // has been read.
    std::vector<FLetterQuadLine> lines;
    font.GetQuadInfoForText(Utf8::FromCodePoints(text), FTextParams(), direction, lines);
    std::vector<const FLetterQuad*> quads;
    for (const FLetterQuadLine& line : lines) {
        for (int q = 0; q < line.letterCount; ++q) {
            quads.push_back(&line.quads[static_cast<std::size_t>(q)]);
        }
    }
    // Sorting by x alone is enough only for text on a single line, which the names are, being read
    // line by line. Spaces aren't filtered out afterwards, so the match with the reference relies
    // on the layout making no quads for them.
    std::stable_sort(quads.begin(), quads.end(),
                     [](const FLetterQuad* a, const FLetterQuad* b) { return a->rect.x < b->rect.x; });
    std::u32string order;
    for (const FLetterQuad* quad : quads) {
        const char32_t c = static_cast<char32_t>(quad->charInfo->charID);
        if (!IsMark(c)) {
            order.push_back(c);
        }
    }
    return order;
}

TEST(RightToLeftOrder, HebrewNamesAreDrawnInTheReferenceOrderInEitherDirection) {
    const std::vector<std::u32string> names = ReadNames();
    ASSERT_GE(names.size(), 20u) << "tests/data/hebrew_names.txt";
    // The two surnames placed around each name below need boxes too.
    std::set<char32_t> characters = {U'\u5F20', U'\u674E'};
    for (const std::u32string& name : names) {
        characters.insert(name.begin(), name.end());
    }
    std::unique_ptr<FStaticFont> font = BoxFont(characters);
    for (const std::u32string& name : names) {
        // One reference serves both directions, because a purely Hebrew name looks the same in
        // either: shin resh he is seen from the left as he resh shin.
        const std::u32string expected = ReferenceOrder(name);
        const std::string shown = Utf8::FromCodePoints(name);
        EXPECT_EQ(Utf8::FromCodePoints(DrawnOrder(*font, name, TextDirection::RIGHT_TO_LEFT)),
                  Utf8::FromCodePoints(expected))
            << shown << " in right-to-left text";
        // Between two Chinese surnames in a left-to-right text, as on the leaderboard of the Chinese edition.
        EXPECT_EQ(Utf8::FromCodePoints(DrawnOrder(*font, U"\u5F20 " + name + U" \u674E", TextDirection::LEFT_TO_RIGHT)),
                  Utf8::FromCodePoints(U"\u5F20" + expected + U"\u674E"))
            << shown << " in left-to-right text";
    }
}

#endif

} // namespace
