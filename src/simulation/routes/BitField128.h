#pragma once
// A set of up to 128 small numbers (the city's station slot ids) in two 64-bit words. Numbers above 127 are
// never members: setting one does nothing.

#include <cstdint>

struct BitField128 {
    std::uint64_t low = 0;  // bits 0 to 63
    std::uint64_t high = 0; // bits 64 to 127

    void Clear() {
        low = 0;
        high = 0;
    }
    bool IsBitSet(int index) const {
        if (index < 0 || index > 127) {
            return false;
        }
        return index < 64 ? ((low >> index) & 1u) != 0 : ((high >> (index - 64)) & 1u) != 0;
    }
    void SetBit(int index, bool set) {
        if (index < 0 || index > 127) {
            return;
        }
        std::uint64_t& word = index < 64 ? low : high;
        std::uint64_t bit = std::uint64_t{1} << (index < 64 ? index : index - 64);
        word = set ? (word | bit) : (word & ~bit);
    }
    // The set holding only `index` (empty for a number above 127), for the two calls below.
    static BitField128 Of(int index) {
        BitField128 bits;
        bits.SetBit(index, true);
        return bits;
    }
    bool Intersects(const BitField128& other) const { return ((low & other.low) | (high & other.high)) != 0; }
    void Add(const BitField128& other) {
        low |= other.low;
        high |= other.high;
    }
    bool operator==(const BitField128&) const = default;
};
