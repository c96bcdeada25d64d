#pragma once
// Comparing a drawn picture with the stored one: rasterisers differ in the last bit and along edges, so the
// image tests count the pixels in which any colour channel is off by more than a tolerance.

#include "TestSupport.h"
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

// Compares a drawn picture with the stored tests/data/<name>.png (QUELMIR_UPDATE_IMAGES=1 writes it anew and
// skips), saving it as <name>_actual.png in the temporary folder for inspection. A channel may be off by 12, a
// two-hundredth of the pixels by more. Call from a test body (it uses the GoogleTest assertions).
#define EXPECT_MATCHES_STORED_IMAGE(actual, name)                                                                      \
    do {                                                                                                               \
        const auto actualPath_ = std::filesystem::temp_directory_path() / (std::string(name) + "_actual.png");         \
        (actual).Write(actualPath_.string());                                                                          \
        const std::string expectedPath_ =                                                                              \
            (TestSourceRoot() / "tests" / "data" / (std::string(name) + ".png")).string();                             \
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
