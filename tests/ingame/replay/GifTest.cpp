// The animated GIF of a replay: the encoder's frames, delays, loop and comment block as the reader finds them,
// the sizes an export renders and writes, and the saved game read back from a comment (or refused with a reason).
#include "ingame/replay/GifReader.h"
#include "ingame/replay/GifWriter.h"
#include "ingame/replay/MovieGifExport.h"

#include "GifDecoding.h"
#include "TestSupport.h"
#include "save/GameArchive.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

// One colour over the whole picture, four bytes a pixel: 20 by 10 gives 800 bytes.
std::vector<std::uint8_t> Flat(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = r;
        rgba[i + 1] = g;
        rgba[i + 2] = b;
        rgba[i + 3] = 255;
    }
    return rgba;
}

// The encoder as the export drives it: frames at 3 a second, the last at 1, looping, then the comment.
std::vector<std::uint8_t> Encode(int frames, const std::vector<std::uint8_t>& comment) {
    std::vector<std::uint8_t> stream;
    GifWriter gif;
    EXPECT_TRUE(gif.Start(stream));
    gif.SetFrameRate(3.0f);
    gif.SetRepeat(0);
    for (int i = 0; i < frames; ++i) {
        // The rate is changed before the last frame is added, because a frame takes the delay in
        // force when it is written. With a single frame only the rate of 1 applies.
        if (i + 1 == frames) {
            gif.SetFrameRate(1.0f);
        }
        EXPECT_TRUE(gif.AddFrame(Flat(20, 10, static_cast<std::uint8_t>(40 * i), 100, 200), 20, 10));
    }
    // An empty comment writes no block, which gives the tests a GIF without a saved game.
    if (!comment.empty()) {
        EXPECT_TRUE(gif.AddComment(comment));
    }
    EXPECT_TRUE(gif.Finish());
    return stream;
}

} // namespace

TEST(GifWriter, TwoFramesShowAThirdOfASecondThenASecondAndLoopForever) {
    const std::vector<std::uint8_t> bytes = Encode(2, {});
    // Keeps the signature check below from reading past the end of a stream that came out too
    // short.
    ASSERT_GE(bytes.size(), 7u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
    EXPECT_EQ(bytes.back(), 0x3B);
    std::string error;
    std::optional<GifInfo> info = ReadGifInfo(bytes, error);
    ASSERT_TRUE(info) << error;
    EXPECT_EQ(info->width, 20);
    EXPECT_EQ(info->height, 10);
    // Delays are whole hundredths of a second: 100 / 3 gives 33 and 100 / 1 gives 100.
    EXPECT_EQ(info->delays, (std::vector<int>{33, 100}));
    EXPECT_EQ(info->loopCount, 0);
    EXPECT_EQ(info->commentCount, 0);
    const std::vector<PngImage> pictures = DecodeGifPictures(bytes);
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0].width, 20);
    // Blue and green of the first pixel. The colours pass through a palette of at most 256
    // entries, so they are compared with a tolerance.
    EXPECT_NEAR(pictures[0].rgba[2], 200, 8);
    EXPECT_NEAR(pictures[0].rgba[1], 100, 8);
}

TEST(GifWriter, TheCommentHoldsTheBytesInSubBlocksOfAtMost255) {
    std::vector<std::uint8_t> comment(600);
    // The values wrap after 255, so zeros stand at 0, 256 and 512. The reader has to go by the
    // length before each sub-block and not stop at a zero in the data.
    std::iota(comment.begin(), comment.end(), 0); // zero bytes included
    const std::vector<std::uint8_t> bytes = Encode(1, comment);
    std::string error;
    std::optional<GifInfo> info = ReadGifInfo(bytes, error);
    ASSERT_TRUE(info) << error;
    EXPECT_EQ(info->commentCount, 1);
    EXPECT_EQ(info->comment, comment);
    EXPECT_EQ(info->commentBlockLengths, (std::vector<int>{255, 255, 90}));
    // The comment stands after the last image, right before the trailer: 0x21 0xFE, blocks, 0x00, 0x3B.
    const std::size_t end = bytes.size();
    EXPECT_EQ(bytes[end - 2], 0x00);
    // Counted back from the end: the trailer, the zero terminator, 90 data bytes, then their
    // length byte at end - 93.
    EXPECT_EQ(bytes[end - 2 - 90 - 1], 90);
    EXPECT_EQ(DecodeGifPictures(bytes).size(), 1u);
}

