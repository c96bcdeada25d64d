#pragma once
// Conversion between 16-bit PCM and float samples.

#include <cstdint>

namespace Tonwerk {

struct TWKWavHelper {
    // Multiplier from a 16-bit value to a float sample: the float nearest to 1/32767.
    static constexpr float int16ToFloatRescaleFactor = 1.0f / 32767.0f;
    // Divisor from a 16-bit value to a float sample, and multiplier back.
    static constexpr int floatToInt16RescaleFactor = 32767;
};

} // namespace Tonwerk
