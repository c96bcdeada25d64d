/*
 * Checks how ArabicHelper replaces Arabic letters with the presentation forms that fit their
 * neighbours. Written cases, the helper's tables and its UTF-8 overload are tested first; where
 * HarfBuzz is available, a word list is also compared with what HarfBuzz makes of it. For that
 * comparison both results are turned into names such as "0628.init": OurForms looks up characters,
 * ReferenceForms looks up glyphs, and SetUp must have filled both maps from the helper's own
 * letter table before. Text is kept in logical order throughout, first letter first.
 */
#include "framework/text/ArabicHelper.h"

#include "TestSupport.h"
#include "base/Utf8.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

#if QUELMIR_HAS_HARFBUZZ
#include <hb-ot.h>
#include <hb.h>
#include <memory>
#endif

namespace {

// Failures print code units because shaped Arabic is hard to tell apart on a terminal, and lone
// surrogates could not be printed as text at all.
std::string Hex(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        // Room for a space, four digits and the closing zero, six bytes in all; a char16_t cannot
        // need more than four digits.
        char unit[8];
        std::snprintf(unit, sizeof unit, "%s%04X", out.empty() ? "" : " ", static_cast<unsigned>(c));
        out += unit;
    }
    return out;
}

struct ShapingCase {
    const char* what;
    std::u16string text;
    std::u16string shaped;
};

// Beh shows all four forms: FE8F isolated, FE90 final, FE91 initial, FE92 medial. Three behs
// therefore give FE91 FE92 FE90. Alef joins the letter before it but not the one after, so in beh,
// alef, beh the last beh starts afresh and stands isolated as FE8F.
TEST(ArabicHelperTest, LettersTakeTheFormOfTheirNeighbours) {
    const std::vector<ShapingCase> cases = {
        {"empty text", u"", u""},
        {"no Arabic letters", u"Quelmir 2.0, \u4E2D\u6587!", u"Quelmir 2.0, \u4E2D\u6587!"},
        {"single beh", u"\u0628", u"\uFE8F"},
        {"beh beh", u"\u0628\u0628", u"\uFE91\uFE90"},
        {"beh beh beh", u"\u0628\u0628\u0628", u"\uFE91\uFE92\uFE90"},
        {"alef does not join forward", u"\u0628\u0627\u0628", u"\uFE91\uFE8E\uFE8F"},
        {"teh marbuta ends a word", u"\u0645\u062F\u064A\u0646\u0629", u"\uFEE3\uFEAA\uFEF3\uFEE8\uFE94"},
        {"hamza joins neither way", u"\u0628\u0621\u0628", u"\uFE8F\uFE80\uFE8F"},
        {"yeh with hamza joins both ways", u"\u0628\u0626\u0628", u"\uFE91\uFE8C\uFE90"},
        {"space breaks the word", u"\u0628\u0628 \u0628\u0628", u"\uFE91\uFE90 \uFE91\uFE90"},
        {"tatweel joins and keeps its shape", u"\u0640\u0628\u0640", u"\u0640\uFE92\u0640"},
        {"fatha between behs is transparent", u"\u0628\u064E\u0628", u"\uFE91\u064E\uFE90"},
        {"several marks are transparent", u"\u0628\u0651\u064E\u0670\u0628", u"\uFE91\u0651\u064E\u0670\uFE90"},
        {"a mark outside the list breaks the join", u"\u0628\u0659\u0628", u"\uFE8F\u0659\uFE8F"},
        {"a letter outside the table breaks the join", u"\u0628\u067E\u0628", u"\uFE8F\u067E\uFE8F"},
        {"lam alef at the start", u"\u0644\u0627", u"\uFEFB"},
        {"lam alef after a joining letter", u"\u0628\u0644\u0627", u"\uFE91\uFEFC"},
        {"lam alef after alef", u"\u0627\u0644\u0627", u"\uFE8D\uFEFB"},
        {"lam alef does not join forward", u"\u0644\u0627\u0628", u"\uFEFB\uFE8F"},
        {"lam with madda alef", u"\u0628\u0644\u0622", u"\uFE91\uFEF6"},
        {"lam with hamza-above alef", u"\u0644\u0623", u"\uFEF7"},
        {"lam with hamza-below alef", u"\u0628\u0644\u0625", u"\uFE91\uFEFA"},
        {"lam before another letter", u"\u0644\u0628", u"\uFEDF\uFE90"},
        // The mark stays, after the ligature, and the alef is not drawn a second time.
        {"lam, fatha, alef", u"\u0644\u064E\u0627", u"\uFEFB\u064E"},
        {"lam, two marks, alef, after beh", u"\u0628\u0644\u0651\u064E\u0627\u0628", u"\uFE91\uFEFC\u0651\u064E\uFE8F"},
        {"lone surrogates pass through", u"\u0628\xD800\u0628\xDC00", u"\uFE8F\xD800\uFE8F\xDC00"},
    };
    const ArabicHelper& helper = ArabicHelper::Instance();
    for (const ShapingCase& c : cases) {
        const std::u16string shaped = helper.ConvertArabic(std::u16string_view(c.text));
        EXPECT_EQ(Hex(shaped), Hex(c.shaped)) << c.what;
    }
}