TEST(GifWriter, CallsOutOfOrderAnswerFalse) {
    GifWriter gif;
    const std::vector<std::uint8_t> frame = Flat(4, 4, 1, 2, 3);
    // Until Start has given the writer a stream, the other steps are refused.
    EXPECT_FALSE(gif.AddComment(frame));
    EXPECT_FALSE(gif.AddFrame(frame, 4, 4));
    EXPECT_FALSE(gif.Finish());
    std::vector<std::uint8_t> stream;
    ASSERT_TRUE(gif.Start(stream));
    // 5 by 4 needs 80 bytes and the frame has 64. The refusal leaves the writer usable, as the
    // next frame shows.
    EXPECT_FALSE(gif.AddFrame(frame, 5, 4)); // too few pixels
    ASSERT_TRUE(gif.AddFrame(frame, 4, 4));
    // The first accepted frame fixes the size for those after it.
    EXPECT_FALSE(gif.AddFrame(Flat(2, 2, 0, 0, 0), 2, 2)); // another size
    EXPECT_TRUE(gif.Finish());
    EXPECT_FALSE(gif.AddComment(frame));
    // A rate of zero has no delay to divide out, so it answers 0.
    gif.SetFrameRate(0.0f);
    EXPECT_EQ(gif.DelayHundredths(), 0);
}

TEST(MovieGifExport, SizesFollowTheScreenAndTheLimitedArea) {
    struct Case {
        const char* screen;
        float aspect;
        bool limited;
        MovieGifExport::Sizes expected;
    };
    // Without the limit the render is 610 wide and its height follows the aspect: 610 / (16/9) =
    // 343.1 gives 343, 610 / (4/3) = 457.5 gives 458, 610 / (9/16) = 1084.4 gives 1084. In
    // portrait the image keeps fewer rows than are rendered: 610, or 458 when limited.
    const Case cases[] = {
        {"16:9", 1920.0f / 1080.0f, false, {610, 343, 343}},
        {"16:9 limited", 1920.0f / 1080.0f, true, {813, 457, 457}},
        {"4:3", 1024.0f / 768.0f, false, {610, 458, 458}},
        {"4:3 limited", 1024.0f / 768.0f, true, {610, 458, 458}},
        {"portrait", 1080.0f / 1920.0f, false, {610, 1084, 610}},
        {"portrait limited", 1080.0f / 1920.0f, true, {610, 1084, 458}},
    };
    for (const Case& c : cases) {
        const MovieGifExport::Sizes s = MovieGifExport::SizesFor(c.aspect, c.limited);
        EXPECT_EQ(s.renderWidth, c.expected.renderWidth) << c.screen;
        EXPECT_EQ(s.renderHeight, c.expected.renderHeight) << c.screen;
        EXPECT_EQ(s.imageHeight, c.expected.imageHeight) << c.screen;
    }
}

TEST(ReplayImage, ADamagedImageOrCommentIsRefusedWithAReason) {
    std::vector<std::uint8_t> notAGame(40, 7);
    const std::vector<std::uint8_t> plain = Encode(1, {});
    const std::vector<std::uint8_t> damaged = Encode(1, notAGame);
    ASSERT_GT(damaged.size(), 10u);
    // The file ends with 40 comment bytes, a terminator and the trailer. Taking off 10 leaves 32
    // of the 40, so the data runs out inside the comment.
    const std::vector<std::uint8_t> cut(damaged.begin(), damaged.end() - 10);
    // The trailer is dropped first, so that the second comment, one byte long, still stands inside
    // the file, and a new trailer follows it.
    std::vector<std::uint8_t> twice(damaged.begin(), damaged.end() - 1);
    for (int b : {0x21, 0xFE, 1, 0x78, 0x00, 0x3B}) {
        twice.push_back(static_cast<std::uint8_t>(b));
    }
    struct Case {
        const char* what;
        const std::vector<std::uint8_t>* bytes;
        const char* message;
    };
    const std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 0, 0};
    const Case cases[] = {
        {"not a GIF", &png, "ReplayImage: The image is not a GIF: no GIF signature."},
        {"no comment", &plain, "ReplayImage: The image carries no saved game."},
        {"a comment that is no saved game", &damaged, "ReplayImage: The image's saved game is damaged."},
        {"cut short", &cut, "ReplayImage: The image is not a GIF: an extension is cut short at byte"},
        {"two comments", &twice, "ReplayImage: The image carries more than one comment."},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(SavedGameOfReplay(*c.bytes, error), nullptr) << c.what;
        // Only the start of the message is compared, since the one for the cut file goes on with a
        // byte position.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.what << ": " << error;
    }
}
