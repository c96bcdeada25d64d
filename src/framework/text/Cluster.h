#pragma once
// A base letter drawn together with the marks that follow it (Thai tone marks over vowels): the marks in text
// order, where each is drawn relative to the base's pen position, and the advance of the whole. The face may draw
// the base or a mark with another of its glyphs there: that glyph's character in the sheet, 0 for its own.

#include "engine/Vector2.h"

#include <cstdint>
#include <vector>

class Cluster {
public:
    Cluster() = default;

    float xAdvance = 0.0f;              // points
    std::vector<std::uint32_t> marks;   // character codes, in text order
    std::vector<Vector2> markPositions; // points, one per mark
    std::uint32_t drawnBase = 0;             // the glyph drawn for the base, 0 for its own
    std::vector<std::uint32_t> drawnMarks;   // one per mark, 0 for its own (or empty: every mark its own)

    // A syllable drawn whole, in the glyphs the face joins and varies it into (a conjunct letter, a vowel sign
    // with the anusvara, the short i as wide as its consonants): the characters after the base (`marks`) need not
    // be marks, and `drawn` replaces the base and all of them, each glyph at its offset from the pen (points, y
    // down). Never more glyphs than the cluster has characters.
    struct Drawn {
        std::uint32_t code = 0; // its character in the sheet
        Vector2 position;
    };
    std::vector<Drawn> drawn;
    bool isWhole() const { return !drawn.empty(); }

    // True when `length` is the base plus exactly the marks and text[startIndex + 1 ..] holds them in order. The
    // base itself is not compared: the caller found this cluster on it.
    bool MatchesCluster(const char32_t* text, int startIndex, int length) const;
};
