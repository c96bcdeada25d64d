/*
 * Converts between UTF-8 bytes and code points, and lower-cases or classifies code points by range
 * tables. Decode and Append are the two primitives: the string functions walk a text by letting
 * Decode advance their index, and build output through Append. Malformed input becomes Replacement
 * one byte at a time, though the string form of ToLower copies such bytes through instead. The
 * tables are constant and the functions share no other state; both lookups rely on the tables
 * staying sorted.
 */
#include "base/Utf8.h"

#include <algorithm>
#include <iterator>

namespace Utf8 {

// Reads one code point at index and moves index past it. At the end of the text it returns 0 and
// leaves index alone, whereas a zero byte inside the text also returns 0 but advances, so callers
// should test the index, not the result. Before the end every path advances by at least one byte,
// which is what lets the loops below finish.
char32_t Decode(std::string_view text, std::size_t& index) {
    if (index >= text.size()) {
        return 0;
    }
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(index);
    if (lead < 0x80) {
        ++index;
        return lead;
    }
    int length;
    char32_t value;
    // Smallest value that needs this sequence length; anything lower is an overlong encoding and
    // is rejected after assembly.
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        // A stray continuation byte (0x80 to 0xBF) or a lead of 0xF8 and above.
        ++index;
        return Replacement;
    }
    // A sequence cut off by the end of the text gives up its lead byte only. A final E2 82 thus
    // yields two Replacements, the second for 82 as a stray continuation byte.
    if (index + static_cast<std::size_t>(length) > text.size()) {
        ++index;
        return Replacement;
    }
    for (int i = 1; i < length; ++i) {
        unsigned char next = byte(index + static_cast<std::size_t>(i));
        if ((next & 0xC0) != 0x80) {
            // Skips just the lead, so the byte that broke the sequence is decoded afresh: C3 41
            // gives Replacement, then 'A'.
            ++index;
            return Replacement;
        }
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        value = (value << 6) | (next & 0x3F);
    }
    // Well-shaped bytes can still encode a forbidden value: C0 80 is an overlong 0, ED A0 80 is
    // the surrogate 0xD800, and leads from 0xF5 go past 0x10FFFF.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++index;
        return Replacement;
    }
    index += static_cast<std::size_t>(length);
    return value;
}

// Appends one to four bytes for c. Surrogates and values past 0x10FFFF are swapped for Replacement
// first, so they are not encoded as invalid UTF-8.
void Append(std::string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        c = Replacement;
    }
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::u32string ToCodePoints(std::string_view text) {
    std::u32string out;
    // Each code point consumes at least one byte, so the byte count is an upper bound and the loop
    // does not reallocate.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        out += Decode(text, i);
    }
    return out;
}

std::string FromCodePoints(std::u32string_view codePoints) {
    std::string out;
    // Only a lower bound: code points from 0x80 up take two to four bytes, and the string then
    // grows.
    out.reserve(codePoints.size());
    for (char32_t c : codePoints) {
        Append(out, c);
    }
    return out;
}

