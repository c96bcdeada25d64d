#pragma once
// The pixels of an atlas texture as loaded, before the graphics device takes them: single-channel (alpha-only,
// from the run-length files or a PNG's alpha) or 32-bit colour, rows bottom row first as textures take them.
// Decoded and written through the game's one PNG codec (engine/PngImage).

#include "engine/GraphicsDevice.h"
#include "engine/PngImage.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct FAtlasImage {
    static constexpr int MaxSide = PngImage::MaxSide;
    static constexpr std::int64_t MaxPixels = PngImage::MaxPixels;

    int width = 0;
    int height = 0;
    TextureFormat format = TextureFormat::RGBA32;
    std::vector<std::uint8_t> pixels; // width x height x (1 or 4) bytes (RGBA order), bottom row first

    static int BytesPerPixel(TextureFormat f) { return f == TextureFormat::Alpha8 ? 1 : 4; }

    // A PNG from memory in the given format (alpha-only keeps the alpha channel); nothing on a malformed,
    // truncated or over-large image, with `error` (when given) saying why.
    static std::optional<FAtlasImage> DecodePng(std::span<const std::uint8_t> bytes, TextureFormat format,
                                                std::string* error = nullptr);
    // Writes `pixels` (bottom row first) as a PNG: 1 channel grey or 4 channels RGBA; false on failure.
    static bool WritePng(const std::string& path, int width, int height, int channels,
                         std::span<const std::uint8_t> pixels);
};
