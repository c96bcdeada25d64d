/*
 * Works out shortest turns, wrapped values and a triangle wave, all from remainders. C++
 * remainders take the sign of the dividend, so each result is corrected afterwards.
 */
#include "framework/KQMath.h"

#include "base/Debug.h"
#include "engine/Mathf.h"

#include <cmath>
#include <cstdint>

namespace {

float ShortestTurn(float start, float end, float full, float half) {
    float d = std::fmod(end - start, full);
    // The remainder by half differs from d just when d is at least half a turn in size. From 350
    // to 10 degrees, d = -340 becomes 20.
    if (std::fmod(d, half) != d) {
        d += d >= 0.0f ? -full : full;
    }
    return d;
}

} // namespace

float KQMath::GetDegreeDelta(float startAngle, float endAngle) {
    return ShortestTurn(startAngle, endAngle, 360, 180);
}

float KQMath::GetRadianDelta(float startAngle, float endAngle) {
    return ShortestTurn(startAngle, endAngle, DOUBLE_PI, PI);
}

bool KQMath::Approximately(Vector2 lhs, Vector2 rhs) {
    return Mathf::Approximately((lhs - rhs).SqrMagnitude(), 0.0f);
}

int KQMath::Wrap(int input, int range) {
    if (range == 0) {
        Veldra::Debug::Assert(false, "KQMath: Wrap with a zero range");
        return 0;
    }
    // The 64-bit type keeps INT_MIN % -1 from overflowing.
    std::int64_t r = static_cast<std::int64_t>(input) % range;
    // A remainder whose sign differs from the range's is shifted by one range: Wrap(-1, 5) gives
    // 4.
    if (r != 0 && (r < 0) != (range < 0)) {
        r += range;
    }
    return static_cast<int>(r);
}

float KQMath::Wrap(float input, float range) {
    if (range == 0.0f) {
        Veldra::Debug::Assert(false, "KQMath: Wrap with a zero range");
        return 0.0f;
    }
    float r = std::fmod(input, range);
    if (r != 0.0f && (r < 0.0f) != (range < 0.0f)) {
        r += range;
    }
    // A tiny negative remainder plus the range can round to the range itself.
    return r == range ? 0.0f : r;
}

float KQMath::PingPong(float input, float range) {
    // Wrap raises the assertion for a zero range; the quotient is then discarded by the check
    // below. With range 10, input 7.5 gives p = 0.75 and the result 0.5.
    float p = Wrap(input, range) / range;
    if (range == 0.0f) {
        return 0.0f;
    }
    return p < 0.5f ? 2.0f * p : 1.0f - (2.0f * p - 1.0f);
}
