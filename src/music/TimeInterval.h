#pragma once
// The step handed to every update of a frame: the real delta, the game delta before scaling (what the audio
// sync hands out), the current speed and the pause flag.

#include "music/TimeScale.h"

struct TimeInterval {
    float unsyncedDeltaTime = 0.0f; // seconds of real time this frame
    float deltaTime = 0.0f;         // seconds of game time before the speed is applied
    const TimeScale* scale = &TimeScale::Single;
    bool isPaused = false;

    float UnsyncedDelta() const { return unsyncedDeltaTime; }
    void SetUnsyncedDelta(float value) { unsyncedDeltaTime = value; }
    float Delta() const { return deltaTime; }
    void SetDelta(float value) { deltaTime = value; }
    const TimeScale& Scale() const { return *scale; }
    void SetScale(const TimeScale& value) { scale = &value; }
    bool IsPaused() const { return isPaused; }
    void SetIsPaused(bool value) { isPaused = value; }
    float ScaledDelta() const { return isPaused ? 0.0f : deltaTime * scale->Scale(); }
    float UnpausedScaledDelta() const { return deltaTime * scale->Scale(); }
};