TEST(ArabicHelperTest, TablesAnswerLettersLigaturesAndMarks) {
    const ArabicHelper& helper = ArabicHelper::Instance();
    struct Letter {
        char16_t c;
        bool inMap;
    };
    // The rows sit on the edges of the two ranges in the table, 0621 to 063A and 0640 to 064A,
    // with their outer neighbours. FE8F shows that a presentation form is not itself a key.
    for (const Letter& l : std::vector<Letter>{{0x0620, false},
                                               {0x0621, true},
                                               {0x063A, true},
                                               {0x063B, false},
                                               {0x063F, false},
                                               {0x0640, true},
                                               {0x064A, true},
                                               {0x064B, false},
                                               {0xFE8F, false},
                                               {u'a', false}}) {
        EXPECT_EQ(helper.CharacterMapContains(l.c), l.inMap) << Hex(std::u16string(1, l.c));
        // A letter without an entry gets a row whose code is NullChar, so a caller can test the
        // code instead of catching an error.
        EXPECT_EQ(helper.GetCharRep(l.c).code, l.inMap ? l.c : ArabicHelper::NullChar) << Hex(std::u16string(1, l.c));
    }
    const std::set<char16_t> transparent = {0x0610, 0x0612, 0x0615, 0x064B, 0x0658, 0x0670, 0x06D6,
                                            0x06DC, 0x06DF, 0x06E4, 0x06E7, 0x06E8, 0x06EA, 0x06ED};
    // These lie beside or between the transparent ranges. Some, such as 0611 and 0659, are marks
    // in Unicode too, but the helper does not list them, so they break a join.
    const std::set<char16_t> notTransparent = {0x060F, 0x0611, 0x0616, 0x061A, 0x064A, 0x0659, 0x065F,
                                               0x066F, 0x0671, 0x06D5, 0x06DD, 0x06DE, 0x06E5, 0x06E6,
                                               0x06E9, 0x06EE, 0x0700, 0xFE70, 0x0000};
    for (char16_t c : transparent) {
        EXPECT_TRUE(helper.IsTransparent(c)) << Hex(std::u16string(1, c));
    }
    for (char16_t c : notTransparent) {
        EXPECT_FALSE(helper.IsTransparent(c)) << Hex(std::u16string(1, c));
    }

    EXPECT_EQ(helper.GetCombCharRep(0x0644, 0x0627).final, 0xFEFC);
    EXPECT_EQ(helper.GetCombCharRep(0x0644, 0x0622).isolated, 0xFEF5);
    EXPECT_EQ(helper.GetCombCharRep(0x0644, 0x0628).code, ArabicHelper::NullChar);
    // The order of the arguments matters: lam comes first, and alef followed by lam has no
    // ligature.
    EXPECT_EQ(helper.GetCombCharRep(0x0627, 0x0644).code, ArabicHelper::NullChar);

    // Right-joining letters have no forms that join forward; every other letter but hamza has all four.
    const std::set<char16_t> rightJoining = {0x0622, 0x0623, 0x0624, 0x0625, 0x0627, 0x0629,
                                             0x062F, 0x0630, 0x0631, 0x0632, 0x0648, 0x0649};
    // 26 letters from 0621 to 063A and 11 from 0640 to 064A.
    ASSERT_EQ(helper.Letters().size(), 37u);
    for (const ArabicHelper::CharRep& row : helper.Letters()) {
        const bool joinsForward = row.initial != ArabicHelper::NullChar && row.medial != ArabicHelper::NullChar;
        EXPECT_EQ(joinsForward, row.code != 0x0621 && rightJoining.count(row.code) == 0)
            << Hex(std::u16string(1, row.code));
        // Hamza joins neither way and so is the one row without a final form. Right-joining
        // letters do have one, since they connect to the letter before them.
        EXPECT_EQ(row.final == ArabicHelper::NullChar, row.code == 0x0621) << Hex(std::u16string(1, row.code));
    }
}

