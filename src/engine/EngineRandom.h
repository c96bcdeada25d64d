#pragma once
// The engine's global random source: a value in [0, 1] and ranges. Seeded from the clock unless a test or a
// replay seeds it.

#include <cstdint>
#include <random>

class EngineRandom {
public:
    EngineRandom();
    explicit EngineRandom(std::uint32_t seed) : engine(seed) {}

    void Seed(std::uint32_t seed) { engine.seed(seed); }
    // Uniform in [0, 1], both ends included.
    float Value();
    // Uniform in [min, max] for floats; [min, max) for ints (min when max <= min).
    float Range(float min, float max);
    int Range(int min, int max);

private:
    std::mt19937 engine;
};
