// Devanagari's short i drawn before the consonants of its syllable, as the fonts draw glyph by glyph; compared with
// HarfBuzz's order over every word of the Hindi locale.

#include "framework/text/FFont.h"

#include "TestSupport.h"
#include "base/Utf8.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#if QUELMIR_HAS_HARFBUZZ
#include <hb.h>
#include <memory>
#endif

namespace {

struct OrderCase {
    const char* what;
    std::u32string text;
    std::u32string drawn;
};

TEST(DevanagariOrder, TheShortIStandsBeforeItsSyllablesConsonants) {
    const std::vector<OrderCase> cases = {
        {"no Devanagari", U"Quelmir 2026", U"Quelmir 2026"},
        {"one consonant: ki", U"\u0915\u093F", U"\u093F\u0915"},
        {"in a word: pe-ri-s", U"\u092A\u0947\u0930\u093F\u0938", U"\u092A\u0947\u093F\u0930\u0938"},
        {"a nukta goes with its consonant", U"\u0921\u093C\u093F", U"\u093F\u0921\u093C"},
        {"a conjunct: sthi", U"\u0938\u094D\u0925\u093F", U"\u093F\u0938\u094D\u0925"},
        {"three consonants: stri", U"\u0938\u094D\u0924\u094D\u0930\u093F", U"\u093F\u0938\u094D\u0924\u094D\u0930"},
        {"a reph stays in front: rki", U"\u0930\u094D\u0915\u093F", U"\u0930\u094D\u093F\u0915"},
        {"a joiner after the virama", U"\u0915\u094D\u200D\u0937\u093F", U"\u093F\u0915\u094D\u200D\u0937"},
        {"a vowel letter is no consonant", U"\u0907\u093F", U"\u0907\u093F"},
        {"at the start of a text", U"\u093F\u0915", U"\u093F\u0915"},
        {"two syllables, each its own", U"\u0915\u093F\u0924\u093F", U"\u093F\u0915\u093F\u0924"},
        {"a space ends the syllable", U"\u0915 \u093F", U"\u0915 \u093F"},
    };
    for (const OrderCase& c : cases) {
        std::u32string text = c.text;
        FFont::ReorderDevanagari(text);
        EXPECT_EQ(text, c.drawn) << c.what;
    }
}

#if QUELMIR_HAS_HARFBUZZ

bool IsDevanagari(char32_t c) {
    return c >= 0x0900 && c <= 0x097F;
}

// The words (runs of Devanagari) of every text of the Hindi locale file that hold the short i.
std::vector<std::u32string> HindiWordsWithShortI() {
    std::ifstream in(TestSourceRoot() / "assets/Locales/hi.json");
    std::ostringstream source;
    source << in.rdbuf();
    std::vector<std::u32string> words;
    std::u32string word;
    for (char32_t c : Utf8::ToCodePoints(source.str())) {
        if (IsDevanagari(c) || c == 0x200D || c == 0x200C) {
            word.push_back(c);
            continue;
        }
        if (word.find(U'\u093F') != std::u32string::npos) {
            words.push_back(word);
        }
        word.clear();
    }
    return words;
}

// For every short i of the word: the text index of the character drawn right after it, in HarfBuzz's glyph order
// (each glyph stands for the first character of its cluster) and in ours.
TEST(DevanagariOrder, TheShortIComesWhereHarfBuzzPutsItInEveryHindiWord) {
    constexpr const char* FontPath = "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf";
    std::unique_ptr<hb_blob_t, decltype(&hb_blob_destroy)> blob(hb_blob_create_from_file_or_fail(FontPath),
                                                                &hb_blob_destroy);
    ASSERT_TRUE(blob) << "cannot read " << FontPath << " (fonts-noto-core, installed by scripts/setup.sh)";
    std::unique_ptr<hb_face_t, decltype(&hb_face_destroy)> face(hb_face_create(blob.get(), 0), &hb_face_destroy);
    std::unique_ptr<hb_font_t, decltype(&hb_font_destroy)> font(hb_font_create(face.get()), &hb_font_destroy);

    const std::vector<std::u32string> words = HindiWordsWithShortI();
    ASSERT_GE(words.size(), 50u) << "assets/Locales/hi.json";
    int compared = 0;
    for (const std::u32string& word : words) {
        std::unique_ptr<hb_buffer_t, decltype(&hb_buffer_destroy)> buffer(hb_buffer_create(), &hb_buffer_destroy);
        hb_buffer_set_cluster_level(buffer.get(), HB_BUFFER_CLUSTER_LEVEL_CHARACTERS);
        hb_buffer_add_utf32(buffer.get(), reinterpret_cast<const std::uint32_t*>(word.data()),
                            static_cast<int>(word.size()), 0, -1);
        hb_buffer_guess_segment_properties(buffer.get());
        hb_shape(font.get(), buffer.get(), nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* glyphs = hb_buffer_get_glyph_infos(buffer.get(), &count);
        std::vector<std::size_t> reference; // after each short i, in order
        for (unsigned g = 0; g + 1 < count; ++g) {
            if (word[glyphs[g].cluster] == U'\u093F') {
                reference.push_back(glyphs[g + 1].cluster);
            }
        }

        // Ours, with each character's index in the word carried along.
        std::u32string drawn = word;
        FFont::ReorderDevanagari(drawn);
        std::vector<std::size_t> indexOf;
        std::vector<bool> used(word.size(), false);
        for (char32_t c : drawn) {
            for (std::size_t k = 0; k < word.size(); ++k) {
                if (!used[k] && word[k] == c) {
                    used[k] = true;
                    indexOf.push_back(k);
                    break;
                }
            }
        }
        std::vector<std::size_t> ours;
        for (std::size_t d = 0; d + 1 < drawn.size(); ++d) {
            if (drawn[d] == U'\u093F') {
                ours.push_back(indexOf[d + 1]);
            }
        }
        EXPECT_EQ(ours, reference) << Utf8::FromCodePoints(word);
        ++compared;
    }
    EXPECT_EQ(compared, static_cast<int>(words.size()));
}

#endif

} // namespace
