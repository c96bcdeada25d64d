/*
 * The countdown starts full, and after construction its time moves only through SetTime, which
 * recomputes the ring value with it.
 */
#include "simulation/StationTimer.h"

#include <algorithm>

StationTimer::StationTimer(Station& owner, float timerDuration, float grace, float initialTime)
    : station(&owner), duration(timerDuration), gracePeriod(grace), defaultGracePeriod(grace), time(timerDuration) {
    if (initialTime < duration) {
        SetTime(initialTime);
        ringCompletion = Completion();
    }
}

void StationTimer::SetTime(float value) {
    float t = std::clamp(value, -gracePeriod, duration);
    if (t == time) {
        return;
    }
    if (t > 0.0f && t > time) {
        gracePeriod = defaultGracePeriod;
    }
    time = t;
    ringCompletion = Completion();
}

float StationTimer::Completion() const {
    return 1.0f - std::max(0.0f, time / duration);
}

void StationTimer::ExtendTimer(float minTimeout) {
    // The time left is time + gracePeriod: at time -1 with minTimeout 4 the grace becomes at least
    // 5, moving expiry to -5 or lower.
    gracePeriod = std::max(gracePeriod, minTimeout - time);
}

void StationTimer::Release() {
    released = true;
}
