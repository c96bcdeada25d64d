// Devanagari's short i drawn before the consonants of its syllable, as the fonts draw glyph by glyph; compared with
// HarfBuzz's order over every word of the Hindi locale.

#include "framework/text/FFont.h"

#include "TestSupport.h"
#include "base/Utf8.h"
#include "engine/Engine.h"
#include "framework/FAtlasElement.h"
#include "framework/text/FStaticFont.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#if QUELMIR_HAS_HARFBUZZ
#include <hb.h>
#include <memory>
#endif

namespace {

// Checks two in-place rewrites of Devanagari text, first against tables written by hand and then
// against HarfBuzz shaping with Noto Sans Devanagari. Reordering comes first and joining works on
// its result: the shape table holds text already reordered, and the sheet test calls the two in
// that order. The HarfBuzz tests are compiled only with QUELMIR_HAS_HARFBUZZ and take their words
// from the locale file. A missing system font fails them, while a missing baked sheet only skips
// the last one.
struct OrderCase {
    const char* what;
    std::u32string text;
    std::u32string drawn;
};

TEST(DevanagariOrder, TheShortIStandsBeforeItsSyllablesConsonants) {
    // The sign moves back over a whole chain of consonants linked by viramas, with their nuktas
    // and joiners, and stops at anything else. So 0938 094D 0925 093F becomes 093F 0938 094D 0925.
    // A leading ra with virama is not crossed: 0930 094D 0915 093F becomes 0930 094D 093F 0915.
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
        // ReorderDevanagari rewrites its argument, so each row works on a copy of the const
        // table's text.
        std::u32string text = c.text;
        FFont::ReorderDevanagari(text);
        EXPECT_EQ(text, c.drawn) << c.what;
    }
}

struct ShapeCase {
    const char* what;
    std::u32string text; // as reordered
    std::u32string withForms;
    std::u32string withoutForms;
};

// A form's code keeps its consonant's offset within the block that starts at 0x0900: Half(0x0932)
// is DevanagariHalfForms + 0x32. The argument must not be below 0x0900, as the unsigned
// subtraction would wrap.
constexpr char32_t Half(char32_t c) {
    return FFont::DevanagariHalfForms + (c - 0x0900);
}
// Same offset in another range; one such code replaces consonant, virama and ra together, as 091F
// 094D 0930 does in the "train" row.
constexpr char32_t Rakar(char32_t c) {
    return FFont::DevanagariRakarForms + (c - 0x0900);
}

// With a sheet that has every form, and with one that has none (its virama stays: the text is drawn as written).
TEST(DevanagariOrder, ConsonantsJoinIntoTheFormsTheSheetCarries) {
    const char32_t reph = FFont::DevanagariReph;
    // The conjunct's code is found by its first consonant, here ka, at offset 0x15; the reph above
    // has a single code for all bases.
    const char32_t ksha = FFont::DevanagariConjuncts + (0x0915 - 0x0900);
    // A ra with virama before a consonant leaves its place and returns as one reph code behind the
    // base, and behind a vowel sign on the base's right: 0930 094D 0924 093E becomes 0924 093E
    // reph. A virama with no consonant after it is kept even when every form is available.
    const std::vector<ShapeCase> cases = {
        {"no Devanagari", U"Quelmir", U"Quelmir", U"Quelmir"},
        {"half form: vikalp", U"िवकल्प", U"िवक" + std::u32string{Half(0x0932)} + U"प",
         U"िवकल्प"},
        {"two half forms: stri", U"स्त्र", std::u32string{Half(0x0938), Rakar(0x0924)},
         U"स्त्र"},
        {"ra below: train", U"ट्रेन", std::u32string{Rakar(0x091F)} + U"ेन",
         U"ट्रेन"},
        {"reph behind its base: karm", U"कर्म", std::u32string{U'क', U'म', reph},
         U"कर्म"},
        {"reph past a vowel sign right of its base: karta", U"र्ता", std::u32string{U'त', U'ा', reph},
         U"र्ता"},
        {"reph with the short i before the base", U"र्िक", std::u32string{U'ि', U'क', reph},
         U"र्िक"},
        {"reph over a conjunct", U"र्स्थ", std::u32string{Half(0x0938), U'थ', reph},
         U"र्स्थ"},
        {"ksha", U"क्ष", std::u32string{ksha}, U"क्ष"},
        {"a virama at the end of a word stays", U"क् क", U"क् क", U"क् क"},
        {"a joiner keeps the half form", U"क्‍ष", std::u32string{Half(0x0915), U'ष'},
         U"क्‍ष"},
    };
    for (const ShapeCase& c : cases) {
        std::u32string with = c.text;
        // The predicate answers whether the sheet carries a given code; this one accepts any code.
        FFont::ShapeDevanagari(with, [](char32_t) { return true; });
        EXPECT_EQ(with, c.withForms) << c.what;
        std::u32string without = c.text;
        // With every form refused nothing may be replaced, so the result has to equal the input.
        FFont::ShapeDevanagari(without, [](char32_t) { return false; });
        EXPECT_EQ(without, c.withoutForms) << c.what;
    }
}