TEST(ArabicHelperTest, Utf8TextIsShapedLikeItsCharacters) {
    const ArabicHelper& helper = ArabicHelper::Instance();
    // Seen, lam-alef, meem; two behs after a space; then a character outside the first plane and a stray byte.
    const std::string text = "\u0633\u0644\u0627\u0645 \u0628\u0628 \U0001F687\xFF.";
    // Meem comes out isolated (FEE1) because the lam-alef before it does not join forward. The
    // character outside the first plane must survive its trip through two UTF-16 units, and the
    // stray byte turns into U+FFFD.
    EXPECT_EQ(helper.ConvertArabic(std::string_view(text)), "\uFEB3\uFEFC\uFEE1 \uFE91\uFE90 \U0001F687\uFFFD.");
    EXPECT_EQ(helper.ConvertArabic(std::string_view("")), "");
}

#if QUELMIR_HAS_HARFBUZZ

// Shapes the word list with HarfBuzz and a font that has the presentation forms, and checks that every letter takes
// the form the reference gives it. Only the joining forms and the required lam-alef ligature are compared: the
// font's contextual alternates, other ligatures and mark features are switched off, and marks are not compared.
class ArabicReferenceTest : public ::testing::Test {
protected:
    static constexpr const char* FontPath = "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf";

    // A missing font fails the test instead of skipping it. HarfBuzz objects are reference
    // counted: the face keeps its own hold on the blob, so the local pointer may let go at the
    // end.
    void SetUp() override {
        std::unique_ptr<hb_blob_t, decltype(&hb_blob_destroy)> blob(hb_blob_create_from_file_or_fail(FontPath),
                                                                    &hb_blob_destroy);
        ASSERT_TRUE(blob) << "cannot read " << FontPath << " (fonts-noto-core, installed by scripts/setup.sh)";
        face.reset(hb_face_create(blob.get(), 0));
        font.reset(hb_font_create(face.get()));
        // hb_face_create does not return null for data it cannot use; it gives a face without
        // glyphs, which this check catches.
        ASSERT_GT(hb_face_get_glyph_count(face.get()), 0u);

        // Each glyph of a presentation form, and each letter's own glyph (which the reference draws isolated).
        const ArabicHelper& helper = ArabicHelper::Instance();
        for (const ArabicHelper::CharRep& row : helper.Letters()) {
            AddForm(row.code, row.isolated, "isol");
            AddForm(row.code, row.code, "isol");
            AddForm(row.code, row.initial, "init");
            AddForm(row.code, row.medial, "medi");
            AddForm(row.code, row.final, "fina");
        }
        // The lam is common to the four ligatures, so each is named after its alef: FEFC becomes
        // "0627.lam-fina".
        for (char16_t alef : {0x0622, 0x0623, 0x0625, 0x0627}) {
            const ArabicHelper::CharRep& ligature = helper.GetCombCharRep(0x0644, alef);
            AddForm(alef, ligature.isolated, "lam-isol");
            AddForm(alef, ligature.final, "lam-fina");
        }
    }

