/*
 * Turns the outputs of one 64-bit Mersenne Twister into floats, integers, booleans and vectors.
 * Float, Range and Bool build on Double or Int, each of which takes one generator output. Changing
 * how many outputs a method takes shifts every later value of a seeded run.
 */
#include "framework/KQRandomSource.h"

#include <chrono>
#include <cmath>

namespace {

// Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2^-53, so the
// result stays below 1.
double NextDouble(std::mt19937_64& g) {
    return static_cast<double>(g() >> 11) * (1.0 / 9007199254740992.0);
}

// A double in [0, 1) as a float below 1 (rounding alone could give 1).
float ToUnitFloat(double d) {
    float f = static_cast<float>(d);
    return f < 1.0f ? f : std::nextafter(1.0f, 0.0f);
}

} // namespace

KQRandomSource::KQRandomSource()
    : source(static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count())) {}

float KQRandomSource::Float() {
    return ToUnitFloat(Double());
}

float KQRandomSource::Float(float max) {
    return static_cast<float>(Double() * max);
}

float KQRandomSource::FirstFloat(int seed) {
    // Negative seeds are sign-extended to 64 bits before seeding.
    std::mt19937_64 fresh(static_cast<std::uint64_t>(static_cast<std::int64_t>(seed)));
    return ToUnitFloat(NextDouble(fresh));
}

double KQRandomSource::Double() {
    return NextDouble(source);
}

int KQRandomSource::Int() {
    // Dropping 33 of 64 bits leaves 31, so the value is never negative.
    return static_cast<int>(source() >> 33);
}

int KQRandomSource::Int(int max) {
    // Avoids a remainder by zero and leaves the generator where it was.
    if (max == 0) {
        return 0;
    }
    return Int() % max;
}

float KQRandomSource::Range(float low, float high) {
    return static_cast<float>(low + (high - low) * Double());
}

int KQRandomSource::Range(int low, int high) {
    if (high == low) {
        return low;
    }
    // The subtraction is done in 64 bits because high - low can overflow int. For Range(3, 7), a
    // draw of 10 gives 3 + 10 % 4 = 5.
    std::int64_t span = static_cast<std::int64_t>(high) - low;
    return static_cast<int>(low + Int() % span);
}

bool KQRandomSource::Bool() {
    return Double() < 0.5;
}

Vector2 KQRandomSource::Vector2Normalized() {
    return Vector2(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)).Normalized();
}

int KQRandomSource::RandomComparison() {
    return (Int() & 1) != 0 ? 1 : -1;
}