namespace {

enum class Rule { Add, Even, Odd };

// Upper-case ranges: Add shifts every code point by delta; Even and Odd map the code points of that parity to the
// next one (upper/lower pairs laid out alternately).
struct CaseRange {
    char32_t first;
    char32_t last;
    Rule rule;
    // Read only under Rule::Add. It may be negative: 0x0178 - 0x79 = 0xFF.
    int delta;
};

// Must stay sorted by first and free of overlaps, because ToLower binary-searches it and looks at
// a single candidate range.
constexpr CaseRange CaseRanges[] = {
    {0x0041, 0x005A, Rule::Add, 32},    {0x00C0, 0x00D6, Rule::Add, 32},    {0x00D8, 0x00DE, Rule::Add, 32},
    {0x0100, 0x012F, Rule::Even, 1},    {0x0130, 0x0130, Rule::Add, -0xC7}, {0x0132, 0x0137, Rule::Even, 1},
    {0x0139, 0x0148, Rule::Odd, 1},     {0x014A, 0x0177, Rule::Even, 1},    {0x0178, 0x0178, Rule::Add, -0x79},
    {0x0179, 0x017E, Rule::Odd, 1},     {0x0181, 0x0181, Rule::Add, 210},   {0x0182, 0x0185, Rule::Even, 1},
    {0x0186, 0x0186, Rule::Add, 206},   {0x0187, 0x0187, Rule::Add, 1},     {0x0189, 0x018A, Rule::Add, 205},
    {0x018B, 0x018B, Rule::Add, 1},     {0x018E, 0x018E, Rule::Add, 79},    {0x018F, 0x018F, Rule::Add, 202},
    {0x0190, 0x0190, Rule::Add, 203},   {0x0191, 0x0191, Rule::Add, 1},     {0x0193, 0x0193, Rule::Add, 205},
    {0x0194, 0x0194, Rule::Add, 207},   {0x0196, 0x0196, Rule::Add, 211},   {0x0197, 0x0197, Rule::Add, 209},
    {0x0198, 0x0198, Rule::Add, 1},     {0x019C, 0x019C, Rule::Add, 211},   {0x019D, 0x019D, Rule::Add, 213},
    {0x019F, 0x019F, Rule::Add, 214},   {0x01A0, 0x01A5, Rule::Even, 1},    {0x01A7, 0x01A7, Rule::Add, 1},
    {0x01A9, 0x01A9, Rule::Add, 218},   {0x01AC, 0x01AC, Rule::Add, 1},     {0x01AE, 0x01AE, Rule::Add, 218},
    {0x01AF, 0x01AF, Rule::Add, 1},     {0x01B1, 0x01B2, Rule::Add, 217},   {0x01B3, 0x01B3, Rule::Add, 1},
    {0x01B5, 0x01B5, Rule::Add, 1},     {0x01B7, 0x01B7, Rule::Add, 219},   {0x01B8, 0x01B8, Rule::Add, 1},
    {0x01BC, 0x01BC, Rule::Add, 1},     {0x01C4, 0x01C4, Rule::Add, 2},     {0x01C5, 0x01C5, Rule::Add, 1},
    {0x01C7, 0x01C7, Rule::Add, 2},     {0x01C8, 0x01C8, Rule::Add, 1},     {0x01CA, 0x01CA, Rule::Add, 2},
    {0x01CB, 0x01DC, Rule::Odd, 1},     {0x01DE, 0x01EF, Rule::Even, 1},    {0x01F1, 0x01F1, Rule::Add, 2},
    {0x01F2, 0x01F2, Rule::Add, 1},     {0x01F4, 0x01F4, Rule::Add, 1},     {0x01F8, 0x021F, Rule::Even, 1},
    {0x0222, 0x0233, Rule::Even, 1},    {0x0386, 0x0386, Rule::Add, 38},    {0x0388, 0x038A, Rule::Add, 37},
    {0x038C, 0x038C, Rule::Add, 64},    {0x038E, 0x038F, Rule::Add, 63},    {0x0391, 0x03A1, Rule::Add, 32},
    {0x03A3, 0x03AB, Rule::Add, 32},    {0x03D8, 0x03EF, Rule::Even, 1},    {0x0400, 0x040F, Rule::Add, 80},
    {0x0410, 0x042F, Rule::Add, 32},    {0x0460, 0x0481, Rule::Even, 1},    {0x048A, 0x04BF, Rule::Even, 1},
    {0x04C0, 0x04C0, Rule::Add, 15},    {0x04C1, 0x04CE, Rule::Odd, 1},     {0x04D0, 0x052F, Rule::Even, 1},
    {0x0531, 0x0556, Rule::Add, 48},    {0x10A0, 0x10C5, Rule::Add, 7264},  {0x1E00, 0x1E95, Rule::Even, 1},
    {0x1E9E, 0x1E9E, Rule::Add, -7615}, {0x1EA0, 0x1EFF, Rule::Even, 1},    {0x2160, 0x216F, Rule::Add, 16},
    {0x24B6, 0x24CF, Rule::Add, 26},    {0xFF21, 0xFF3A, Rule::Add, 32},
};

struct Range {
    char32_t first;
    char32_t last;
};

// Sorted and disjoint, as IsNumber needs. It covers more than decimal digits, for instance
// superscripts, fractions and Roman numerals.
constexpr Range NumberRanges[] = {
    {0x0030, 0x0039}, {0x00B2, 0x00B3}, {0x00B9, 0x00B9}, {0x00BC, 0x00BE}, {0x0660, 0x0669}, {0x06F0, 0x06F9},
    {0x07C0, 0x07C9}, {0x0966, 0x096F}, {0x09E6, 0x09EF}, {0x09F4, 0x09F9}, {0x0A66, 0x0A6F}, {0x0AE6, 0x0AEF},
    {0x0B66, 0x0B6F}, {0x0B72, 0x0B77}, {0x0BE6, 0x0BF2}, {0x0C66, 0x0C6F}, {0x0C78, 0x0C7E}, {0x0CE6, 0x0CEF},
    {0x0D58, 0x0D5E}, {0x0D66, 0x0D78}, {0x0DE6, 0x0DEF}, {0x0E50, 0x0E59}, {0x0ED0, 0x0ED9}, {0x0F20, 0x0F33},
    {0x1040, 0x1049}, {0x1090, 0x1099}, {0x1369, 0x137C}, {0x16EE, 0x16F0}, {0x17E0, 0x17E9}, {0x17F0, 0x17F9},
    {0x1810, 0x1819}, {0x1946, 0x194F}, {0x19D0, 0x19DA}, {0x1A80, 0x1A89}, {0x1A90, 0x1A99}, {0x1B50, 0x1B59},
    {0x1BB0, 0x1BB9}, {0x1C40, 0x1C49}, {0x1C50, 0x1C59}, {0x2070, 0x2070}, {0x2074, 0x2079}, {0x2080, 0x2089},
    {0x2150, 0x2182}, {0x2185, 0x2189}, {0x2460, 0x249B}, {0x24EA, 0x24FF}, {0x2776, 0x2793}, {0x2CFD, 0x2CFD},
    {0x3007, 0x3007}, {0x3021, 0x3029}, {0x3038, 0x303A}, {0x3192, 0x3195}, {0x3220, 0x3229}, {0x3248, 0x324F},
    {0x3251, 0x325F}, {0x3280, 0x3289}, {0x32B1, 0x32BF}, {0xA620, 0xA629}, {0xA6E6, 0xA6EF}, {0xA830, 0xA835},
    {0xA8D0, 0xA8D9}, {0xA900, 0xA909}, {0xA9D0, 0xA9D9}, {0xA9F0, 0xA9F9}, {0xAA50, 0xAA59}, {0xABF0, 0xABF9},
    {0xFF10, 0xFF19},
};

} // namespace

