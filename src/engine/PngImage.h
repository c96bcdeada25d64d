#pragma once
// The game's one PNG codec (libpng), bounded: no side above MaxSide, no image above MaxPixels, and a stream too
// short for its image size is refused before the image is allocated. Pixels are 8-bit RGBA, rows bottom row
// first as the graphics device takes and reads them back; the file itself is top row first, as PNG viewers
// expect. Writes go to a temporary file renamed into place.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct PngImage {
    static constexpr int MaxSide = 8192;
    static constexpr std::int64_t MaxPixels = 4096ll * 4096ll;

    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // width x height x 4, bottom row first

    // Any PNG from memory as RGBA; nothing on a malformed, truncated or over-large image, with `error` (when
    // given) saying why.
    static std::optional<PngImage> Decode(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
    // Writes `pixels` (bottom row first) as a PNG: 1 channel grey or 4 channels RGBA; false on failure, with
    // nothing left at `path` that was not there before.
    static bool WritePng(const std::string& path, int width, int height, int channels,
                         std::span<const std::uint8_t> pixels);

    // False (with nothing written) when the file cannot be created or the image is empty or inconsistent.
    bool Write(const std::string& path) const;
    // False on a missing, malformed or over-large file; the image is then empty.
    bool Read(const std::string& path);
};
