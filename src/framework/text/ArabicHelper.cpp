/*
 * Replaces Arabic letters with the presentation form that fits their neighbours, keeping the text
 * in its given order. The constructor fills a letter table, a lam-alef ligature table and a set of
 * marks, which the lookups then read. For each letter in the table, ConvertArabic asks
 * PreviousJoiner and NextJoiner which neighbours connect, tries a ligature first and otherwise
 * picks one of four forms. Neighbours are looked up in the unshaped input, so earlier output does
 * not affect later choices. The UTF-8 overload shapes in UTF-16 and converts back.
 */
#include "framework/text/ArabicHelper.h"

#include "base/Utf8.h"

#include <initializer_list>
#include <utility>

namespace {

constexpr char16_t Lam = 0x0644;

} // namespace

const ArabicHelper& ArabicHelper::Instance() {
    static const ArabicHelper instance;
    return instance;
}

ArabicHelper::ArabicHelper() {
    BuildCharacterMaps();
}

void ArabicHelper::BuildCharacterMaps() {
    // Code, isolated, initial, medial and final forms (Arabic Presentation Forms-B).
    charMap = {
        {0x0621, 0xFE80, NullChar, NullChar, NullChar}, // hamza
        {0x0622, 0xFE81, NullChar, NullChar, 0xFE82},   // alef with madda above
        {0x0623, 0xFE83, NullChar, NullChar, 0xFE84},   // alef with hamza above
        {0x0624, 0xFE85, NullChar, NullChar, 0xFE86},   // waw with hamza above
        {0x0625, 0xFE87, NullChar, NullChar, 0xFE88},   // alef with hamza below
        {0x0626, 0xFE89, 0xFE8B, 0xFE8C, 0xFE8A},       // yeh with hamza above
        {0x0627, 0xFE8D, NullChar, NullChar, 0xFE8E},   // alef
        {0x0628, 0xFE8F, 0xFE91, 0xFE92, 0xFE90},       // beh
        {0x0629, 0xFE93, NullChar, NullChar, 0xFE94},   // teh marbuta
        {0x062A, 0xFE95, 0xFE97, 0xFE98, 0xFE96},       // teh
        {0x062B, 0xFE99, 0xFE9B, 0xFE9C, 0xFE9A},       // theh
        {0x062C, 0xFE9D, 0xFE9F, 0xFEA0, 0xFE9E},       // jeem
        {0x062D, 0xFEA1, 0xFEA3, 0xFEA4, 0xFEA2},       // hah
        {0x062E, 0xFEA5, 0xFEA7, 0xFEA8, 0xFEA6},       // khah
        {0x062F, 0xFEA9, NullChar, NullChar, 0xFEAA},   // dal
        {0x0630, 0xFEAB, NullChar, NullChar, 0xFEAC},   // thal
        {0x0631, 0xFEAD, NullChar, NullChar, 0xFEAE},   // reh
        {0x0632, 0xFEAF, NullChar, NullChar, 0xFEB0},   // zain
        {0x0633, 0xFEB1, 0xFEB3, 0xFEB4, 0xFEB2},       // seen
        {0x0634, 0xFEB5, 0xFEB7, 0xFEB8, 0xFEB6},       // sheen
        {0x0635, 0xFEB9, 0xFEBB, 0xFEBC, 0xFEBA},       // sad
        {0x0636, 0xFEBD, 0xFEBF, 0xFEC0, 0xFEBE},       // dad
        {0x0637, 0xFEC1, 0xFEC3, 0xFEC4, 0xFEC2},       // tah
        {0x0638, 0xFEC5, 0xFEC7, 0xFEC8, 0xFEC6},       // zah
        {0x0639, 0xFEC9, 0xFECB, 0xFECC, 0xFECA},       // ain
        {0x063A, 0xFECD, 0xFECF, 0xFED0, 0xFECE},       // ghain
        {0x0640, 0x0640, 0x0640, 0x0640, 0x0640},       // tatweel: joins both ways and keeps its shape
        {0x0641, 0xFED1, 0xFED3, 0xFED4, 0xFED2},       // feh
        {0x0642, 0xFED5, 0xFED7, 0xFED8, 0xFED6},       // qaf
        {0x0643, 0xFED9, 0xFEDB, 0xFEDC, 0xFEDA},       // kaf
        {0x0644, 0xFEDD, 0xFEDF, 0xFEE0, 0xFEDE},       // lam
        {0x0645, 0xFEE1, 0xFEE3, 0xFEE4, 0xFEE2},       // meem
        {0x0646, 0xFEE5, 0xFEE7, 0xFEE8, 0xFEE6},       // noon
        {0x0647, 0xFEE9, 0xFEEB, 0xFEEC, 0xFEEA},       // heh
        {0x0648, 0xFEED, NullChar, NullChar, 0xFEEE},   // waw
        {0x0649, 0xFEEF, NullChar, NullChar, 0xFEF0},   // alef maksura
        {0x064A, 0xFEF1, 0xFEF3, 0xFEF4, 0xFEF2},       // yeh
    };

    // Lam followed by an alef: isolated and final forms only (the ligature never joins forward).
    combCharsMap = {
        {Lam, 0x0622, 0xFEF5, NullChar, NullChar, 0xFEF6},
        {Lam, 0x0623, 0xFEF7, NullChar, NullChar, 0xFEF8},
        {Lam, 0x0625, 0xFEF9, NullChar, NullChar, 0xFEFA},
        {Lam, 0x0627, 0xFEFB, NullChar, NullChar, 0xFEFC},
    };

    // Marks that joining looks straight through: a letter, a mark and another letter connect as if
    // the mark were not there. Both ends of a range are included.
    const std::initializer_list<std::pair<char16_t, char16_t>> transparentRanges = {
        {0x0610, 0x0610}, {0x0612, 0x0615}, {0x064B, 0x0658}, {0x0670, 0x0670},
        {0x06D6, 0x06DC}, {0x06DF, 0x06E4}, {0x06E7, 0x06E8}, {0x06EA, 0x06ED},
    };
    for (const auto& [first, last] : transparentRanges) {
        for (char16_t c = first; c <= last; ++c) {
            transparentChars.push_back(c);
            // The bit index counts from FirstMark, so a new range must start at or after it and
            // fit the bitset; set throws for an index beyond its size.
            isTransparent.set(static_cast<std::size_t>(c - FirstMark));
        }
    }

    // A direct index from letter code to table row, with NoRow for codes in the span that have no
    // entry. A letter added to charMap must lie between FirstLetter and LastLetter, or the write
    // below falls outside this vector.
    rowOfCode.assign(static_cast<std::size_t>(LastLetter - FirstLetter + 1), NoRow);
    for (std::size_t row = 0; row < charMap.size(); ++row) {
        rowOfCode[static_cast<std::size_t>(charMap[row].code - FirstLetter)] = static_cast<int>(row);
    }
}