// Maps one code point to one code point; whatever the table does not cover comes back unchanged.
char32_t ToLower(char32_t c, bool turkic) {
    // Has to run before the table, which would turn 'I' into 'i' instead of the dotless 0x0131.
    if (turkic) {
        if (c == U'I') {
            return 0x0131;
        }
        if (c == 0x0130) {
            return U'i';
        }
    }
    if (c < 0x41) {
        return c;
    }
    // Finds the first range starting after c, so the one before it is the only range that can hold
    // c.
    auto found = std::upper_bound(std::begin(CaseRanges), std::end(CaseRanges), c,
                                  [](char32_t v, const CaseRange& r) { return v < r.first; });
    if (found == std::begin(CaseRanges)) {
        return c;
    }
    const CaseRange& range = *std::prev(found);
    // c lies in the gap after that range: 0x5B follows 0x41 to 0x5A and stays as it is.
    if (c > range.last) {
        return c;
    }
    switch (range.rule) {
    case Rule::Add:
        return static_cast<char32_t>(static_cast<int>(c) + range.delta);
    case Rule::Even:
        // The other parity is already lower case: 0x0100 becomes 0x0101, and 0x0101 stays.
        return (c % 2 == 0) ? c + 1 : c;
    case Rule::Odd:
        return (c % 2 == 1) ? c + 1 : c;
    }
    return c;
}

// The result can differ in byte length from the input: 0x0130 takes two bytes and its lower case
// 'i' takes one.
std::string ToLower(std::string_view text, bool turkic) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t start = i;
        char32_t c = Decode(text, i);
        // Decode returns Replacement both for bad bytes and for a properly encoded EF BF BD; the
        // bytes consumed tell them apart, one for the former and three for the latter.
        if (c == Replacement && !(i - start == 3 && text.substr(start, 3) == "\xEF\xBF\xBD")) {
            // Keep malformed bytes as they were rather than replace them.
            out.append(text.substr(start, i - start));
            continue;
        }
        Append(out, ToLower(c, turkic));
    }
    return out;
}

// Same search as ToLower: 0x00B5 lands on the range 0x00B2 to 0x00B3, lies past its end and gives
// false. The begin test comes first because a c below 0x30 has no preceding range to read.
bool IsNumber(char32_t c) {
    auto found = std::upper_bound(std::begin(NumberRanges), std::end(NumberRanges), c,
                                  [](char32_t v, const Range& r) { return v < r.first; });
    return found != std::begin(NumberRanges) && c <= std::prev(found)->last;
}

} // namespace Utf8
