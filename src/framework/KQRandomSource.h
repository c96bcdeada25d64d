#pragma once
// One generator of the framework's unseeded kind (KQRandom draws from the process's shared one): a city that
// must not share its draws with another game in the process holds one of its own. The draws are those KQRandom
// documents, number for number. One thread at a time.

#include "engine/Vector2.h"

#include <cstdint>
#include <random>

class KQRandomSource {
public:
    // Seeded from the clock.
    KQRandomSource();
    explicit KQRandomSource(std::uint64_t seed) : source(seed) {}

    void Seed(std::uint64_t seed) { source.seed(seed); }
    const std::mt19937_64& State() const { return source; }
    void SetState(const std::mt19937_64& state) { source = state; }

    // [0, 1).
    float Float();
    float Float(float max);
    double Double();
    // 0 .. 2^31 - 1.
    int Int();
    // [0, max); 0 when max is 0.
    int Int(int max);
    float Range(float low, float high);
    // [low, high); low when high = low.
    int Range(int low, int high);
    bool Bool();
    Vector2 Vector2Normalized();
    // 1 or -1.
    int RandomComparison();

    // The first value of a fresh generator seeded with `seed`.
    static float FirstFloat(int seed);

private:
    std::mt19937_64 source;
};
