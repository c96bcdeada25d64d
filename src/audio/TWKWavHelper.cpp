/*
 * Fills a zeroed 44-byte array with the chunk ids and little-endian numbers of a 16-bit PCM header
 * at fixed offsets, and compares byte runs.
 */
#include "audio/TWKWavHelper.h"

#include "audio/TWKException.h"

#include <algorithm>

namespace Tonwerk {

namespace {

void PutLittleEndian(std::array<std::uint8_t, TWKWavHelper::headerSize>& header, int at, std::uint32_t value,
                     int bytes) {
    // Lowest byte first, whatever the host's byte order: 48000 (0xBB80) in four bytes becomes 80
    // BB 00 00.
    for (int i = 0; i < bytes; ++i) {
        header[static_cast<std::size_t>(at + i)] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xffu);
    }
}

void PutId(std::array<std::uint8_t, TWKWavHelper::headerSize>& header, int at, const TWKWavHelper::Id& id) {
    std::copy(id.begin(), id.end(), header.begin() + at);
}

} // namespace

std::array<std::uint8_t, TWKWavHelper::headerSize> TWKWavHelper::GetHeader(int numChannels, int sampleRate,
                                                                           int numBytes) {
    std::array<std::uint8_t, headerSize> header{};
    PutId(header, 0, riffBytes);
    PutId(header, 8, waveBytes);
    PutId(header, 12, fmtBytes);
    PutId(header, 36, dataBytes);
    // Sizes are unsigned 32-bit fields; the arithmetic is 32-bit as the format has it.
    const auto channels = static_cast<std::uint32_t>(numChannels);
    const auto rate = static_cast<std::uint32_t>(sampleRate);
    // This size leaves out the first 8 bytes and the data size below leaves out the whole header:
    // a 1044-byte file gives 1036 and 1000. Lengths under 44 would wrap around.
    PutLittleEndian(header, 4, static_cast<std::uint32_t>(numBytes) - 8u, 4);
    PutLittleEndian(header, 16, 16u, 4);
    PutLittleEndian(header, 20, 1u, 2);
    PutLittleEndian(header, 22, channels, 2);
    PutLittleEndian(header, 24, rate, 4);
    // Bytes per second: stereo at 48000 Hz gives 192000, with 4 bytes per frame in the next field.
    PutLittleEndian(header, 28, channels * rate * 16u / 8u, 4);
    PutLittleEndian(header, 32, channels * 2u, 2);
    PutLittleEndian(header, 34, 16u, 2);
    PutLittleEndian(header, 40, static_cast<std::uint32_t>(numBytes) - 44u, 4);
    return header;
}

bool TWKWavHelper::IsEqualTo(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> comparand) {
    // Tested first because std::equal reads as many bytes from comparand as bytes holds.
    if (bytes.size() != comparand.size()) {
        throw TWKException("Lengths don't match!");
    }
    return std::equal(bytes.begin(), bytes.end(), comparand.begin());
}

} // namespace Tonwerk
