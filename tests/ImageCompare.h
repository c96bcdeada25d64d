#pragma once
// Comparing a drawn picture with the stored one: rasterisers differ in the last bit and along edges, so the
// image tests count the pixels in which any colour channel is off by more than a tolerance.

#include "engine/PngImage.h"

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <string>

// Pixels of `actual` whose red, green or blue differs from `expected`'s by more than `tolerance`; both the same
// size (rgba, 4 bytes a pixel).
inline int CountDifferingPixels(const PngImage& expected, const PngImage& actual, int tolerance) {
    int count = 0;
    for (std::size_t i = 0; i + 3 < expected.rgba.size() && i + 3 < actual.rgba.size(); i += 4) {
        for (std::size_t k = 0; k < 3; ++k) {
            if (std::abs(int(expected.rgba[i + k]) - int(actual.rgba[i + k])) > tolerance) {
                ++count;
                break;
            }
        }
    }
    return count;
}

// The drawn picture against tests/data/<name>: saved beside the temporary folder's <stem>_actual.png for a look,
// rewritten instead of compared under QUELMIR_UPDATE_IMAGES=1 (the test is then skipped). A channel may be off by
// 12, one pixel in 200 by more.
#define EXPECT_MATCHES_STORED_IMAGE(actual, name)                                                                      \
    do {                                                                                                               \
        const std::string imageName_ = (name);                                                                         \
        const auto actualPath_ = std::filesystem::temp_directory_path() /                                              \
                                 (std::filesystem::path(imageName_).stem().string() + "_actual.png");                  \
        (actual).Write(actualPath_.string());                                                                          \
        const std::string expectedPath_ = (TestSourceRoot() / "tests" / "data" / imageName_).string();                 \
        if (std::getenv("QUELMIR_UPDATE_IMAGES")) {                                                                    \
            ASSERT_TRUE((actual).Write(expectedPath_));                                                                \
            GTEST_SKIP() << "wrote " << expectedPath_;                                                                 \
        }                                                                                                              \
        PngImage expected_;                                                                                            \
        ASSERT_TRUE(expected_.Read(expectedPath_)) << expectedPath_;                                                   \
        ASSERT_EQ(expected_.width, (actual).width);                                                                    \
        ASSERT_EQ(expected_.height, (actual).height);                                                                  \
        EXPECT_LE(CountDifferingPixels(expected_, (actual), 12), (actual).width*(actual).height / 200)                 \
            << "see " << actualPath_;                                                                                  \
    } while (false)
