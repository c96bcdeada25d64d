/*
 * Draws floats and ints from one Mersenne Twister, seeded from the steady clock by default.
 */
#include "engine/EngineRandom.h"

#include <chrono>

EngineRandom::EngineRandom()
    : engine(static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count())) {}

float EngineRandom::Value() {
    // 24 random bits over [0, 2^24] so that 1 can come up too.
    std::uint32_t bits = engine() >> 8;
    return static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
}

float EngineRandom::Range(float min, float max) {
    return min + (max - min) * Value();
}

int EngineRandom::Range(int min, int max) {
    if (max <= min) {
        return min;
    }
    // The distribution includes both ends, hence max - 1: Range(0, 3) gives 0, 1 or 2.
    std::uniform_int_distribution<int> d(min, max - 1);
    return d(engine);
}
