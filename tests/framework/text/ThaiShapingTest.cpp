// Thai drawn from the baked sheet as HarfBuzz shapes the same face: the sara am in its two parts with its
// nikhahit under the tone marks before it, every word of the Thai locale in the very glyphs HarfBuzz draws (the
// face's variants of letters and marks included), and every mark where HarfBuzz's mark attachment puts it (each
// mark from the letter it stands on), within the pixels of rounding.

#include "framework/text/FFont.h"
#include "framework/text/ThaiText.h"

#include "TestSupport.h"
#include "base/JSONTree.h"
#include "base/Utf8.h"
#include "engine/Engine.h"
#include "framework/FAtlasElement.h"
#include "framework/text/FStaticFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#if QUELMIR_HAS_HARFBUZZ
#include <hb.h>
#endif

namespace {

TEST(ThaiShaping, TheSaraAmSplitsAndItsNikhahitGoesBeforeTheToneMarksBeforeIt) {
    struct Case {
        const char* what;
        std::u32string text;
        std::u32string drawn;
    };
    const std::vector<Case> cases = {
        {"no sara am", U"\u0E01\u0E48\u0E32", U"\u0E01\u0E48\u0E32"},
        {"after a letter: kam", U"\u0E01\u0E33", U"\u0E01\u0E4D\u0E32"},
        {"under a tone mark: nam", U"\u0E19\u0E49\u0E33", U"\u0E19\u0E4D\u0E49\u0E32"},
        {"two in a row", U"\u0E01\u0E33\u0E02\u0E48\u0E33", U"\u0E01\u0E4D\u0E32\u0E02\u0E4D\u0E48\u0E32"},
        {"at the start of a text", U"\u0E33", U"\u0E4D\u0E32"},
        {"not Thai", U"Quelmir", U"Quelmir"},
    };
    for (const Case& c : cases) {
        std::u32string text = c.text;
        ThaiText::DecomposeSaraAm(text);
        EXPECT_EQ(text, c.drawn) << c.what;
    }
}

#if QUELMIR_HAS_HARFBUZZ

// The words (runs of Thai) of every text of the Thai locale's string table (not its line-break rules, which list
// characters alone).
void CollectWords(const JSON::Tree& value, std::vector<std::u32string>& words) {
    if (value.is_string()) {
        std::u32string word;
        for (char32_t c : Utf8::ToCodePoints(value.get<std::string>()) + U" ") {
            if (FFont::isThai(c)) {
                word.push_back(c);
            } else if (!word.empty()) {
                words.push_back(word);
                word.clear();
            }
        }
    } else if (value.is_object() || value.is_array()) {
        for (const JSON::Tree& item : value) {
            CollectWords(item, words);
        }
    }
}

std::vector<std::u32string> ThaiWords() {
    std::ifstream in(TestSourceRoot() / "assets/Locales/th.json");
    std::ostringstream source;
    source << in.rdbuf();
    const JSON::Tree file = JSON::Tree::parse(source.str(), nullptr, false);
    std::vector<std::u32string> words;
    if (file.is_object() && file.contains("stringTable")) {
        CollectWords(file.at("stringTable"), words);
    }
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return words;
}

// A glyph as drawn: the character it stands for, the face's glyph drawn for it and its origin in pixels (y up)
// from the word's start. (Origins, not ink: the sheet's glyphs are hinted, HarfBuzz's outlines are not.)
struct Placed {
    char32_t code = 0;
    hb_codepoint_t glyph = 0;
    double x = 0.0;
    double y = 0.0;
};

// Each mark's place from the letter it stands on.
struct MarkPlace {
    char32_t base = 0;
    char32_t mark = 0;
    double dx = 0.0;
    double dy = 0.0;
    bool substituted = false; // the face draws another glyph than the mark's own
};
std::vector<MarkPlace> MarksOnTheirBases(const std::vector<Placed>& glyphs, hb_font_t* font) {
    std::vector<MarkPlace> marks;
    const Placed* base = nullptr;
    for (const Placed& g : glyphs) {
        if (!FFont::isToneMark(g.code)) {
            base = &g;
        } else if (base) {
            hb_codepoint_t own = 0;
            const bool substituted = !hb_font_get_nominal_glyph(font, g.code, &own) || own != g.glyph;
            marks.push_back({base->code, g.code, g.x - base->x, g.y - base->y, substituted});
        }
    }
    return marks;
}

TEST(ThaiShaping, EveryThaiWordDrawsHarfBuzzsGlyphsWithItsMarksWhereHarfBuzzPutsThem) {
    const std::string config = "Atlases/mobile/sd/helvetica-24-regular-thai";
    const std::optional<std::string> text = Engine::Get().GetResources().LoadText(config);
    if (!text) {
        GTEST_SKIP() << "the fonts are not baked";
    }
    const std::size_t sizeAt = text->find(" size=");
    ASSERT_NE(sizeAt, std::string::npos);
    const int pixels = std::atoi(text->c_str() + sizeAt + 6);
    ASSERT_GT(pixels, 0);
    // Its pages without their textures: the glyphs keep the sizes and places the configuration gives.
    std::vector<std::unique_ptr<FAtlasElement>> elements;
    std::vector<FAtlasElement*> pages;
    const std::size_t widthAt = text->find(" scaleW=");
    const std::size_t heightAt = text->find(" scaleH=");
    ASSERT_NE(widthAt, std::string::npos);
    ASSERT_NE(heightAt, std::string::npos);
    for (std::size_t p = 0; p < std::max<std::size_t>(1, FStaticFont::ReadPageFiles(*text).size()); ++p) {
        elements.push_back(std::make_unique<FAtlasElement>());
        // Packed at the size the configuration was made for.
        elements.back()->sourcePixelSize = Vector2(static_cast<float>(std::atoi(text->c_str() + widthAt + 8)),
                                                   static_cast<float>(std::atoi(text->c_str() + heightAt + 8)));
        pages.push_back(elements.back().get());
    }
    const std::unique_ptr<FStaticFont> sheet = FStaticFont::FromConfigText(config, pages, *text);
    ASSERT_TRUE(sheet);

    constexpr const char* FontPath = "/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf";
    std::unique_ptr<hb_blob_t, decltype(&hb_blob_destroy)> blob(hb_blob_create_from_file_or_fail(FontPath),
                                                                &hb_blob_destroy);
    ASSERT_TRUE(blob) << "cannot read " << FontPath << " (fonts-noto-core, installed by scripts/setup.sh)";
    std::unique_ptr<hb_face_t, decltype(&hb_face_destroy)> face(hb_face_create(blob.get(), 0), &hb_face_destroy);
    std::unique_ptr<hb_font_t, decltype(&hb_font_destroy)> font(hb_font_create(face.get()), &hb_font_destroy);
    hb_font_set_scale(font.get(), pixels * 64, pixels * 64);

    const std::vector<std::u32string> words = ThaiWords();
    ASSERT_GE(words.size(), 100u) << "assets/Locales/th.json";
    int marks = 0;
    int substitutedMarks = 0;
    LogCapture log;
    for (const std::u32string& word : words) {
        const std::string utf8 = Utf8::FromCodePoints(word);
        std::unique_ptr<hb_buffer_t, decltype(&hb_buffer_destroy)> buffer(hb_buffer_create(), &hb_buffer_destroy);
        hb_buffer_set_cluster_level(buffer.get(), HB_BUFFER_CLUSTER_LEVEL_CHARACTERS);
        hb_buffer_add_utf32(buffer.get(), reinterpret_cast<const std::uint32_t*>(word.data()),
                            static_cast<int>(word.size()), 0, -1);
        hb_buffer_guess_segment_properties(buffer.get());
        hb_shape(font.get(), buffer.get(), nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), nullptr);
        // Both draw one glyph per character of the word with its sara am in two parts.
        std::u32string characters = word;
        ThaiText::DecomposeSaraAm(characters);
        ASSERT_EQ(count, characters.size()) << utf8 << ": HarfBuzz joined or split characters";
        std::vector<Placed> reference;
        double pen = 0.0;
        for (unsigned g = 0; g < count; ++g) {
            reference.push_back({characters[g], infos[g].codepoint, pen + positions[g].x_offset / 64.0,
                                 positions[g].y_offset / 64.0});
            pen += positions[g].x_advance / 64.0;
        }

        std::vector<FLetterQuadLine> lines;
        sheet->GetQuadInfoForText(utf8, FTextParams(), TextDirection::LEFT_TO_RIGHT, lines);
        ASSERT_EQ(lines.size(), 1u) << utf8;
        ASSERT_EQ(lines[0].letterCount, static_cast<int>(characters.size())) << utf8;
        std::vector<Placed> ours;
        for (int q = 0; q < lines[0].letterCount; ++q) {
            const FLetterQuad& quad = lines[0].quads[static_cast<std::size_t>(q)];
            const FCharInfo& glyph = *quad.charInfo;
            const auto id = static_cast<char32_t>(glyph.charID);
            hb_codepoint_t drawn = 0;
            if (id >= FFont::GlyphVariants && id < FFont::GlyphVariantsEnd) {
                drawn = id - FFont::GlyphVariants;
            } else {
                hb_font_get_nominal_glyph(font.get(), id, &drawn);
            }
            ours.push_back({characters[static_cast<std::size_t>(q)], drawn, quad.rect.x - glyph.offsetX,
                            quad.rect.y + quad.rect.height + glyph.offsetY});
        }

        std::vector<hb_codepoint_t> referenceGlyphs;
        std::vector<hb_codepoint_t> ourGlyphs;
        for (std::size_t g = 0; g < characters.size(); ++g) {
            referenceGlyphs.push_back(reference[g].glyph);
            ourGlyphs.push_back(ours[g].glyph);
        }
        EXPECT_EQ(ourGlyphs, referenceGlyphs) << "the glyphs of " << utf8;

        const std::vector<MarkPlace> expected = MarksOnTheirBases(reference, font.get());
        const std::vector<MarkPlace> got = MarksOnTheirBases(ours, font.get());
        ASSERT_EQ(got.size(), expected.size()) << utf8;
        for (std::size_t m = 0; m < got.size(); ++m) {
            EXPECT_NEAR(got[m].dx, expected[m].dx, 1.5)
                << utf8 << ": mark " << static_cast<int>(got[m].mark) << " on " << static_cast<int>(got[m].base);
            EXPECT_NEAR(got[m].dy, expected[m].dy, 1.5)
                << utf8 << ": mark " << static_cast<int>(got[m].mark) << " on " << static_cast<int>(got[m].base);
            ++marks;
            substitutedMarks += expected[m].substituted ? 1 : 0;
        }
    }
    EXPECT_GT(marks, 100);
    EXPECT_GT(substitutedMarks, 100) << "the face's own mark variants are drawn";
    RecordProperty("substitutedMarks", substitutedMarks);
    EXPECT_FALSE(log->Contains("Unable to find cluster")) << "every cluster of the texts is baked";
}

#endif

} // namespace
