#pragma once
// Grey of a byte colour: (54 r >> 8) + (182 g >> 8) + (18 b >> 8), each term shifted on its own, so white
// gives 251. Alpha is kept.

#include "engine/Color.h"

#include <cstdint>

class Color32Extensions {
public:
    static Color32 GetGrayscale(const Color32& color) {
        unsigned grey = ((54u * color.r) >> 8) + ((182u * color.g) >> 8) + ((18u * color.b) >> 8);
        auto g = static_cast<std::uint8_t>(grey);
        return {g, g, g, color.a};
    }
};
