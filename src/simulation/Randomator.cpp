#include "simulation/Randomator.h"

#include "base/Debug.h"
#include "engine/Engine.h"

#include <algorithm>

Randomator::Randomator() {
    // A float over 0 .. 2^32 may round up to 2^32 itself: wrap through 64 bits instead of overflowing.
    float value = Engine::Get().Random().Range(0.0f, 4294967296.0f);
    seed = static_cast<std::uint32_t>(static_cast<std::int64_t>(value));
}

int Randomator::Generate() {
    seed = (seed * a + c) & 0x7fffffffu;
    return static_cast<int>(seed);
}

int Randomator::Range(int maximum) {
    Veldra::Debug::Assert(maximum > 0);
    int v = Generate();
    return maximum == 0 ? v : v % maximum;
}

int Randomator::Range(int minimum, int maximum) {
    // 32-bit arithmetic with wrap-around throughout, as every replay of a seed relies on.
    auto span = static_cast<std::int32_t>(static_cast<std::uint32_t>(maximum) - static_cast<std::uint32_t>(minimum));
    Veldra::Debug::Assert(span > 0);
    std::int32_t v = Generate();
    std::int32_t offset = span == 0 ? v : v % span;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(minimum) + static_cast<std::uint32_t>(offset));
}

float Randomator::Range(float maximum) {
    return Range(0.0f, maximum);
}

float Randomator::Range(float minimum, float maximum) {
    Veldra::Debug::Assert(maximum > minimum);
    int v = Generate();
    float f = static_cast<float>(v % 2147483647) * 4.65661287e-10f; // 2^-31
    return std::min(maximum, minimum + (maximum - minimum) * f);
}
