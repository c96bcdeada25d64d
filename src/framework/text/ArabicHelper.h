#pragma once
// Arabic letters take a different shape by their neighbours (isolated, initial, medial and final), and lam followed
// by an alef becomes one ligature. Fonts drawn without a shaping engine of their own (the dynamic fonts) get their
// text converted to those presentation forms first. The result stays in logical order: right-to-left ordering is
// the font's text preparation, afterwards.
//
// The one instance is made on first use and never changes after its constructor, so reading it is safe from any
// thread; the game calls it from the main thread.

#include <bitset>
#include <string>
#include <string_view>
#include <vector>

class ArabicHelper {
public:
    // The "no such form" character.
    static constexpr char16_t NullChar = 0;

    // A letter and its four forms, or (in the ligature table) a pair of letters and the ligature's forms.
    struct CharRep {
        char16_t code = NullChar;
        char16_t code2 = NullChar; // second letter of a ligature; NullChar for single letters
        char16_t isolated = NullChar;
        char16_t initial = NullChar;
        char16_t medial = NullChar;
        char16_t final = NullChar;

        constexpr CharRep() = default;
        constexpr CharRep(char16_t letter, char16_t isolatedForm, char16_t initialForm, char16_t medialForm,
                          char16_t finalForm)
            : code(letter), isolated(isolatedForm), initial(initialForm), medial(medialForm), final(finalForm) {}
        constexpr CharRep(char16_t letter, char16_t letter2, char16_t isolatedForm, char16_t initialForm,
                          char16_t medialForm, char16_t finalForm)
            : code(letter), code2(letter2), isolated(isolatedForm), initial(initialForm), medial(medialForm),
              final(finalForm) {}
    };

    static const ArabicHelper& Instance();

    ArabicHelper(const ArabicHelper&) = delete;
    ArabicHelper& operator=(const ArabicHelper&) = delete;

    // `normal` (16-bit characters in logical order) with every Arabic letter in its contextual form. Characters
    // that are not letters of the table, marks among them, are copied unchanged; the result is never longer than
    // the text (a lam-alef pair becomes one character).
    std::u16string ConvertArabic(std::u16string_view normal) const;
    // The same into `shaped` (cleared first), reusing its storage.
    void ConvertArabic(std::u16string_view normal, std::u16string& shaped) const;
    // The same for UTF-8 text (malformed bytes become U+FFFD).
    std::string ConvertArabic(std::string_view normalUtf8) const;

    bool CharacterMapContains(char16_t c) const;
    // Marks that do not break the joining of the letters around them.
    bool IsTransparent(char16_t c) const;
    // The letter's row, or a row of NullChar for a character that is not a letter of the table.
    const CharRep& GetCharRep(char16_t c) const;
    // The lam-alef ligature of `first` followed by `second`, or a row of NullChar.
    const CharRep& GetCombCharRep(char16_t first, char16_t second) const;

    // Every row of the letter table, in code order (the tatweel between U+063A and U+0641).
    const std::vector<CharRep>& Letters() const { return charMap; }

private:
    ArabicHelper();
    void BuildCharacterMaps();

    // The joining neighbours of text[at]: the nearest letters before and after it across transparent marks that
    // can join towards it, or NullChar. `nextAt` is the index of the next letter found (text.size() if none).
    char16_t PreviousJoiner(std::u16string_view text, std::size_t at) const;
    char16_t NextJoiner(std::u16string_view text, std::size_t at, std::size_t& nextAt) const;

    static constexpr char16_t FirstLetter = 0x0621;
    static constexpr char16_t LastLetter = 0x064A;
    static constexpr char16_t FirstMark = 0x0600; // transparentChars covers only this block
    static constexpr int NoRow = -1;

    std::vector<CharRep> charMap;
    CharRep nilCharRep;
    std::vector<CharRep> combCharsMap;
    CharRep nilCombCharRep;
    std::vector<char16_t> transparentChars;

    // Lookups built from the lists above: the row in charMap of each code from FirstLetter to LastLetter (NoRow
    // where there is none), and the transparent marks of U+0600 to U+06FF.
    std::vector<int> rowOfCode;
    std::bitset<256> isTransparent;
};
