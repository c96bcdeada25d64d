#include "framework/KQRandom.h"

#include <chrono>
#include <cmath>
#include <random>

namespace {

std::mt19937_64& Source() {
    static std::mt19937_64 source(
        static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    return source;
}

double NextDouble(std::mt19937_64& g) {
    return static_cast<double>(g() >> 11) * (1.0 / 9007199254740992.0);
}

// A double in [0, 1) as a float below 1 (rounding alone could give 1).
float ToUnitFloat(double d) {
    float f = static_cast<float>(d);
    return f < 1.0f ? f : std::nextafter(1.0f, 0.0f);
}

} // namespace

void KQRandom::Seed(std::uint64_t seed) {
    Source().seed(seed);
}

std::mt19937_64 KQRandom::State() {
    return Source();
}

void KQRandom::SetState(const std::mt19937_64& state) {
    Source() = state;
}

float KQRandom::Float() {
    return ToUnitFloat(Double());
}

float KQRandom::Float(float max) {
    return static_cast<float>(Double() * max);
}

float KQRandom::Float(int seed) {
    std::mt19937_64 fresh(static_cast<std::uint64_t>(static_cast<std::int64_t>(seed)));
    return ToUnitFloat(NextDouble(fresh));
}

double KQRandom::Double() {
    return NextDouble(Source());
}

int KQRandom::Int() {
    return static_cast<int>(Source()() >> 33);
}

int KQRandom::Int(int max) {
    if (max == 0) {
        return 0;
    }
    return Int() % max;
}

float KQRandom::Range(float low, float high) {
    return static_cast<float>(low + (high - low) * Double());
}

int KQRandom::Range(int low, int high) {
    if (high == low) {
        return low;
    }
    std::int64_t span = static_cast<std::int64_t>(high) - low;
    return static_cast<int>(low + Int() % span);
}

bool KQRandom::Bool() {
    return Double() < 0.5;
}

Vector2 KQRandom::Vector2Normalized() {
    return Vector2(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)).Normalized();
}

int KQRandom::RandomComparison() {
    return (Int() & 1) != 0 ? 1 : -1;
}