#if QUELMIR_HAS_HARFBUZZ

bool IsDevanagari(char32_t c) {
    return c >= 0x0900 && c <= 0x097F;
}

// The words (runs of Devanagari) of every text of the Hindi locale file.
std::vector<std::u32string> HindiWords() {
    // The file is scanned as raw text, not parsed as JSON. If it cannot be opened the list is
    // simply empty, which the size checks in the tests turn into a failure.
    std::ifstream in(TestSourceRoot() / "assets/Locales/hi.json");
    std::ostringstream source;
    source << in.rdbuf();
    std::vector<std::u32string> words;
    std::u32string word;
    for (char32_t c : Utf8::ToCodePoints(source.str())) {
        // The two joiners lie outside the Devanagari block but affect how consonants join, so they
        // must not split a word.
        if (IsDevanagari(c) || c == 0x200D || c == 0x200C) {
            word.push_back(c);
            continue;
        }
        // A word is stored when the first character outside it arrives; the closing quote of a
        // JSON string does that for its last word. Neighbouring separators leave nothing to store.
        if (!word.empty()) {
            words.push_back(word);
        }
        word.clear();
    }
    return words;
}

// Those that hold the short i.
std::vector<std::u32string> HindiWordsWithShortI() {
    std::vector<std::u32string> words = HindiWords();
    std::erase_if(words, [](const std::u32string& w) { return w.find(U'\u093F') == std::u32string::npos; });
    return words;
}

