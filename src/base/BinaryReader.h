#pragma once
// Bounds-checked little-endian reader of binary records, the counterpart of BinaryWriter. It never reads past
// the end: a read that does not fit fails the reader, returns a zero value and leaves the position where it
// was. Failure is sticky, so a record reader reads all its fields and checks Ok() once at the end. Record
// readers mark their own semantic errors (an unknown enumeration value, a count out of range) with Fail().
//
// The reader views bytes it does not own; they must outlive it.

#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class BinaryReader {
public:
    BinaryReader(const std::uint8_t* data, std::size_t size) : bytes(data, size) {}
    explicit BinaryReader(std::span<const std::uint8_t> data) : bytes(data) {}
    explicit BinaryReader(const std::vector<std::uint8_t>& data) : bytes(data.data(), data.size()) {}

    bool Ok() const { return !failed; }
    bool Failed() const { return failed; }
    void Fail() { failed = true; }

    std::size_t Position() const { return position; }
    std::size_t Size() const { return bytes.size(); }
    std::size_t Remaining() const { return bytes.size() - position; }
    bool AtEnd() const { return position == bytes.size(); }

    // The reads a record is mostly made of are inline: a resumed game's record holds tens of thousands.
    std::uint8_t ReadByte() { return Take(1) ? bytes[position++] : 0; }
    // Any non-zero byte is true.
    bool ReadBool();
    std::int16_t ReadInt16() { return static_cast<std::int16_t>(ReadUInt16()); }
    std::uint16_t ReadUInt16();
    std::int32_t ReadInt32() { return static_cast<std::int32_t>(ReadUInt32()); }
    std::uint32_t ReadUInt32() {
        if (!Take(4)) {
            return 0;
        }
        const std::uint8_t* at = bytes.data() + position;
        position += 4;
        return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
               static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
    }
    std::int64_t ReadInt64() { return static_cast<std::int64_t>(ReadUInt64()); }
    std::uint64_t ReadUInt64();
    float ReadSingle() { return std::bit_cast<float>(ReadUInt32()); }
    double ReadDouble();
    // At most 5 bytes; a fifth byte above 0x0F (more than 32 bits) fails.
    std::int32_t Read7BitEncodedInt();
    // A 7-bit-encoded byte length then that many bytes. A negative length or one longer than what is left
    // fails (nothing is allocated for it). The bytes are returned as they are (UTF-8 is not validated).
    std::string ReadString();
    // `count` raw bytes; fails when fewer remain.
    std::vector<std::uint8_t> ReadBytes(std::size_t count);

    // A count read as int32 that must lie in 0..maxCount and whose items, at `minBytesPerItem` each, must fit
    // in what is left. Fails and gives 0 otherwise, so a caller may reserve the count safely.
    int ReadCount(int maxCount, std::size_t minBytesPerItem);

private:
    // True when `count` bytes are left; fails the reader otherwise.
    bool Take(std::size_t count) {
        if (failed || count > Remaining()) {
            failed = true;
            return false;
        }
        return true;
    }

    std::span<const std::uint8_t> bytes;
    std::size_t position = 0;
    bool failed = false;
};
