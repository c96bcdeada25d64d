#pragma once
// How a link meets a station: the compass direction in which it leaves and the lateral platform slot
// (0 in the middle, -1 and +1 to either side across that direction).

#include "math/CardinalDirection.h"

#include <string>

class LinkStopConfiguration {
public:
    constexpr LinkStopConfiguration() = default;
    constexpr LinkStopConfiguration(CardinalDirection dir, int platformSlot) : direction(dir), platform(platformSlot) {}

    constexpr CardinalDirection Direction() const { return direction; }
    constexpr void SetDirection(CardinalDirection value) { direction = value; }
    constexpr int Platform() const { return platform; }
    constexpr void SetPlatform(int value) { platform = value; }

    constexpr bool operator==(const LinkStopConfiguration& other) const {
        return direction == other.direction && platform == other.platform;
    }

    // "[LinkStopConfiguration: Direction=EAST, Platform=-1]"
    std::string ToString() const;

private:
    CardinalDirection direction = CardinalDirection::NORTH;
    int platform = 0;
};

// Saved and compared as one 64-bit value: the direction in the low 32 bits, the platform in the high 32 bits.
static_assert(sizeof(LinkStopConfiguration) == 8);
static_assert(sizeof(CardinalDirection) == 4);
