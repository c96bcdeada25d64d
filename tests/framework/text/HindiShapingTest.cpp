// Hindi drawn from the baked sheet as HarfBuzz shapes the same face: every word of the Hindi locale in the glyphs
// HarfBuzz draws, and every mark (vowel signs above and below, anusvara, candrabindu, nukta, virama, reph) where
// HarfBuzz's mark attachment puts it, measured from the letter it stands on, within the pixels of rounding.

#include "framework/text/FFont.h"

#include "TestSupport.h"
#include "base/JSONTree.h"
#include "base/Utf8.h"
#include "engine/Engine.h"
#include "framework/FAtlasElement.h"
#include "framework/text/FStaticFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#if QUELMIR_HAS_HARFBUZZ
#include <hb-ot.h>
#include <hb.h>
#endif

namespace {

#if QUELMIR_HAS_HARFBUZZ

// The words (runs of Devanagari) of every text of the Hindi locale's string table.
void CollectWords(const JSON::Tree& value, std::vector<std::u32string>& words) {
    if (value.is_string()) {
        std::u32string word;
        for (char32_t c : Utf8::ToCodePoints(value.get<std::string>()) + U" ") {
            if (c >= 0x0900 && c <= 0x097F) {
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

std::vector<std::u32string> HindiWords() {
    std::ifstream in(TestSourceRoot() / "assets/Locales/hi.json");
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

using HbFont = std::unique_ptr<hb_font_t, decltype(&hb_font_destroy)>;

// A glyph as drawn: the face's glyph and its origin in pixels (y up) from the word's start.
struct Placed {
    hb_codepoint_t glyph = 0;
    double x = 0.0;
    double y = 0.0;
};

std::vector<Placed> Shape(hb_font_t* font, const std::u32string& text) {
    std::unique_ptr<hb_buffer_t, decltype(&hb_buffer_destroy)> buffer(hb_buffer_create(), &hb_buffer_destroy);
    hb_buffer_add_utf32(buffer.get(), reinterpret_cast<const std::uint32_t*>(text.data()),
                        static_cast<int>(text.size()), 0, -1);
    hb_buffer_guess_segment_properties(buffer.get());
    hb_buffer_set_flags(buffer.get(), HB_BUFFER_FLAG_REMOVE_DEFAULT_IGNORABLES); // a joiner draws nothing
    hb_shape(font, buffer.get(), nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), nullptr);
    std::vector<Placed> placed;
    double pen = 0.0;
    for (unsigned g = 0; g < count; ++g) {
        placed.push_back({infos[g].codepoint, pen + positions[g].x_offset / 64.0, positions[g].y_offset / 64.0});
        pen += positions[g].x_advance / 64.0;
    }
    return placed;
}

// The face's glyph for a character of the sheet: its own, or for a private code point the form or variant it
// stands for, found by shaping what makes that form. 0 when none is found.
class SheetGlyphs {
public:
    explicit SheetGlyphs(hb_font_t* shapingFont) : font(shapingFont) {}

    hb_codepoint_t Of(char32_t code) {
        auto known = cache.find(code);
        if (known != cache.end()) {
            return known->second;
        }
        return cache[code] = Find(code);
    }

private:
    hb_codepoint_t Nominal(char32_t c) const {
        hb_codepoint_t glyph = 0;
        return hb_font_get_nominal_glyph(font, c, &glyph) ? glyph : 0;
    }
    // The one glyph of `text` that is not the nominal glyph of `other`.
    hb_codepoint_t OtherThan(const std::u32string& text, char32_t other) const {
        const std::vector<Placed> shaped = Shape(font, text);
        hb_codepoint_t found = 0;
        for (const Placed& p : shaped) {
            if (p.glyph != Nominal(other)) {
                found = found == 0 ? p.glyph : 0;
            }
        }
        return shaped.size() == 2 ? found : 0;
    }
    hb_codepoint_t Single(const std::u32string& text) const {
        const std::vector<Placed> shaped = Shape(font, text);
        return shaped.size() == 1 ? shaped[0].glyph : 0;
    }
    hb_codepoint_t Find(char32_t code) const {
        constexpr char32_t Virama = 0x094D, Ra = 0x0930, Joiner = 0x200D;
        if (code >= FFont::GlyphVariants && code < FFont::GlyphVariantsEnd) {
            return code - FFont::GlyphVariants;
        }
        if (code >= FFont::DevanagariHalfForms && code < FFont::DevanagariHalfForms + 0x100) {
            return OtherThan({0x0900 + (code - FFont::DevanagariHalfForms), Virama, Joiner, 0x0932}, 0x0932);
        }
        if (code >= FFont::DevanagariRakarForms && code < FFont::DevanagariRakarForms + 0x100) {
            return Single({0x0900 + (code - FFont::DevanagariRakarForms), Virama, Ra});
        }
        if (code == FFont::DevanagariReph) {
            return OtherThan({Ra, Virama, 0x0915}, 0x0915);
        }
        if (code == FFont::DevanagariRakarMark) {
            // Ra below a consonant that has no joined form of its own.
            for (char32_t c = 0x0915; c <= 0x0939; ++c) {
                const std::vector<Placed> shaped = Shape(font, {c, Virama, Ra});
                if (shaped.size() == 2 && shaped[0].glyph == Nominal(c)) {
                    return shaped[1].glyph;
                }
            }
            return 0;
        }
        if (code >= FFont::DevanagariConjuncts && code < FFont::DevanagariConjuncts + 0x100) {
            const char32_t first = 0x0900 + (code - FFont::DevanagariConjuncts);
            return Single({first, Virama, first == 0x0915 ? char32_t{0x0937} : char32_t{0x091E}});
        }
        if (code >= FFont::DevanagariConjunctHalves && code < FFont::DevanagariConjunctHalves + 0x100) {
            const char32_t first = 0x0900 + (code - FFont::DevanagariConjunctHalves);
            return OtherThan(
                {first, Virama, first == 0x0915 ? char32_t{0x0937} : char32_t{0x091E}, Virama, Joiner, 0x0915}, 0x0915);
        }
        // A consonant with its nukta drawn as one letter: the face's nukta form.
        if (code >= 0x0958 && code <= 0x095F) {
            static constexpr char32_t plain[] = {0x0915, 0x0916, 0x0917, 0x091C, 0x0921, 0x0922, 0x092B, 0x092F};
            return Single({plain[code - 0x0958], 0x093C});
        }
        return Nominal(code);
    }

    hb_font_t* font;
    std::map<char32_t, hb_codepoint_t> cache;
};

// Each mark's place from the glyph before it that is not a mark.
struct MarkPlace {
    hb_codepoint_t base = 0;
    hb_codepoint_t mark = 0;
    double dx = 0.0;
    double dy = 0.0;
};
std::vector<MarkPlace> MarksOnTheirBases(const std::vector<Placed>& glyphs, hb_face_t* face) {
    std::vector<MarkPlace> marks;
    const Placed* base = nullptr;
    for (const Placed& g : glyphs) {
        if (hb_ot_layout_get_glyph_class(face, g.glyph) != HB_OT_LAYOUT_GLYPH_CLASS_MARK) {
            base = &g;
        } else if (base) {
            marks.push_back({base->glyph, g.glyph, g.x - base->x, g.y - base->y});
        }
    }
    return marks;
}

std::string Describe(const std::vector<Placed>& glyphs) {
    std::string out;
    for (const Placed& g : glyphs) {
        out += (out.empty() ? "" : " ") + std::to_string(g.glyph);
    }
    return out;
}

// How many words of the locale the sheet draws in HarfBuzz's very glyphs: all of them.
constexpr int WordsInHarfBuzzsGlyphs = 819;

TEST(HindiShaping, EveryHindiWordDrawsHarfBuzzsGlyphsWithItsMarksWhereHarfBuzzPutsThem) {
    const std::string config = "Atlases/mobile/sd/helvetica-24-regular-devanagari";
    const std::optional<std::string> text = Engine::Get().GetResources().LoadText(config);
    if (!text) {
        GTEST_SKIP() << "the fonts are not baked";
    }
    const std::size_t sizeAt = text->find(" size=");
    ASSERT_NE(sizeAt, std::string::npos);
    const int pixels = std::atoi(text->c_str() + sizeAt + 6);
    ASSERT_GT(pixels, 0);
    // Its pages without their textures: the glyphs keep the sizes and places the configuration gives.
    const std::size_t widthAt = text->find(" scaleW=");
    const std::size_t heightAt = text->find(" scaleH=");
    ASSERT_NE(widthAt, std::string::npos);
    ASSERT_NE(heightAt, std::string::npos);
    std::vector<std::unique_ptr<FAtlasElement>> elements;
    std::vector<FAtlasElement*> pages;
    for (std::size_t p = 0; p < std::max<std::size_t>(1, FStaticFont::ReadPageFiles(*text).size()); ++p) {
        elements.push_back(std::make_unique<FAtlasElement>());
        elements.back()->sourcePixelSize = Vector2(static_cast<float>(std::atoi(text->c_str() + widthAt + 8)),
                                                   static_cast<float>(std::atoi(text->c_str() + heightAt + 8)));
        pages.push_back(elements.back().get());
    }
    const std::unique_ptr<FStaticFont> sheet = FStaticFont::FromConfigText(config, pages, *text);
    ASSERT_TRUE(sheet);

    constexpr const char* FontPath = "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf";
    std::unique_ptr<hb_blob_t, decltype(&hb_blob_destroy)> blob(hb_blob_create_from_file_or_fail(FontPath),
                                                                &hb_blob_destroy);
    ASSERT_TRUE(blob) << "cannot read " << FontPath << " (fonts-noto-core, installed by scripts/setup.sh)";
    std::unique_ptr<hb_face_t, decltype(&hb_face_destroy)> face(hb_face_create(blob.get(), 0), &hb_face_destroy);
    HbFont font(hb_font_create(face.get()), &hb_font_destroy);
    hb_font_set_scale(font.get(), pixels * 64, pixels * 64);
    SheetGlyphs glyphsOf(font.get());

    const std::vector<std::u32string> words = HindiWords();
    ASSERT_GE(words.size(), 100u) << "assets/Locales/hi.json";
    int marks = 0;
    int sameGlyphs = 0;
    std::vector<std::string> differing;
    LogCapture log;
    for (const std::u32string& word : words) {
        const std::string utf8 = Utf8::FromCodePoints(word);
        const std::vector<Placed> reference = Shape(font.get(), word);

        std::vector<FLetterQuadLine> lines;
        sheet->GetQuadInfoForText(utf8, FTextParams(), TextDirection::LEFT_TO_RIGHT, lines);
        ASSERT_EQ(lines.size(), 1u) << utf8;
        std::vector<Placed> ours;
        for (int q = 0; q < lines[0].letterCount; ++q) {
            const FLetterQuad& quad = lines[0].quads[static_cast<std::size_t>(q)];
            const FCharInfo& glyph = *quad.charInfo;
            ours.push_back({glyphsOf.Of(static_cast<char32_t>(glyph.charID)), quad.rect.x - glyph.offsetX,
                            quad.rect.y + quad.rect.height + glyph.offsetY});
        }
        // The sheet leaves out what it does not draw (no ink); HarfBuzz keeps every glyph.
        std::vector<Placed> inked;
        for (const Placed& g : reference) {
            hb_glyph_extents_t extents{};
            if (hb_font_get_glyph_extents(font.get(), g.glyph, &extents) && extents.width != 0 && extents.height != 0) {
                inked.push_back(g);
            }
        }
        if (Describe(ours) == Describe(inked)) {
            ++sameGlyphs;
        } else {
            differing.push_back(utf8 + ": " + Describe(ours) + " / " + Describe(inked));
        }
        // Every mark both draw on the same letter, in order, sits where HarfBuzz puts it.
        const std::vector<MarkPlace> expected = MarksOnTheirBases(inked, face.get());
        const std::vector<MarkPlace> got = MarksOnTheirBases(ours, face.get());
        std::size_t from = 0;
        for (const MarkPlace& want : expected) {
            std::size_t m = from;
            while (m < got.size() && (got[m].base != want.base || got[m].mark != want.mark)) {
                ++m;
            }
            if (m == got.size()) {
                continue;
            }
            EXPECT_NEAR(got[m].dx, want.dx, 1.5) << utf8 << ": mark " << want.mark << " on " << want.base;
            EXPECT_NEAR(got[m].dy, want.dy, 1.5) << utf8 << ": mark " << want.mark << " on " << want.base;
            ++marks;
            from = m + 1;
        }
    }
    RecordProperty("wordsInHarfBuzzsGlyphs", sameGlyphs);
    RecordProperty("words", static_cast<int>(words.size()));
    RecordProperty("marks", marks);
    // Every word, with the face's width variants of the short i, its ligatures of a vowel sign with the anusvara
    // or the reph and its conjunct letters (the sheet's whole syllables).
    EXPECT_GE(sameGlyphs, WordsInHarfBuzzsGlyphs) << [&] {
        std::string list;
        for (const std::string& word : differing) {
            list += word + "\n";
        }
        return list;
    }();
    EXPECT_GT(marks, 100);
    EXPECT_FALSE(log->Contains("Unable to find cluster")) << "every cluster of the texts is baked";
}

#endif

} // namespace
