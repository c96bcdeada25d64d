/*
 * Decodes little-endian numbers, length-prefixed strings and item counts from a byte buffer.
 * Errors are kept in a failed flag instead of being thrown, and a read that does not fit returns
 * zero or an empty value, so callers must check the flag. Reads made of several steps remember
 * where they began and go back there on failure.
 */
#include "base/BinaryReader.h"

#include <bit>

bool BinaryReader::ReadBool() {
    return ReadByte() != 0;
}

std::uint16_t BinaryReader::ReadUInt16() {
    if (!Take(2)) {
        return 0;
    }
    auto value = static_cast<std::uint16_t>(bytes[position] | (bytes[position + 1] << 8));
    position += 2;
    return value;
}

std::uint64_t BinaryReader::ReadUInt64() {
    if (!Take(8)) {
        return 0;
    }
    std::uint64_t value = 0;
    // Starts at the highest byte, so the first byte in the buffer ends up lowest.
    for (int i = 7; i >= 0; --i) {
        value = (value << 8) | bytes[position + i];
    }
    position += 8;
    return value;
}

double BinaryReader::ReadDouble() {
    return std::bit_cast<double>(ReadUInt64());
}

std::int32_t BinaryReader::Read7BitEncodedInt() {
    std::size_t start = position;
    std::uint32_t value = 0;
    // Each byte carries 7 bits, lowest group first, and its top bit announces another: AC 02 gives
    // 44 + 256 = 300.
    for (int shift = 0; shift < 35; shift += 7) {
        std::uint8_t b = ReadByte();
        if (failed) {
            position = start;
            return 0;
        }
        // Only 4 of the 32 bits are left for the fifth byte, so a larger value would overflow or
        // ask for a sixth.
        if (shift == 28 && b > 0x0F) {
            failed = true;
            position = start;
            return 0;
        }
        value |= static_cast<std::uint32_t>(b & 0x7F) << shift;
        if ((b & 0x80) == 0) {
            return static_cast<std::int32_t>(value);
        }
    }
    failed = true; // unreachable: the fifth byte either ends the number or fails above
    position = start;
    return 0;
}

std::string BinaryReader::ReadString() {
    std::size_t start = position;
    std::int32_t length = Read7BitEncodedInt();
    if (failed) {
        return {};
    }
    // Checked before the string is built, so a corrupt length cannot cause a huge allocation; the
    // rewind covers the length prefix too.
    if (length < 0 || static_cast<std::size_t>(length) > Remaining()) {
        failed = true;
        position = start;
        return {};
    }
    std::string text(reinterpret_cast<const char*>(bytes.data() + position), static_cast<std::size_t>(length));
    position += static_cast<std::size_t>(length);
    return text;
}

std::vector<std::uint8_t> BinaryReader::ReadBytes(std::size_t count) {
    if (!Take(count)) {
        return {};
    }
    std::vector<std::uint8_t> out(bytes.begin() + static_cast<std::ptrdiff_t>(position),
                                  bytes.begin() + static_cast<std::ptrdiff_t>(position + count));
    position += count;
    return out;
}

int BinaryReader::ReadCount(int maxCount, std::size_t minBytesPerItem) {
    std::size_t start = position;
    std::int32_t count = ReadInt32();
    if (failed) {
        return 0;
    }
    // Dividing avoids an overflowing product: 100 bytes left at 8 per item allow 12 items. A
    // minimum of 0 leaves maxCount as the only upper limit.
    bool fits = minBytesPerItem == 0 || static_cast<std::size_t>(count) <= Remaining() / minBytesPerItem;
    if (count < 0 || count > maxCount || !fits) {
        failed = true;
        position = start;
        return 0;
    }
    return count;
}
