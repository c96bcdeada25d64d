/*
 * Checks the run-length image codec from both sides: hand-written streams pin the byte format,
 * seeded sample images make the round trip, and damaged streams must be rejected with an error
 * text. The helpers build a stream from a header plus body bytes, so a case can break one part at
 * a time. The last test goes through the quelmirx entry points, which report the size through
 * reference arguments and signal failure with a null pointer.
 */
#include "native/RleImage.h"

#include "native/QuelmirX.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include <unistd.h>

namespace {

// Builds the 12-byte header: four magic bytes, then width and height as 32-bit values with the low
// byte first. Going through unsigned keeps the shifts well defined for negative sizes, so -1
// becomes four bytes of 255.
std::vector<std::uint8_t> Header(std::int32_t width, std::int32_t height) {
    std::vector<std::uint8_t> out = {'Q', 'R', 'L', 'E'};
    for (std::int32_t v : {width, height}) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8) {
            out.push_back(static_cast<std::uint8_t>(u >> shift));
        }
    }
    return out;
}

// Takes the bytes by value, so the caller's header is left unchanged.
std::vector<std::uint8_t> With(std::vector<std::uint8_t> bytes, std::initializer_list<std::uint8_t> more) {
    bytes.insert(bytes.end(), more);
    return bytes;
}

// An image of runs and noise, the kind a glyph atlas has.
std::vector<std::uint8_t> SampleImage(int width, int height, unsigned seed) {
    // The standard fixes this generator's sequence, so a seed gives the same image on every
    // platform as long as the draws below keep their order.
    std::mt19937 random(seed);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height);
    // The inner loop advances i, and since a run is at least 1 long the outer loop always ends.
    // The last run is cut at the image's edge.
    for (std::size_t i = 0; i < pixels.size();) {
        const std::size_t run = 1 + random() % 300;
        const bool flat = random() % 2 == 0;
        const auto value = static_cast<std::uint8_t>(random());
        for (std::size_t k = 0; k < run && i < pixels.size(); ++k, ++i) {
            pixels[i] = flat ? value : static_cast<std::uint8_t>(random());
        }
    }
    return pixels;
}

} // namespace

TEST(RleImage, DecodesTheDocumentedRuns) {
    // 2 x 3: a literal of 2 (control 1), a repeat of 4 (control 129).
    const auto data = With(Header(2, 3), {1, 10, 20, 129, 7});
    std::string error;
    auto image = RleImage::Decode(data, &error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->height, 3);
    // The literal supplies 10 and 20 and the repeat supplies four 7s, which together fill exactly
    // 2 x 3 = 6 pixels.
    EXPECT_EQ(image->pixels, (std::vector<std::uint8_t>{10, 20, 7, 7, 7, 7}));
    // And the encoder writes exactly that.
    EXPECT_EQ(RleImage::Encode(2, 3, image->pixels), data);
}

TEST(RleImage, EncodeThenDecodeGivesThePixelsBack) {
    // The shapes cover a single pixel, an odd width, a large square and a one-pixel-wide column.
    for (auto [w, h] : {std::pair{1, 1}, std::pair{7, 3}, std::pair{256, 256}, std::pair{1, 1000}}) {
        const auto pixels = SampleImage(w, h, static_cast<unsigned>(w * 31 + h));
        const auto data = RleImage::Encode(w, h, pixels);
        ASSERT_FALSE(data.empty());
        auto image = RleImage::Decode(data);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixels, pixels);
    }
    // Long runs and long literals are split at the control byte's limits.
    std::vector<std::uint8_t> flat(1000, 9);
    EXPECT_EQ(RleImage::Decode(RleImage::Encode(10, 100, flat))->pixels, flat);
    EXPECT_TRUE(RleImage::Encode(0, 5, {}).empty());
    // 2 x 2 asks for 4 pixels but 1000 are given, so the encoder returns nothing.
    EXPECT_TRUE(RleImage::Encode(2, 2, flat).empty()); // the size does not match the pixels
}

