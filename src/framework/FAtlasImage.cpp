/*
 * Turns PNG bytes into atlas pixels through the shared codec, whose result is four bytes a pixel:
 * alpha-only images are cut down to one byte each, while colour images take over the decoded
 * buffer without copying it.
 */
#include "framework/FAtlasImage.h"

#include "engine/PngImage.h"

std::optional<FAtlasImage> FAtlasImage::DecodePng(std::span<const std::uint8_t> bytes, TextureFormat format,
                                                  std::string* error) {
    std::optional<PngImage> decoded = PngImage::Decode(bytes, error);
    if (!decoded) {
        return std::nullopt;
    }
    FAtlasImage image;
    image.width = decoded->width;
    image.height = decoded->height;
    image.format = format;
    if (format == TextureFormat::Alpha8) {
        image.pixels.resize(decoded->rgba.size() / 4);
        for (std::size_t i = 0; i < image.pixels.size(); ++i) {
            // Alpha is the fourth byte of each RGBA group, so pixel 2 takes byte 11.
            image.pixels[i] = decoded->rgba[i * 4 + 3];
        }
    } else {
        image.pixels = std::move(decoded->rgba);
    }
    return image;
}

bool FAtlasImage::WritePng(const std::string& path, int width, int height, int channels,
                           std::span<const std::uint8_t> pixels) {
    return PngImage::WritePng(path, width, height, channels, pixels);
}
