#pragma once
// How a link meets a station: the compass direction in which it leaves and the lateral platform slot
// (0 in the middle, negative and positive to either side).

#include "math/CardinalDirection.h"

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

private:
    CardinalDirection direction = CardinalDirection::NORTH;
    int platform = 0;
};
