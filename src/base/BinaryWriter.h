#pragma once
// Little-endian writer of binary records: 32- and 64-bit integers, 32- and 64-bit floats, one byte per boolean,
// and strings as a 7-bit-encoded byte length followed by UTF-8. Writes into a growing byte buffer it owns.

#include <cstdint>
#include <string_view>
#include <vector>

class BinaryWriter {
public:
    BinaryWriter() = default;
    // Reserves room for `expectedBytes` up front (optional).
    explicit BinaryWriter(std::size_t expectedBytes) { buffer.reserve(expectedBytes); }

    void WriteByte(std::uint8_t value) { buffer.push_back(value); }
    void WriteBool(bool value) { buffer.push_back(value ? 1 : 0); }
    void WriteInt16(std::int16_t value) { WriteUInt16(static_cast<std::uint16_t>(value)); }
    void WriteUInt16(std::uint16_t value);
    void WriteInt32(std::int32_t value) { WriteUInt32(static_cast<std::uint32_t>(value)); }
    void WriteUInt32(std::uint32_t value);
    void WriteInt64(std::int64_t value) { WriteUInt64(static_cast<std::uint64_t>(value)); }
    void WriteUInt64(std::uint64_t value);
    void WriteSingle(float value);
    void WriteDouble(double value);
    // 1 to 5 bytes, 7 bits each, low bits first; the high bit of a byte says another follows.
    void Write7BitEncodedInt(std::int32_t value);
    // Byte length (7-bit encoded) then the bytes as given (UTF-8).
    void WriteString(std::string_view utf8);
    void WriteBytes(const std::uint8_t* data, std::size_t count);

    const std::vector<std::uint8_t>& Bytes() const { return buffer; }
    std::size_t Size() const { return buffer.size(); }
    // Hands the buffer over and leaves the writer empty.
    std::vector<std::uint8_t> Take() { return std::move(buffer); }
    void Clear() { buffer.clear(); }

private:
    std::vector<std::uint8_t> buffer;
};
