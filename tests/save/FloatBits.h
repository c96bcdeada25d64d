#pragma once
// The bit patterns of a list of floats, for comparing lists exactly (signed zeros and NaN payloads included).

#include <bit>
#include <cstdint>
#include <vector>

inline std::vector<std::uint32_t> FloatBits(const std::vector<float>& values) {
    std::vector<std::uint32_t> bits;
    bits.reserve(values.size());
    for (float value : values) {
        bits.push_back(std::bit_cast<std::uint32_t>(value));
    }
    return bits;
}
