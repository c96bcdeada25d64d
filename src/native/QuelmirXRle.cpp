/*
 * Hands decoded images to callers as a plain pointer into one shared buffer. Both decompress calls
 * reduce their input to an image or nothing and pass it to Publish, so damaged, unreadable and
 * missing input all end in null and a size of 0 x 0.
 */
#include "native/QuelmirX.h"

#include "engine/Resources.h"
#include "native/RleImage.h"

#include <vector>

namespace quelmirx {
namespace {

// The last decoded image, handed out by pointer until the next call or the release (main thread only).
std::vector<std::uint8_t>& DecodedPixels() {
    static std::vector<std::uint8_t> pixels;
    return pixels;
}

const std::uint8_t* Publish(std::optional<RleImage> image, std::int32_t& width, std::int32_t& height) {
    std::vector<std::uint8_t>& pixels = DecodedPixels();
    if (!image) {
        width = 0;
        height = 0;
        pixels.clear();
        return nullptr;
    }
    width = image->width;
    height = image->height;
    // Takes over the decoder's memory rather than copying it, which replaces the buffer any
    // earlier pointer led to.
    pixels = std::move(image->pixels);
    return pixels.data();
}

} // namespace

const std::uint8_t* decompressRLEData(std::int32_t& width, std::int32_t& height, const std::uint8_t* rleData,
                                      std::int32_t rleDataLength) {
    if (rleData == nullptr || rleDataLength <= 0) {
        return Publish(std::nullopt, width, height);
    }
    return Publish(RleImage::Decode({rleData, static_cast<std::size_t>(rleDataLength)}), width, height);
}

const std::uint8_t* decompressRLEFile(std::int32_t& width, std::int32_t& height, const char* filename) {
    if (filename == nullptr) {
        return Publish(std::nullopt, width, height);
    }
    std::optional<std::vector<std::uint8_t>> bytes = ReadFileBytes(filename, RleImage::MaxEncodedBytes);
    if (!bytes) {
        return Publish(std::nullopt, width, height);
    }
    return Publish(RleImage::Decode(*bytes), width, height);
}

void releaseRLEDecompressor() {
    // Swapping with an empty vector gives the memory back, which clear() would not.
    std::vector<std::uint8_t>().swap(DecodedPixels());
}

} // namespace quelmirx
