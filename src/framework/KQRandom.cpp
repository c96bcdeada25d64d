/*
 * Forwards each call to one process-wide KQRandomSource, so every draw moves the sequence for all
 * users.
 */
#include "framework/KQRandom.h"

KQRandomSource& KQRandom::Shared() {
    static KQRandomSource source;
    return source;
}

void KQRandom::Seed(std::uint64_t seed) {
    Shared().Seed(seed);
}

// Returns a copy, so a saved state is unaffected by later draws.
std::mt19937_64 KQRandom::State() {
    return Shared().State();
}

void KQRandom::SetState(const std::mt19937_64& state) {
    Shared().SetState(state);
}

float KQRandom::Float() {
    return Shared().Float();
}

float KQRandom::Float(float max) {
    return Shared().Float(max);
}

// An int argument selects this overload: Float(5) seeds with 5, whereas Float(5.0f) scales a
// shared draw.
float KQRandom::Float(int seed) {
    return KQRandomSource::FirstFloat(seed);
}

double KQRandom::Double() {
    return Shared().Double();
}

int KQRandom::Int() {
    return Shared().Int();
}

int KQRandom::Int(int max) {
    return Shared().Int(max);
}

float KQRandom::Range(float low, float high) {
    return Shared().Range(low, high);
}

// Two int arguments select this one, so Range(0, 1) always gives 0.
int KQRandom::Range(int low, int high) {
    return Shared().Range(low, high);
}

bool KQRandom::Bool() {
    return Shared().Bool();
}

Vector2 KQRandom::Vector2Normalized() {
    return Shared().Vector2Normalized();
}

int KQRandom::RandomComparison() {
    return Shared().RandomComparison();
}
