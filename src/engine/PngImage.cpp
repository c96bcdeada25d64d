/*
 * Turns PNG bytes into bottom-up RGBA and pixels back into PNG files through libpng. A libpng
 * error does not return: OnError stores the message and jumps back to the setjmp of the running
 * Decode or WritePng, which frees the libpng structs and reports failure. Decode checks signature,
 * size and stream length in turn before it allocates pixels. Read adds the bounded file access
 * around Decode, and Write passes the image's own pixels to WritePng.
 */
#include "engine/PngImage.h"

#include "engine/BoundedFile.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace {

// Kept a little above the ratio deflate can really reach, so that the length check in Decode does
// not refuse a valid image that packs extremely well.
constexpr std::uint64_t MaxDeflateRatio = 1100;

struct MemoryReader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t offset;
};

// libpng calls this whenever it wants more input. offset never passes size, so the subtraction
// cannot wrap, and png_error jumps out before the copy could read past the end.
void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (count > reader->size - reader->offset) {
        png_error(png, "truncated image");
    }
    std::memcpy(out, reader->data + reader->offset, count);
    reader->offset += count;
}

// libpng reports through these; the message is kept for the caller.
struct ErrorState {
    char message[128] = "";
};

// libpng requires that an error handler does not return. The text is copied first, cut to 127
// characters if longer, because the caller reads it after the jump.
void OnError(png_structp png, png_const_charp message) {
    auto* state = static_cast<ErrorState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof(state->message), "%s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

} // namespace

std::optional<PngImage> PngImage::Decode(std::span<const std::uint8_t> bytes, std::string* error) {
    auto fail = [error](const char* message) -> std::optional<PngImage> {
        if (error != nullptr) {
            *error = message;
        }
        return std::nullopt;
    };
    // The length is tested first because png_sig_cmp reads eight bytes.
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
        return fail("not a PNG image");
    }
    ErrorState state;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning);
    if (png == nullptr) {
        return fail("out of memory");
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return fail("out of memory");
    }
    // Everything that must survive a longjmp lives in these, declared before the jump point.
    MemoryReader reader{bytes.data(), bytes.size(), 0};
    std::vector<std::uint8_t> rgba;
    std::vector<png_bytep> rows;
    // setjmp gives 0 on the first pass; an error in a libpng call further down lands here again
    // with 1.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        if (error != nullptr) {
            *error = state.message;
        }
        return std::nullopt;
    }
    png_set_read_fn(png, &reader, ReadFromMemory);
    // With these limits png_read_info already raises an error for a side above MaxSide; the pixel
    // count still has to be checked by hand.
    png_set_user_limits(png, MaxSide, MaxSide);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // The product is taken in 64 bits. 8192 x 2048 is exactly MaxPixels and passes, while 8192 x
    // 8192 passes both side tests and fails here.
    if (width == 0 || height == 0 || width > static_cast<png_uint_32>(MaxSide) ||
        height > static_cast<png_uint_32>(MaxSide) ||
        static_cast<std::int64_t>(width) * static_cast<std::int64_t>(height) > MaxPixels) {
        png_destroy_read_struct(&png, &info, nullptr);
        return fail("image size out of range");
    }
    // Deflate packs at most about 1032 bytes into one: a stream too short for its rows is refused before the
    // image is allocated.
    const std::uint64_t rawBytes = (static_cast<std::uint64_t>(png_get_rowbytes(png, info)) + 1) * height;
    // Each raw row has one filter byte in front, hence the + 1 above. An 8-bit RGBA image of 1000
    // x 1000 has 4001 x 1000 = 4001000 raw bytes, so a stream under 3638 bytes is refused.
    if (static_cast<std::uint64_t>(bytes.size()) * MaxDeflateRatio < rawBytes) {
        png_destroy_read_struct(&png, &info, nullptr);
        return fail("stream too short for its image size");
    }
    // Everything becomes 8-bit RGBA.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    // Opaque alpha is added only where the file has no alpha channel and png_set_expand made none
    // from its transparency data.
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The row pointers below are width x 4 bytes apart, so a longer row would run into its
    // neighbour.
    if (png_get_rowbytes(png, info) != static_cast<std::size_t>(width) * 4) {
        png_destroy_read_struct(&png, &info, nullptr);
        return fail("unsupported pixel layout");
    }
    rgba.resize(static_cast<std::size_t>(width) * height * 4);
    rows.resize(height);
    // With height 3, y = 0 points at the last row of the buffer and y = 2 at its start, so libpng
    // writes the image already flipped.
    for (png_uint_32 y = 0; y < height; ++y) {
        // The file is top row first; textures are bottom row first.
        rows[y] = rgba.data() + static_cast<std::size_t>(height - 1 - y) * width * 4;
    }
    png_read_image(png, rows.data());
    // Reads the chunks after the pixels too, so a file cut off behind its image data still fails.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);

    PngImage image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.rgba = std::move(rgba);
    return image;
}

// Emptied first, so every failing return leaves an empty image.
bool PngImage::Read(const std::string& path) {
    width = height = 0;
    rgba.clear();
    std::optional<std::vector<std::uint8_t>> bytes = BoundedFile::ReadBytes(path, FileKind::Resource, "PngImage");
    if (!bytes) {
        return false;
    }
    std::optional<PngImage> image = Decode(*bytes);
    if (!image) {
        return false;
    }
    *this = std::move(*image);
    return true;
}

bool PngImage::Write(const std::string& path) const {
    return WritePng(path, width, height, 4, rgba);
}

bool PngImage::WritePng(const std::string& path, int width, int height, int channels,
                        std::span<const std::uint8_t> pixels) {
    if (width <= 0 || height <= 0 || width > MaxSide || height > MaxSide || (channels != 1 && channels != 4) ||
        pixels.size() !=
            static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * static_cast<std::size_t>(channels)) {
        return false;
    }
    const std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    ErrorState state;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    std::vector<png_const_bytep> rows(static_cast<std::size_t>(height));
    // setjmp is reached only when both structs exist. A failed creation and a later libpng error
    // share this clean-up, and png_destroy_write_struct accepts null structs.
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        std::remove(temporary.c_str());
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 channels == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const std::size_t stride = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    for (int y = 0; y < height; ++y) {
        rows[static_cast<std::size_t>(y)] = pixels.data() + static_cast<std::size_t>(height - 1 - y) * stride;
    }
    png_write_rows(png, const_cast<png_bytepp>(rows.data()), static_cast<png_uint_32>(height));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes what stdio still buffers, so a full disk may show up only here. The rename
    // waits for it, and until then a file already at `path` is untouched.
    const bool closed = std::fclose(file) == 0;
    if (!closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