    // Enters one form under the same name in both maps: FE91 and the font's glyph for it both
    // become "0628.init". Forms a letter lacks are passed over. A failed ASSERT leaves just this
    // function, but a fatal failure during SetUp still keeps the test body from running.
    void AddForm(char16_t letter, char16_t code, const char* form) {
        if (code == ArabicHelper::NullChar) {
            return;
        }
        hb_codepoint_t glyph = 0;
        ASSERT_TRUE(hb_font_get_nominal_glyph(font.get(), code, &glyph)) << "the font has no " << Hex({&code, 1});
        // Tatweel is the same character in each position, so its form cannot be read back from the
        // output and it goes by its bare code.
        const std::string name = letter == 0x0640 ? "0640" : Hex({&letter, 1}) + "." + form;
        // emplace keeps the first entry, so a glyph or code met again under another form does not
        // change its name.
        formOfGlyph.emplace(glyph, name);
        formOfCode.emplace(code, name);
    }

    // Asks HarfBuzz's Unicode data and not the helper's IsTransparent, so a mark the helper does
    // not list is left out of the comparison as well.
    static bool IsMark(char32_t c) {
        return hb_unicode_general_category(hb_unicode_funcs_get_default(), c) ==
               HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK;
    }

    // Letter by letter in logical order: "0628.init", a lam-alef as its alef's "lam-fina", characters that are
    // neither a letter form nor a mark as their code.
    std::vector<std::string> OurForms(std::u16string_view word) const {
        std::vector<std::string> forms;
        // A lam-alef gives one entry for two letters, and marks give none: beh, fatha, beh becomes
        // "0628.init", "0628.fina".
        for (char16_t c : ArabicHelper::Instance().ConvertArabic(word)) {
            const auto found = formOfCode.find(c);
            if (found != formOfCode.end()) {
                forms.push_back(found->second);
            } else if (!IsMark(c)) {
                forms.push_back(Hex({&c, 1}));
            }
        }
        return forms;
    }

    std::vector<std::string> ReferenceForms(std::u16string_view word) const {
        std::unique_ptr<hb_buffer_t, decltype(&hb_buffer_destroy)> buffer(hb_buffer_create(), &hb_buffer_destroy);
        // Keeps a mark's cluster apart from its base letter's. With merged clusters the mark's
        // glyph would point at the letter, pass the IsMark test below and add an entry too many.
        hb_buffer_set_cluster_level(buffer.get(), HB_BUFFER_CLUSTER_LEVEL_CHARACTERS);
        // Offset 0 and length -1 take in the whole word. Clusters are then indices into its UTF-16
        // units.
        hb_buffer_add_utf16(buffer.get(), reinterpret_cast<const std::uint16_t*>(word.data()),
                            static_cast<int>(word.size()), 0, -1);
        // Sets the script and direction from the text; shaping needs both to pick the joining
        // rules.
        hb_buffer_guess_segment_properties(buffer.get());
        std::vector<hb_feature_t> features;
        // The leading minus turns a feature off for the whole text. The joining features and the
        // required ligatures are not in the list and so stay on. A glyph swapped in by one of the
        // listed features might not be found in formOfGlyph.
        for (const char* off : {"-ccmp", "-locl", "-calt", "-clig", "-liga", "-dlig", "-rclt", "-mset", "-salt",
                                "-swsh", "-kern", "-mark", "-mkmk", "-curs"}) {
            hb_feature_t feature;
            hb_feature_from_string(off, -1, &feature);
            features.push_back(feature);
        }
        hb_shape(font.get(), buffer.get(), features.data(), static_cast<unsigned>(features.size()));
        unsigned count = 0;
        const hb_glyph_info_t* glyphs = hb_buffer_get_glyph_infos(buffer.get(), &count);
        std::vector<std::string> forms;
        for (unsigned g = 0; g < count; ++g) {
            // Right-to-left runs come out in drawing order.
            const hb_glyph_info_t& glyph =
                glyphs[HB_DIRECTION_IS_BACKWARD(hb_buffer_get_direction(buffer.get())) ? count - 1 - g : g];
            // For a ligature the cluster is the lowest of its letters, here the lam.
            const char16_t source = word[glyph.cluster];
            if (IsMark(source)) {
                continue;
            }
            const auto found = formOfGlyph.find(glyph.codepoint);
            // A glyph without a name falls back to its source character, as OurForms does for
            // characters outside its map. If a letter of the table ends up here, its bare code
            // matches no form name and the comparison fails.
            forms.push_back(found != formOfGlyph.end() ? found->second : Hex({&source, 1}));
        }
        return forms;
    }