// For every short i of the word: the text index of the character drawn right after it, in HarfBuzz's glyph order
// (each glyph stands for the first character of its cluster) and in ours.
TEST(DevanagariOrder, TheShortIComesWhereHarfBuzzPutsItInEveryHindiWord) {
    constexpr const char* FontPath = "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf";
    // The _or_fail variant returns null for an unreadable file, which lets the assertion below
    // catch it.
    std::unique_ptr<hb_blob_t, decltype(&hb_blob_destroy)> blob(hb_blob_create_from_file_or_fail(FontPath),
                                                                &hb_blob_destroy);
    ASSERT_TRUE(blob) << "cannot read " << FontPath << " (fonts-noto-core, installed by scripts/setup.sh)";
    std::unique_ptr<hb_face_t, decltype(&hb_face_destroy)> face(hb_face_create(blob.get(), 0), &hb_face_destroy);
    std::unique_ptr<hb_font_t, decltype(&hb_font_destroy)> font(hb_font_create(face.get()), &hb_font_destroy);

    const std::vector<std::u32string> words = HindiWordsWithShortI();
    // Keeps the test from passing on an empty or nearly empty word list.
    ASSERT_GE(words.size(), 50u) << "assets/Locales/hi.json";
    int compared = 0;
    for (const std::u32string& word : words) {
        std::unique_ptr<hb_buffer_t, decltype(&hb_buffer_destroy)> buffer(hb_buffer_create(), &hb_buffer_destroy);
        // At the default level, reordering merges the clusters of the sign and its consonants, and
        // the sign could no longer be told apart by its index.
        hb_buffer_set_cluster_level(buffer.get(), HB_BUFFER_CLUSTER_LEVEL_CHARACTERS);
        // Added from offset 0 to the end, each character gets its index in the word as its cluster
        // value.
        hb_buffer_add_utf32(buffer.get(), reinterpret_cast<const std::uint32_t*>(word.data()),
                            static_cast<int>(word.size()), 0, -1);
        hb_buffer_guess_segment_properties(buffer.get());
        hb_shape(font.get(), buffer.get(), nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* glyphs = hb_buffer_get_glyph_infos(buffer.get(), &count);
        std::vector<std::size_t> reference; // after each short i, in order
        // Writing g + 1 < count avoids unsigned wrap at zero glyphs; a sign drawn last has no
        // follower and adds no entry.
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
        // Reordering only moves characters, so each drawn one is matched to the first unused equal
        // character of the word. For 0915 093F 0924 093F, drawn as 093F 0915 093F 0924, indexOf is
        // 1, 0, 3, 2 and ours becomes 0, 2.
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

// Every word of the Hindi locale drawn from the baked sheet keeps a virama exactly where HarfBuzz's shaping of the
// same face keeps one: every other consonant joins as the face joins it.
TEST(DevanagariOrder, TheBakedSheetJoinsConsonantsWhereHarfBuzzDoes) {
    const std::string config = "Atlases/mobile/sd/helvetica-24-regular-devanagari";
    const std::optional<std::string> text = Engine::Get().GetResources().LoadText(config);
    if (!text) {
        GTEST_SKIP() << "the fonts are not baked";
    }
    FAtlasElement element;
    const std::unique_ptr<FStaticFont> sheet = FStaticFont::FromConfigText(config, &element, *text);
    ASSERT_TRUE(sheet);
    // Probes one form, the half sa; without half forms the viramas would stay and the counts below
    // would differ.
    ASSERT_TRUE(sheet->GetCharInfoForLetter(FFont::DevanagariHalfForms + (0x0938 - 0x0900)))
        << "the sheet carries no half forms";

    constexpr const char* FontPath = "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf";
    std::unique_ptr<hb_blob_t, decltype(&hb_blob_destroy)> blob(hb_blob_create_from_file_or_fail(FontPath),
                                                                &hb_blob_destroy);
    ASSERT_TRUE(blob) << FontPath;
    std::unique_ptr<hb_face_t, decltype(&hb_face_destroy)> face(hb_face_create(blob.get(), 0), &hb_face_destroy);
    std::unique_ptr<hb_font_t, decltype(&hb_font_destroy)> font(hb_font_create(face.get()), &hb_font_destroy);
    // After shaping, the codepoint field holds glyph indices, so the virama has to be looked up as
    // a glyph of this face.
    hb_codepoint_t virama = 0;
    ASSERT_TRUE(hb_font_get_nominal_glyph(font.get(), 0x094D, &virama));

    int conjuncts = 0;
    for (const std::u32string& word : HindiWords()) {
        std::unique_ptr<hb_buffer_t, decltype(&hb_buffer_destroy)> buffer(hb_buffer_create(), &hb_buffer_destroy);
        hb_buffer_add_utf32(buffer.get(), reinterpret_cast<const std::uint32_t*>(word.data()),
                            static_cast<int>(word.size()), 0, -1);
        hb_buffer_guess_segment_properties(buffer.get());
        hb_shape(font.get(), buffer.get(), nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* glyphs = hb_buffer_get_glyph_infos(buffer.get(), &count);
        // Only the number of viramas left is compared, not their positions, so the default cluster
        // level is enough here.
        int reference = 0;
        for (unsigned g = 0; g < count; ++g) {
            reference += glyphs[g].codepoint == virama ? 1 : 0;
        }
        std::u32string drawn = word;
        FFont::ReorderDevanagari(drawn);
        FFont::ShapeDevanagari(drawn, [&](char32_t c) { return sheet->GetCharInfoForLetter(c) != nullptr; });
        const int ours = static_cast<int>(std::count(drawn.begin(), drawn.end(), U'\u094D'));
        EXPECT_EQ(ours, reference) << Utf8::FromCodePoints(word);
        // Counted in the unshaped word, so the final check proves that the locale really had
        // viramas to join.
        conjuncts += static_cast<int>(std::count(word.begin(), word.end(), U'\u094D'));
    }
    EXPECT_GT(conjuncts, 100);
}

#endif

} // namespace
