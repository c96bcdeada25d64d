#pragma once
// The step handed to every per-frame update: the frame's real delta, the game delta before scaling (derived
// from the audio pulse), the current speed and whether the game is paused. Deltas are in seconds.

#include "simulation/common/TimeScale.h"

class TimeInterval {
public:
    TimeInterval() = default;
    TimeInterval(float delta, const TimeScale& timeScale, bool paused = false)
        : unsyncedDeltaTime(delta), deltaTime(delta), scale(&timeScale), isPaused(paused) {}

    float UnsyncedDelta() const { return unsyncedDeltaTime; }
    void SetUnsyncedDelta(float value) { unsyncedDeltaTime = value; }
    float Delta() const { return deltaTime; }
    void SetDelta(float value) { deltaTime = value; }
    const TimeScale& Scale() const { return *scale; }
    void SetScale(const TimeScale& value) { scale = &value; }
    bool IsPaused() const { return isPaused; }
    void SetIsPaused(bool value) { isPaused = value; }

    // 0 while paused.
    float ScaledDelta() const { return isPaused ? 0.0f : deltaTime * scale->Scale(); }
    // Passengers animate with it while the game is paused.
    float UnpausedScaledDelta() const { return deltaTime * scale->Scale(); }

private:
    float unsyncedDeltaTime = 0.0f;
    float deltaTime = 0.0f;
    const TimeScale* scale = &TimeScale::Single; // one of the four shared speeds
    bool isPaused = false;
};
