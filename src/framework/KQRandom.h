#pragma once
// The framework's shared unseeded random source for everything that need not replay (breaches, passenger
// choices, jitter): one process-wide generator, seeded from the clock when first used. Tests and tools fix it
// with Seed. Main thread only. A game that must not share its draws with another one in the process (a city
// given a source of its own) draws from a KQRandomSource instead.

#include "engine/Vector2.h"
#include "framework/KQRandomSource.h"

#include <cstdint>
#include <random>
#include <vector>

class KQRandom {
public:
    // The process's shared generator, which every function below draws from.
    static KQRandomSource& Shared();
    static void Seed(std::uint64_t seed);
    // The shared generator's whole state: a run that seeds it for itself puts the previous state back after, and
    // a resume that drew numbers the uninterrupted game never drew rewinds it.
    static std::mt19937_64 State();
    static void SetState(const std::mt19937_64& state);

    // [0, 1).
    static float Float();
    static float Float(float max);
    // The first value of a fresh generator seeded with `seed`; the shared generator is not touched.
    static float Float(int seed);
    static double Double();
    // 0 .. 2^31 - 1.
    static int Int();
    // [0, max); 0 when max is 0.
    static int Int(int max);
    static float Range(float low, float high);
    // [low, high); low when high = low.
    static int Range(int low, int high);
    static bool Bool();
    // A random unit vector (from a square's uniform point, normalised).
    static Vector2 Vector2Normalized();
    // 1 or -1, for random sorting.
    static int RandomComparison();

    // An element; a default value (nullptr for pointers) for an empty list.
    template <typename T> static T AnyItem(const std::vector<T>& items) {
        if (items.empty()) {
            return T{};
        }
        return items[static_cast<std::size_t>(Int()) % items.size()];
    }
    template <typename T> static T Select(const std::vector<T>& items) { return AnyItem(items); }
    // In-place Fisher-Yates; lists of fewer than two elements draw nothing.
    template <typename T> static void Shuffle(std::vector<T>& items) {
        for (std::size_t n = items.size(); n >= 2; --n) {
            std::size_t k = static_cast<std::size_t>(Int(static_cast<int>(n)));
            std::swap(items[k], items[n - 1]);
        }
    }
    template <typename T> static void ShuffleList(std::vector<T>& items) { Shuffle(items); }
};
