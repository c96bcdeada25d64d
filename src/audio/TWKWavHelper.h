#pragma once
// The constants of the engine's WAV handling (chunk ids, the canonical 44-byte header, the 16-bit conversion
// factors) and the header of a 16-bit PCM file.

#include <array>
#include <cstdint>
#include <span>

namespace Tonwerk {

struct TWKWavHelper {
    using Id = std::array<std::uint8_t, 4>;
    static constexpr Id riffBytes{'R', 'I', 'F', 'F'};
    static constexpr Id waveBytes{'W', 'A', 'V', 'E'};
    static constexpr Id fmtBytes{'f', 'm', 't', ' '};
    static constexpr Id dataBytes{'d', 'a', 't', 'a'};
    static constexpr int headerSize = 44;

    // Multiplier from a 16-bit value to a float sample: the float nearest to 1/32767.
    static constexpr float int16ToFloatRescaleFactor = 1.0f / 32767.0f;
    // Divisor from a 16-bit value to a float sample, and multiplier back.
    static constexpr int floatToInt16RescaleFactor = 32767;

    // The canonical header with every size and format field written; `numBytes` is the whole file's length.
    static std::array<std::uint8_t, headerSize> GetHeader(int numChannels, int sampleRate, int numBytes);
    // Byte-wise equality; throws TWKException "Lengths don't match!" for spans of different lengths.
    static bool IsEqualTo(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> comparand);
};

} // namespace Tonwerk
