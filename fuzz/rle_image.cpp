// Fuzzes the run-length image decoder RleImage::Decode and the native decompressor over it: any input gives an
// image of exactly width x height pixels or nothing, never a read past the input, a crash or a huge allocation;
// an image that decodes encodes back to a stream that decodes to the same pixels.
#include "native/QuelmirX.h"
#include "native/RleImage.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::optional<RleImage> image = RleImage::Decode({data, size});
    std::int32_t width = 0;
    std::int32_t height = 0;
    const std::uint8_t* pixels = quelmirx::decompressRLEData(width, height, data, static_cast<std::int32_t>(size));
    if (!image) {
        if (pixels != nullptr || width != 0 || height != 0) {
            std::abort(); // the native call accepted what the decoder refused
        }
        return 0;
    }
    if (image->pixels.size() != static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height) ||
        pixels == nullptr || width != image->width || height != image->height ||
        std::memcmp(pixels, image->pixels.data(), image->pixels.size()) != 0) {
        std::abort();
    }
    std::vector<std::uint8_t> again = RleImage::Encode(image->width, image->height, image->pixels);
    std::optional<RleImage> decoded = RleImage::Decode(again);
    if (!decoded || decoded->pixels != image->pixels) {
        std::abort(); // what the encoder wrote does not read back
    }
    quelmirx::releaseRLEDecompressor();
    return 0;
}