    // A template because it prints both the vectors of forms and the set of missing ones.
    template <typename List> static std::string Join(const List& forms) {
        std::string out;
        for (const std::string& f : forms) {
            out += (out.empty() ? "" : " ") + f;
        }
        return out;
    }

    // A function pointer as deleter has no usable default, so it has to be given here, before
    // SetUp resets the pointer.
    std::unique_ptr<hb_face_t, decltype(&hb_face_destroy)> face{nullptr, &hb_face_destroy};
    std::unique_ptr<hb_font_t, decltype(&hb_font_destroy)> font{nullptr, &hb_font_destroy};
    std::map<hb_codepoint_t, std::string> formOfGlyph;
    std::map<char16_t, std::string> formOfCode;
};

// A file that cannot be opened gives an empty list; the caller's minimum of 300 words turns that
// into a failure.
std::vector<std::u16string> ReadWordList() {
    std::ifstream in(TestSourceRoot() / "tests/data/arabic_words.txt");
    std::vector<std::u16string> words;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::u16string word;
        for (char32_t c : Utf8::ToCodePoints(line)) {
            word.push_back(static_cast<char16_t>(c)); // the list holds only characters of the first plane
        }
        words.push_back(word);
    }
    return words;
}

TEST_F(ArabicReferenceTest, EveryLetterOfTheWordListTakesTheReferenceForm) {
    const std::vector<std::u16string> words = ReadWordList();
    ASSERT_GE(words.size(), 300u) << "tests/data/arabic_words.txt";

    // Words where the reference shapes differently on purpose: our table holds the Arabic letters and marks the
    // game's texts use, and the rest is drawn as it stands and breaks the join.
    const std::string lamAlefMaksura = "the font joins lam and alef maksura into one ligature; our ligatures are "
                                       "those of lam with an alef, so both letters keep their own joined forms";
    const std::string outsideTable = "Persian and Urdu letters (peh, tcheh, jeh, keheh, gaf, farsi yeh) are not in "
                                     "our table: they stay as they are and the letters beside them do not join them";
    // Words are looked up whole, marks included, so a spelling with vowel marks needs an entry of
    // its own beside the bare one.
    const std::map<std::u16string, std::string> knownDifferences = {
        {u"\u067E\u0627\u0631\u06CC\u0633", outsideTable},
        {u"\u0686\u06CC\u0646", outsideTable},
        {u"\u06AF\u0644", outsideTable},
        {u"\u0698\u0627\u067E\u0646", outsideTable},
        {u"\u06A9\u062A\u0627\u0628", outsideTable},
        {u"\u0625\u0644\u0649", lamAlefMaksura},
        {u"\u0639\u0644\u0649", lamAlefMaksura},
        {u"\u0625\u0650\u0644\u064E\u0649", lamAlefMaksura},
    };

    std::set<std::string> formsSeen;
    for (const std::u16string& word : words) {
        const std::vector<std::string> ours = OurForms(word);
        const std::vector<std::string> reference = ReferenceForms(word);
        // Widening each unit to a code point is right because the list has no surrogate pairs.
        const std::string utf8 = Utf8::FromCodePoints(std::u32string(word.begin(), word.end()));
        const auto known = knownDifferences.find(word);
        if (known != knownDifferences.end()) {
            // A listed word must still differ. Once the two agree, the entry is out of date and
            // this fails until it is removed.
            EXPECT_NE(Join(ours), Join(reference))
                << utf8 << " is listed as a known difference (" << known->second << ") but now matches the reference";
            continue;
        }
        EXPECT_EQ(Join(ours), Join(reference)) << utf8 << " (" << Hex(word) << ")";
        // Listed differences do not reach this line, so a form has to occur in an ordinary word to
        // count as seen.
        formsSeen.insert(ours.begin(), ours.end());
    }

    // The list reaches every form of the table, so that each entry was checked against the reference once.
    std::set<std::string> missing;
    // Several codes can share a name, such as a letter and its isolated form, and either of them
    // covers it. Beh needs words that show it isolated, initial, medial and final.
    for (const auto& [code, form] : formOfCode) {
        if (formsSeen.count(form) == 0) {
            missing.insert(form);
        }
    }
    EXPECT_TRUE(missing.empty()) << "forms no word of the list uses: " << Join(missing);
}

#endif

} // namespace
