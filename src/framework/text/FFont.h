#pragma once
// The framework's font: lays a text out as lines of glyph quads (FLetterQuadLine) that a label then aligns and
// draws. Two kinds: bitmap fonts baked into a glyph sheet (FStaticFont) and fonts rasterised on demand
// (FDynamicFont). Texts are UTF-8; layouts work on code points.
//
// Text is put in drawing order first (PrepareText). In right-to-left text, Arabic and Hebrew runs stay in logical
// order and every other run is reversed, so that the layouts, which place right-to-left text from right to left,
// show those scripts in reading order and keep embedded numbers and Latin words readable. In left-to-right text
// only the right-to-left spans are turned round (a Hebrew or Arabic name among Chinese text). Hebrew is never
// shaped; only Arabic letters take joining forms. Main thread only.

#include "framework/text/FTextTypes.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

class FLabel;
class LocalizedString;
struct FAtlasElement;

class FFont {
public:
    static constexpr char32_t ASCII_NEWLINE = 10;
    static constexpr char32_t ASCII_SPACE = 32;
    static constexpr char32_t ASCII_HYPHEN_MINUS = 45;
    static constexpr char32_t ASCII_LINEHEIGHT_REFERENCE = 77; // "M", whose height is a static font's height
    static constexpr char32_t RIGHT_TO_LEFT_MARK = 0x200F;

    // Offsets are in display points, stored as resource points (display scale / resource scale).
    FFont(std::string name, float offsetX, float offsetY, FTextParams textParams);
    FFont(std::string name, FAtlasElement* element);
    virtual ~FFont() = default;
    FFont(const FFont&) = delete;
    FFont& operator=(const FFont&) = delete;

    virtual void RequestCharactersInFont(std::u32string_view) {}
    virtual void AddLabel(FLabel*) {}
    virtual void RemoveLabel(FLabel*) {}
    virtual void HandleLabelChanged(FLabel*) {}
    // The glyph of a code, or null. The record stays valid until the font goes (or, for a dynamic font, until
    // its next layout).
    virtual const FCharInfo* GetCharInfoForLetter(char32_t letter) = 0;
    // Lays `text` out into `lines` (one per line; each line's quads array grows when needed and never shrinks,
    // so laying out a text of the same length again allocates nothing).
    virtual void GetQuadInfoForText(std::string_view text, const FTextParams& labelTextParams, TextDirection direction,
                                    std::vector<FLetterQuadLine>& lines) = 0;
    virtual float lineHeight() const = 0;

    // The text laid out in its locale's direction (left to right without a locale).
    void GetQuadInfoForText(const LocalizedString& text, const FTextParams& labelTextParams,
                            std::vector<FLetterQuadLine>& lines);
    // The widest line's width; 0 for no lines.
    float GetTextWidth(std::string_view text, const FTextParams& labelTextParams, TextDirection direction);

