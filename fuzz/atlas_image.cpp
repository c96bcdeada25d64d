// Fuzzes the PNG reader of atlas textures FAtlasImage::DecodePng: any input gives an image of the documented
// size or nothing, never a crash, a read past the input or an image beyond the size limits.
#include "framework/FAtlasImage.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TextureFormat format = size % 2 == 0 ? TextureFormat::RGBA32 : TextureFormat::Alpha8;
    std::optional<FAtlasImage> image = FAtlasImage::DecodePng({data, size}, format);
    if (!image) {
        return 0;
    }
    const std::size_t expected = static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height) *
                                 static_cast<std::size_t>(FAtlasImage::BytesPerPixel(format));
    if (image->width <= 0 || image->height <= 0 || image->width > FAtlasImage::MaxSide ||
        image->height > FAtlasImage::MaxSide || image->pixels.size() != expected) {
        std::abort();
    }
    return 0;
}
