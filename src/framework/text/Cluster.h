#pragma once
// A base letter drawn together with the marks that follow it (Thai tone marks over vowels): the marks in text
// order, where each is drawn relative to the base's pen position, and the advance of the whole.

#include "engine/Vector2.h"

#include <cstdint>
#include <vector>

class Cluster {
public:
    Cluster() = default;

    float xAdvance = 0.0f;              // points
    std::vector<std::uint32_t> marks;   // character codes, in text order
    std::vector<Vector2> markPositions; // points, one per mark

    // True when `length` is the base plus exactly the marks and text[startIndex + 1 ..] holds them in order. The
    // base itself is not compared: the caller found this cluster on it.
    bool MatchesCluster(const char32_t* text, int startIndex, int length) const;
};