    // `text` in drawing order for `direction` into `out` (left-to-right text without right-to-left letters
    // unchanged; right-to-left marks removed from right-to-left text).
    static void PrepareText(std::u32string_view text, TextDirection direction, std::u32string& out);
    static std::u32string PrepareText(std::u32string_view text, TextDirection direction);
    static bool isNeutralCharacter(char32_t c) { return c <= 47 || (c >= 58 && c <= 64); }
    static bool isArabic(char32_t c);
    static bool isHebrew(char32_t c);
    // The letters whose script is written from right to left.
    static bool isRightToLeft(char32_t c) { return isArabic(c) || isHebrew(c); }
    // Hebrew points and Arabic marks: drawn with the letter before them, and kept after it when a span turns.
    static bool isCombiningMark(char32_t c);
    // Arabic letters in their joining forms, for faces and sheets drawn without shaping of their own (logical
    // order kept). Leaves text without Arabic letters alone, without allocating.
    static void ShapeArabicLetters(std::u32string& text);
    // The same through the caller's scratch texts (a layout's own), allocating nothing once they are large enough.
    static void ShapeArabicLetters(std::u32string& text, std::u16string& units, std::u16string& shaped);
    // Devanagari's short i (U+093F) stands after its syllable's consonants in the text but is drawn before them:
    // moved in front of the consonant cluster it follows (behind a leading reph, ra and virama), in place. Faces
    // and sheets drawn glyph by glyph take it in that order.
    static void ReorderDevanagari(std::u32string& text);
    // Devanagari conjunct forms a sheet may carry under private code points (the baker takes them from the face's
    // own substitutions): a consonant's half form, the consonant with ra joined below, ra's form below alone, the
    // reph over the syllable, and the conjunct letters ksha and jnya.
    static constexpr char32_t DevanagariHalfForms = 0xF0000;  // + consonant - 0x0900
    static constexpr char32_t DevanagariRakarForms = 0xF0100; // + consonant - 0x0900
    static constexpr char32_t DevanagariReph = 0xF0200;
    static constexpr char32_t DevanagariRakarMark = 0xF0201;
    static constexpr char32_t DevanagariConjuncts = 0xF0300;     // + first consonant - 0x0900
    static constexpr char32_t DevanagariConjunctHalves = 0xF0400; // + first consonant - 0x0900
    // Another glyph of a script's face that the face's own substitutions draw for a letter or a mark in a
    // cluster (Thai's descender-less yo ying and tho than over a lower vowel, tone marks shifted over tall letters
    // or lowered where no vowel stands above), under a private code point: + its glyph index in the face.
    static constexpr char32_t GlyphVariants = 0xF1000;
    static constexpr char32_t GlyphVariantsEnd = 0xF2000; // past the last
    static bool isDevanagariConsonant(char32_t c) {
        return (c >= 0x0915 && c <= 0x0939) || (c >= 0x0958 && c <= 0x095F) || (c >= 0x0978 && c <= 0x097F);
    }
    // Joins the consonants of each syllable of text already reordered (ReorderDevanagari) into the forms `has`
    // says the sheet carries: conjunct letters, the reph (moved behind the syllable's base consonant and a vowel
    // sign right of it), ra below,
    // half forms before a further consonant. A consonant without the form keeps its virama. In place.
    template <typename Has> static void ShapeDevanagari(std::u32string& text, Has has);
    static bool isCJK(char32_t c);
    static bool isThai(char32_t c) { return c >= 0x0E00 && c <= 0x0E7F; }
    static bool isHindi(char32_t c);
    // Thai marks drawn over or under the letter before them.
    static bool isToneMark(char32_t c) {
        return c == 0x0E31 || (c >= 0x0E34 && c <= 0x0E3A) || (c >= 0x0E47 && c <= 0x0E4E);
    }
    // Devanagari marks drawn on the letter before them (the sheet places them from the face's mark anchors): the
    // candrabindu and anusvara, the nukta, the vowel signs above and below, the virama, the stress signs, and the
    // reph and ra below under their private code points.
    static bool isDevanagariMark(char32_t c) {
        return (c >= 0x0900 && c <= 0x0902) || c == 0x093A || c == 0x093C || (c >= 0x0941 && c <= 0x0948) ||
               c == 0x094D || (c >= 0x0951 && c <= 0x0957) || c == 0x0962 || c == 0x0963 || c == DevanagariReph ||
               c == DevanagariRakarMark;
    }
    // The marks a static font's clusters draw with the letter before them.
    static bool isClusterMark(char32_t c) { return isToneMark(c) || isDevanagariMark(c); }
    static std::u32string ReverseString(std::u32string_view s) { return {s.rbegin(), s.rend()}; }
    // UTF-8 into code points (a malformed byte becomes U+FFFD), reusing `out`'s storage.
    static void DecodeUtf8(std::string_view text, std::u32string& out);
    static void AppendUtf8(char32_t c, std::string& out);

    const std::string& name() const { return _name; }
    FAtlasElement* element() const { return _element; }
    void SetElement(FAtlasElement* value) { _element = value; }
    // The sheet a glyph of `page` lies on (FCharInfo::page, FLetterQuad::page); the element for page 0, null for
    // a page the font does not have.
    virtual FAtlasElement* pageElement(int page) const { return page == 0 ? _element : nullptr; }
    virtual int pageCount() const { return 1; }
    const FTextParams& textParams() const { return _textParams; }
    void SetTextParams(const FTextParams& value) { _textParams = value; }
    // Offsets in display points, stored as the constructor stores them.
    void SetOffsets(float offsetX, float offsetY);
    float offsetX() const { return _offsetX; }
    float offsetY() const { return _offsetY; }
    float LineHeightScale = 1.0f; // multiplies a static font's line step

protected:
    // Cuts `prepared` into at most `maxLines` lines (later line feeds become spaces) and sizes each line's quads.
    void PrepareLines(int maxLines, std::vector<FLetterQuadLine>& lines);
    // Moves right-to-left lines, laid out leftwards from 0, right by their width.
    static void ShiftRightToLeftLines(std::vector<FLetterQuadLine>& lines);

