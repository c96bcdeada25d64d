#pragma once
// Comparing a drawn picture with the stored one: rasterisers differ in the last bit and along edges, so the
// image tests count the pixels in which any colour channel is off by more than a tolerance.

#include "engine/PngImage.h"

#include <cstddef>
#include <cstdlib>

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
