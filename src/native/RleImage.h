#pragma once
// The run-length encoded single-channel (alpha-only) image of the atlas files "<name>_rle.bytes".
//
// Layout, little-endian:
//   4 bytes  magic "QRLE"
//   int32    width in pixels (1 .. MaxSide)
//   int32    height in pixels (1 .. MaxSide), width x height at most MaxPixels
//   runs     until width x height bytes are produced, rows bottom row first (as textures take them):
//            a control byte c, then
//              c < 128:  c + 1 literal bytes follow
//              c >= 128: one byte follows, repeated c - 125 times (3 .. 130)
// Nothing may follow the last run. A run that would pass the image's end, a stream that ends early, or a header
// out of range is damage: decoding then gives no image, never a partial one.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct RleImage {
    static constexpr std::uint8_t Magic[4] = {'Q', 'R', 'L', 'E'};
    static constexpr std::size_t HeaderBytes = 12;
    static constexpr std::int32_t MaxSide = 8192;
    static constexpr std::int64_t MaxPixels = 4096ll * 4096ll;
    static constexpr int MaxLiteral = 128;
    static constexpr int MinRepeat = 3;
    static constexpr int MaxRepeat = 130;
    // Largest stream a valid image can need (all literals), so that readers can bound what they read.
    static constexpr std::uint64_t MaxEncodedBytes =
        HeaderBytes + static_cast<std::uint64_t>(MaxPixels) + static_cast<std::uint64_t>(MaxPixels) / MaxLiteral + 1;

    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // width x height, bottom row first

    // The image, or nothing with `error` set (when given) to what was wrong.
    static std::optional<RleImage> Decode(std::span<const std::uint8_t> data, std::string* error = nullptr);
    // The stream of `pixels` (width x height bytes); empty when the size is out of range or does not match.
    static std::vector<std::uint8_t> Encode(int width, int height, std::span<const std::uint8_t> pixels);
};