bool ArabicHelper::CharacterMapContains(char16_t c) const {
    return c >= FirstLetter && c <= LastLetter && rowOfCode[static_cast<std::size_t>(c - FirstLetter)] != NoRow;
}

bool ArabicHelper::IsTransparent(char16_t c) const {
    // The range check comes first because test throws for an index beyond the bitset.
    return c >= FirstMark && c < FirstMark + isTransparent.size() &&
           isTransparent.test(static_cast<std::size_t>(c - FirstMark));
}

const ArabicHelper::CharRep& ArabicHelper::GetCharRep(char16_t c) const {
    // Unknown characters get a shared empty entry instead of an error; callers recognise it by its
    // code being NullChar.
    if (!CharacterMapContains(c)) {
        return nilCharRep;
    }
    return charMap[static_cast<std::size_t>(rowOfCode[static_cast<std::size_t>(c - FirstLetter)])];
}

const ArabicHelper::CharRep& ArabicHelper::GetCombCharRep(char16_t first, char16_t second) const {
    // Both codes must match, so a lam followed by anything but one of the four listed alefs gives
    // the empty entry.
    for (const CharRep& rep : combCharsMap) {
        if (rep.code == first && rep.code2 == second) {
            return rep;
        }
    }
    return nilCombCharRep;
}

// Walks back from the character before `at`, skipping marks, and lets the first other character
// decide. Start of text, a space or a letter that does not join forward gives NullChar.
char16_t ArabicHelper::PreviousJoiner(std::u16string_view text, std::size_t at) const {
    while (at > 0) {
        const char16_t c = text[--at];
        if (IsTransparent(c)) {
            continue;
        }
        // Only a letter that has a form joining forward connects to this one.
        const CharRep& rep = GetCharRep(c);
        // Alef has no initial or medial form, so a letter after it starts afresh; beh has both and
        // connects.
        return rep.initial != NullChar && rep.medial != NullChar ? c : NullChar;
    }
    return NullChar;
}