TEST(RleImage, DamagedStreamsGiveNoImage) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> data;
    };
    // The first rows break the header, the later ones the body. A 2 x 2 image needs 4 pixels:
    // control 1 brings only 2, control 3 promises 4 literal bytes where 2 follow, control 4 would
    // write 5, and control 129 fills the image so that the last 0 is left over.
    const Case cases[] = {
        {"empty", {}},
        {"short header", {'Q', 'R', 'L', 'E', 1, 0}},
        {"bad magic", With({'Q', 'R', 'L', 'X', 1, 0, 0, 0, 1, 0, 0, 0}, {0, 5})},
        {"zero width", With(Header(0, 1), {0, 5})},
        {"negative height", With(Header(1, -1), {0, 5})},
        {"side too long", With(Header(RleImage::MaxSide + 1, 1), {0, 5})},
        {"too many pixels", With(Header(RleImage::MaxSide, RleImage::MaxSide), {0, 5})},
        {"huge size, tiny stream", With(Header(4096, 4096), {255, 1})},
        {"ends early", With(Header(2, 2), {1, 1, 2})},
        {"literal past the stream", With(Header(2, 2), {3, 1, 2})},
        {"literal past the image", With(Header(2, 2), {4, 1, 2, 3, 4, 5})},
        {"repeat without its byte", With(Header(2, 2), {1, 1, 2, 128})},
        {"repeat past the image", With(Header(2, 2), {130, 7})},
        {"data after the image", With(Header(2, 2), {128 + 1, 7, 0})},
    };
    for (const Case& c : cases) {
        // Names the failing row in the test output, since the checks below look the same for each.
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(RleImage::Decode(c.data, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(RleImage, EveryTruncationAndManyCorruptionsAreHandled) {
    const auto pixels = SampleImage(40, 30, 5);
    const auto data = RleImage::Encode(40, 30, pixels);
    // Stops before the full length, because the complete stream does decode.
    for (std::size_t n = 0; n < data.size(); ++n) {
        // The vector holds exactly n bytes, so that any read past them is seen by the address sanitizer.
        std::vector<std::uint8_t> cut(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(RleImage::Decode(cut)) << n;
    }
    std::mt19937 random(11);
    for (int i = 0; i < 2000; ++i) {
        // Starts from the intact stream each time, so damage does not pile up over the rounds.
        std::vector<std::uint8_t> bad = data;
        for (int flips = 0; flips < 3; ++flips) {
            bad[random() % bad.size()] = static_cast<std::uint8_t>(random());
        }
        // Either outcome is allowed: a changed literal byte still gives a valid stream with other
        // pixels. What must hold is that an accepted image has as many pixels as its size says.
        auto image = RleImage::Decode(bad);
        if (image) {
            EXPECT_EQ(image->pixels.size(), static_cast<std::size_t>(image->width) * image->height);
        }
    }
}

TEST(QuelmirXRle, DecompressesFromMemoryAndFromAFile) {
    const auto pixels = SampleImage(16, 8, 3);
    const auto data = RleImage::Encode(16, 8, pixels);
    // Starting at -1 shows that the call wrote the size.
    std::int32_t width = -1, height = -1;
    const std::uint8_t* out =
        quelmirx::decompressRLEData(width, height, data.data(), static_cast<std::int32_t>(data.size()));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 8);
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), out));

    // The process id keeps test processes running at the same time from sharing a file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("quelmir-rle-test-" + std::to_string(::getpid()) + "_rle.bytes");
    {
        // The stream lives in its own block so that it is flushed and closed before the file is
        // read back.
        std::ofstream stream(file, std::ios::binary);
        stream.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    }
    out = quelmirx::decompressRLEFile(width, height, file.string().c_str());
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), out));
    std::filesystem::remove(file);

    // A missing file, a damaged stream or no data: null and no size.
    EXPECT_EQ(quelmirx::decompressRLEFile(width, height, file.string().c_str()), nullptr);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    // Set to non-zero again so that the zero below must come from the failed call.
    width = height = 5;
    EXPECT_EQ(quelmirx::decompressRLEData(width, height, data.data(), 20), nullptr);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(quelmirx::decompressRLEData(width, height, nullptr, 0), nullptr);
    EXPECT_EQ(quelmirx::decompressRLEFile(width, height, nullptr), nullptr);
    // Comes after the last read through out, which the test itself never frees.
    quelmirx::releaseRLEDecompressor();
}
