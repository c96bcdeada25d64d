#pragma once
// The automatic zoom-out: the camera's zoom floor eases from `zoomStart` to `zoomEnd` between two times of the
// city's zoom clock, on a blend of an early and a late cosine curve. Times and coefficients are -1 before the
// first schedule; a saved game writes them back as they are.

#include <algorithm>
#include <cmath>
#include <numbers>

class ZoomSchedule {
public:
    // From `from` at `startTime` to `target` over `duration` seconds.
    void Begin(float from, float target, float startTime, float duration, float earlyCoefficient,
               float lateCoefficient) {
        reachedEndZoom = false;
        zoomStartTime = startTime;
        zoomEndTime = zoomStartTime + duration;
        zoomEarlyCoefficient = earlyCoefficient;
        zoomLateCoefficient = lateCoefficient;
        zoomStart = from;
        zoomEnd = target;
    }

    // The scheduled zoom floor at zoom-clock time `t`; the target itself for an empty schedule.
    float ZoomAt(float t) const {
        if (zoomEndTime - zoomStartTime <= 0.0f) {
            return zoomEnd;
        }
        const float p = std::clamp((t - zoomStartTime) / (zoomEndTime - zoomStartTime), 0.0f, 1.0f);
        auto curve = [&](float coefficient) {
            return zoomStart + (zoomEnd - zoomStart) *
                                   (1.0f - std::cos(std::pow(p, coefficient) * std::numbers::pi_v<float>)) / 2.0f;
        };
        const float w = std::min(p / 0.1f, 1.0f);
        return curve(zoomEarlyCoefficient) * (1.0f - w) + curve(zoomLateCoefficient) * w;
    }

    bool reachedEndZoom = false;
    float zoomStart = -1.0f;
    float zoomEnd = -1.0f;
    float zoomStartTime = -1.0f;
    float zoomEndTime = -1.0f;
    float zoomEarlyCoefficient = -1.0f;
    float zoomLateCoefficient = -1.0f;
};