// Walks forward past marks to the first other character. That character's index goes to nextAt
// even when it does not join, and the text's length goes there when none is found.
char16_t ArabicHelper::NextJoiner(std::u16string_view text, std::size_t at, std::size_t& nextAt) const {
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (IsTransparent(c)) {
            continue;
        }
        nextAt = i;
        // A letter with no form joined from behind (hamza) does not connect.
        const CharRep& rep = GetCharRep(c);
        // Unlike the backward test, one form joined from behind is enough: alef has only a final
        // form, yet the letter before it still connects to it.
        if (rep.code == NullChar || (rep.medial == NullChar && rep.final == NullChar)) {
            return NullChar;
        }
        return c;
    }
    nextAt = text.size();
    return NullChar;
}

std::u16string ArabicHelper::ConvertArabic(std::u16string_view normal) const {
    std::u16string shaped;
    ConvertArabic(normal, shaped);
    return shaped;
}

void ArabicHelper::ConvertArabic(std::u16string_view normal, std::u16string& shaped) const {
    // The output is cleared before the input is read, so `normal` must not view the same string as
    // `shaped`.
    shaped.clear();
    // Shaping adds no units and a ligature drops one, so the input's length is enough.
    shaped.reserve(normal.size());
    std::size_t i = 0;
    while (i < normal.size()) {
        const char16_t c = normal[i];
        const CharRep& rep = GetCharRep(c);
        // Characters outside the table, such as Latin letters, digits, marks and surrogate halves,
        // are copied unchanged.
        if (rep.code == NullChar) {
            shaped.push_back(c);
            ++i;
            continue;
        }
        const char16_t previous = PreviousJoiner(normal, i);
        std::size_t nextAt = normal.size();
        const char16_t next = NextJoiner(normal, i, nextAt);

        const CharRep& ligature = GetCombCharRep(c, next);
        if (ligature.code != NullChar) {
            // The ligature replaces lam and alef together, so it needs only the lam's previous
            // neighbour: beh, lam, alef (0628 0644 0627) gives FE91 FEFC.
            shaped.push_back(previous == NullChar ? ligature.isolated : ligature.final);
            // Marks between the lam and its alef stay, after the ligature; the alef is taken into it.
            shaped.append(normal.substr(i + 1, nextAt - i - 1));
            // Resumes after the alef, which would otherwise be written a second time.
            i = nextAt + 1;
            continue;
        }

        // The medial form needs a connection on both sides and a letter that has one. An alef
        // between two joining letters has none and falls through to its final form.
        if (previous != NullChar && next != NullChar && rep.medial != NullChar) {
            shaped.push_back(rep.medial);
        } else if (previous == NullChar || rep.final == NullChar) {
            // Nothing connects from behind, or the letter cannot be joined there, as with hamza.
            // In 0628 0627 the beh takes its initial form FE91, and the alef then takes its final
            // form FE8E below.
            shaped.push_back(next != NullChar && rep.initial != NullChar ? rep.initial : rep.isolated);
        } else {
            shaped.push_back(rep.final);
        }
        ++i;
    }
}

std::string ArabicHelper::ConvertArabic(std::string_view normalUtf8) const {
    std::u16string units;
    // UTF-8 uses at least one byte for each UTF-16 unit, so the byte count is an upper bound.
    units.reserve(normalUtf8.size());
    for (std::size_t at = 0; at < normalUtf8.size();) {
        const char32_t c = Utf8::Decode(normalUtf8, at);
        if (c >= 0x10000) {
            // Code points above FFFF become a surrogate pair: 1F600 less 10000 is F600, which
            // gives D83D and DE00.
            units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(c));
        }
    }
    const std::u16string shaped = ConvertArabic(std::u16string_view(units));
    std::string out;
    // One UTF-16 unit takes at most three bytes in UTF-8, and a surrogate pair takes four for its
    // two units.
    out.reserve(shaped.size() * 3);
    for (std::size_t at = 0; at < shaped.size(); ++at) {
        char32_t c = shaped[at];
        // Shaping never splits or reorders the pairs that came from the decoder.
        if (c >= 0xD800 && c <= 0xDBFF && at + 1 < shaped.size() && shaped[at + 1] >= 0xDC00 &&
            shaped[at + 1] <= 0xDFFF) {
            // Rebuilds the code point from both halves; the extra step then skips the low half so
            // that it is not written again.
            c = 0x10000 + ((c - 0xD800) << 10) + (shaped[at + 1] - 0xDC00);
            ++at;
        }
        Utf8::Append(out, c);
    }
    return out;
}
