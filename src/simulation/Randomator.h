#pragma once
// The seeded generator of gameplay randomness, a linear congruential generator:
// next = (seed x 1103515245 + 12345) mod 2^32, then the low 31 bits. Every range call advances it exactly once
// and the shuffle order is fixed, so one seed reproduces a whole game (the daily challenge relies on it).

#include <cstdint>
#include <utility>
#include <vector>

class Randomator {
public:
    static constexpr std::uint32_t a = 1103515245u;
    static constexpr std::uint32_t c = 12345u;
    static constexpr std::uint32_t m = 0x80000000u; // applied as a mask of the low 31 bits

    // Seeded from the engine's unseeded random source.
    Randomator();
    // The seed as given (not masked).
    explicit Randomator(std::uint32_t initialSeed) : seed(initialSeed) {}

    void Seed(std::uint32_t newSeed) { seed = newSeed & 0x7fffffffu; }
    std::uint32_t CurrentSeed() const { return seed; }

    // Advances and returns the new state, 0 .. 2^31 - 1.
    int Generate();
    // 0 .. maximum - 1 (asserts maximum > 0; with 0 the drawn value itself).
    int Range(int maximum);
    // minimum inclusive, maximum exclusive (asserts maximum > minimum; equal bounds give minimum + value).
    int Range(int minimum, int maximum);
    // 0 .. maximum, maximum itself possible and never exceeded.
    float Range(float maximum);
    float Range(float minimum, float maximum);

private:
    std::uint32_t seed;
};

struct RandomatorUtils {
    // Fills positions from the end towards the front, each drawing over the positions not yet fixed (the current
    // one included); k items consume k - 1 draws.
    template <typename T> static void Shuffle(std::vector<T>& list, Randomator& random) {
        int n = static_cast<int>(list.size());
        while (n > 1) {
            int i = random.Range(n);
            n -= 1;
            T item = std::move(list[static_cast<std::size_t>(i)]);
            list[static_cast<std::size_t>(i)] = std::move(list[static_cast<std::size_t>(n)]);
            list[static_cast<std::size_t>(n)] = std::move(item);
        }
    }
};