    std::string _name;
    FAtlasElement* _element = nullptr; // the glyph sheet; owned by its atlas
    FTextParams _textParams;
    float _offsetX = 0.0f;
    float _offsetY = 0.0f;
    std::u32string decoded;                  // scratch of the layouts
    std::u32string prepared;                 // scratch of the layouts
    std::u16string arabicUnits;              // scratch of the layouts' Arabic shaping
    std::u16string arabicShaped;             // scratch of the layouts' Arabic shaping
    std::vector<FLetterQuadLine> widthLines; // scratch of GetTextWidth
};

template <typename Has> void FFont::ShapeDevanagari(std::u32string& text, Has has) {
    constexpr char32_t Virama = 0x094D, Nukta = 0x093C, Ra = 0x0930, SignI = 0x093F, Joiner = 0x200D;
    auto consonant = [&](std::size_t k) { return k < text.size() && isDevanagariConsonant(text[k]); };
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A consonant with a nukta that has a letter of its own (qa, za, fa ...) joins as that letter.
        if (i + 1 < text.size() && text[i + 1] == Nukta) {
            static constexpr char32_t plain[] = {0x0915, 0x0916, 0x0917, 0x091C, 0x0921, 0x0922, 0x092B, 0x092F};
            for (std::size_t k = 0; k < std::size(plain); ++k) {
                if (text[i] == plain[k] && has(static_cast<char32_t>(0x0958 + k))) {
                    text[i] = static_cast<char32_t>(0x0958 + k);
                    text.erase(i + 1, 1);
                    break;
                }
            }
        }
        const char32_t c = text[i];
        if (!isDevanagariConsonant(c) || i + 1 >= text.size() || text[i + 1] != Virama) {
            continue;
        }
        const char32_t offset = c - 0x0900;
        // Ksha and jnya, and their half forms before a further consonant.
        if (i + 2 < text.size() && ((c == 0x0915 && text[i + 2] == 0x0937) || (c == 0x091C && text[i + 2] == 0x091E)) &&
            has(DevanagariConjuncts + offset)) {
            text[i] = DevanagariConjuncts + offset;
            text.erase(i + 1, 2);
            if (i + 2 < text.size() && text[i + 1] == Virama && consonant(i + 2) &&
                has(DevanagariConjunctHalves + offset)) {
                text[i] = DevanagariConjunctHalves + offset;
                text.erase(i + 1, 1);
            }
            continue;
        }
        // The reph: ra and virama opening a syllable, before its consonants (or the short i drawn before them).
        const bool opens = i == 0 || (text[i - 1] != Virama && text[i - 1] != Joiner);
        const std::size_t first = i + 2 < text.size() && text[i + 2] == SignI ? i + 3 : i + 2;
        if (c == Ra && opens && consonant(first) && has(DevanagariReph)) {
            std::size_t end = first; // past the base consonant: the last of the cluster
            for (;;) {
                ++end;
                if (end < text.size() && text[end] == Nukta) {
                    ++end;
                }
                if (end + 1 < text.size() && text[end] == Virama && consonant(end + 1)) {
                    ++end;
                    continue;
                }
                break;
            }
            // and past a vowel sign drawn to the right of it: the reph stands over that sign's stem.
            if (end < text.size() && (text[end] == 0x093E || text[end] == 0x0940 ||
                                      (text[end] >= 0x0949 && text[end] <= 0x094C))) {
                ++end;
            }
            text[i] = DevanagariReph;
            text.erase(i + 1, 1);
            std::rotate(text.begin() + static_cast<std::ptrdiff_t>(i), text.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                        text.begin() + static_cast<std::ptrdiff_t>(end) - 1);
            --i; // the syllable's consonants now start at i
            continue;
        }
        // Ra joined below: the consonant's own form, else ra's form below it.
        if (i + 2 < text.size() && text[i + 2] == Ra) {
            if (has(DevanagariRakarForms + offset)) {
                text[i] = DevanagariRakarForms + offset;
                text.erase(i + 1, 2);
                continue;
            }
            if (has(DevanagariRakarMark)) {
                text[i + 1] = DevanagariRakarMark;
                text.erase(i + 2, 1);
                continue;
            }
        }
        // Half form before a further consonant (a zero-width joiner may stand between).
        std::size_t next = i + 2;
        if (next < text.size() && text[next] == Joiner) {
            ++next;
        }
        if (consonant(next) && has(DevanagariHalfForms + offset)) {
            text[i] = DevanagariHalfForms + offset;
            text.erase(i + 1, next - i - 1);
        }
    }
}
