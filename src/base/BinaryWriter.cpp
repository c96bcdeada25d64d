/*
 * Appends values to the buffer low byte first by shifting, so the bytes do not depend on the
 * host's byte order; floats pass through the integer writers as bit patterns.
 */
#include "base/BinaryWriter.h"

#include <bit>

void BinaryWriter::WriteUInt16(std::uint16_t value) {
    buffer.push_back(static_cast<std::uint8_t>(value));
    buffer.push_back(static_cast<std::uint8_t>(value >> 8));
}

void BinaryWriter::WriteUInt32(std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        buffer.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

void BinaryWriter::WriteUInt64(std::uint64_t value) {
    for (int shift = 0; shift < 64; shift += 8) {
        buffer.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

void BinaryWriter::WriteSingle(float value) {
    WriteUInt32(std::bit_cast<std::uint32_t>(value));
}

void BinaryWriter::WriteDouble(double value) {
    WriteUInt64(std::bit_cast<std::uint64_t>(value));
}

// Unsigned bits make the shift bring in zeros, so a negative value ends after five bytes. 300
// becomes 0xAC 0x02.
void BinaryWriter::Write7BitEncodedInt(std::int32_t value) {
    auto bits = static_cast<std::uint32_t>(value);
    while (bits >= 0x80u) {
        buffer.push_back(static_cast<std::uint8_t>(bits | 0x80u));
        bits >>= 7;
    }
    buffer.push_back(static_cast<std::uint8_t>(bits));
}

void BinaryWriter::WriteString(std::string_view utf8) {
    // The length must fit an int32, since the cast would otherwise change it.
    Write7BitEncodedInt(static_cast<std::int32_t>(utf8.size()));
    buffer.insert(buffer.end(), utf8.begin(), utf8.end());
}

void BinaryWriter::WriteBytes(const std::uint8_t* data, std::size_t count) {
    // With a count of zero, `data` is not touched and may be null.
    if (count > 0) {
        buffer.insert(buffer.end(), data, data + count);
    }
}
