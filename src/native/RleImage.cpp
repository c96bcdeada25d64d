/*
 * Converts between raw alpha pixels and their run-length stream. Decode checks the header, sizes
 * the image and then expands the runs, testing each one against what is left of both the stream
 * and the image before it copies. Encode walks the pixels once, holding back literals until a
 * repeat or the end forces them out. Both apply the same size limits, so a stream from Encode
 * passes Decode's size check.
 */
#include "native/RleImage.h"

#include <algorithm>
#include <cstring>

namespace {

std::int32_t ReadInt32(const std::uint8_t* p) {
    // Shifting unsigned values keeps a high top byte from overflowing a signed int, and the result
    // does not depend on the host's byte order. Four readable bytes are required; Decode tests the
    // header length first.
    const std::uint32_t v = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                            (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    return static_cast<std::int32_t>(v);
}

void WriteInt32(std::vector<std::uint8_t>& out, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>((v >> shift) & 0xff));
    }
}

bool SizeInRange(std::int64_t width, std::int64_t height) {
    // 8192 x 8192 passes both side limits but not the pixel limit; 8192 x 2048 just meets it.
    return width >= 1 && height >= 1 && width <= RleImage::MaxSide && height <= RleImage::MaxSide &&
           width * height <= RleImage::MaxPixels;
}

std::optional<RleImage> Fail(std::string* error, const char* message) {
    if (error != nullptr) {
        *error = message;
    }
    return std::nullopt;
}

} // namespace

std::optional<RleImage> RleImage::Decode(std::span<const std::uint8_t> data, std::string* error) {
    if (data.size() < HeaderBytes) {
        return Fail(error, "shorter than its header");
    }
    if (std::memcmp(data.data(), Magic, sizeof(Magic)) != 0) {
        return Fail(error, "not a run-length image");
    }
    const std::int32_t width = ReadInt32(data.data() + 4);
    const std::int32_t height = ReadInt32(data.data() + 8);
    if (!SizeInRange(width, height)) {
        return Fail(error, "image size out of range");
    }
    const std::size_t total = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Two bytes make at most MaxRepeat pixels: a stream too short for the size is refused before allocating.
    const std::size_t payload = data.size() - HeaderBytes;
    // The extra MaxRepeat makes up for the halving rounding down. With 10 payload bytes the bound
    // is 5 * 130 + 130 = 780, so an image of 1000 pixels is refused.
    if (payload / 2 * MaxRepeat + MaxRepeat < total) {
        return Fail(error, "stream too short for its image size");
    }

    RleImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(total);
    std::size_t in = HeaderBytes;
    std::size_t out = 0;
    while (out < total) {
        if (in >= data.size()) {
            return Fail(error, "stream ends before the image is complete");
        }
        const std::uint8_t control = data[in++];
        if (control < 128) {
            const std::size_t count = static_cast<std::size_t>(control) + 1;
            // The read position never exceeds the stream's size here, so the subtraction cannot
            // wrap.
            if (count > data.size() - in) {
                return Fail(error, "literal run past the end of the stream");
            }
            if (count > total - out) {
                return Fail(error, "literal run past the end of the image");
            }
            std::memcpy(image.pixels.data() + out, data.data() + in, count);
            in += count;
            out += count;
        } else {
            // 128 gives 3 and 255 gives 130; shorter repeats have no code of their own.
            const std::size_t count = static_cast<std::size_t>(control) - 125;
            if (in >= data.size()) {
                return Fail(error, "repeat run past the end of the stream");
            }
            if (count > total - out) {
                return Fail(error, "repeat run past the end of the image");
            }
            std::memset(image.pixels.data() + out, data[in++], count);
            out += count;
        }
    }
    if (in != data.size()) {
        return Fail(error, "data after the end of the image");
    }
    return image;
}

std::vector<std::uint8_t> RleImage::Encode(int width, int height, std::span<const std::uint8_t> pixels) {
    std::vector<std::uint8_t> out;
    if (!SizeInRange(width, height) ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        return out;
    }
    out.reserve(HeaderBytes + pixels.size() / 2);
    for (std::uint8_t byte : Magic) {
        out.push_back(byte);
    }
    WriteInt32(out, width);
    WriteInt32(out, height);
    std::size_t i = 0;
    std::size_t literalStart = 0;
    auto flushLiterals = [&](std::size_t end) {
        while (literalStart < end) {
            // 300 literals become runs of 128, 128 and 44, with control bytes 127, 127 and 43.
            const std::size_t count = std::min<std::size_t>(end - literalStart, MaxLiteral);
            out.push_back(static_cast<std::uint8_t>(count - 1));
            out.insert(out.end(), pixels.begin() + static_cast<std::ptrdiff_t>(literalStart),
                       pixels.begin() + static_cast<std::ptrdiff_t>(literalStart + count));
            literalStart += count;
        }
    };
    while (i < pixels.size()) {
        std::size_t run = 1;
        while (i + run < pixels.size() && run < MaxRepeat && pixels[i + run] == pixels[i]) {
            ++run;
        }
        // A repeat of one or two pixels joins the waiting literals. 7 7 7 7 1 2 becomes 129, 7 and
        // then 1, 1, 2. Waiting literals go out before the repeat to keep the pixel order.
        if (run >= MinRepeat) {
            flushLiterals(i);
            out.push_back(static_cast<std::uint8_t>(run + 125));
            out.push_back(pixels[i]);
            i += run;
            literalStart = i;
        } else {
            i += run;
        }
    }
    flushLiterals(pixels.size());
    return out;
}
