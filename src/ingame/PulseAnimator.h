#pragma once
// A short scale thump of a node: it grows to 1.75 times its resting scale in 0.05 s, holds until 0.1 s and
// springs back by 0.7 s. A thump starts at once (Now) or is armed to start at the next music pulse (Pulse); a
// loop count plays several, one a pulse (below 0: without end). Main thread only.

#include "engine/Signal.h"

class FNode;

class PulseAnimator {
public:
    enum class PlayMode : int { Now = 0, Pulse = 1 };

    static constexpr float GrowDuration = 0.05f;
    static constexpr float ShrinkDelay = 0.1f;
    static constexpr float ShrinkDuration = 0.6f;
    static constexpr float AnimationDuration = ShrinkDelay + ShrinkDuration;
    static constexpr float PeakScale = 1.75f;

    // `target` must outlive the animator (its owner holds both). Its scale now is the resting scale.
    explicit PulseAnimator(FNode& target);

    float DefaultScale() const { return defaultScale; }
    void SetDefaultScale(float value) { defaultScale = value; }

    // Sets the loops to play; a running thump is not disturbed. Always true.
    bool Start(PlayMode playMode, int loopCount);
    // A music pulse: starts the next thump when loops remain and none runs.
    bool Pulse();
    // A thump would start at a pulse within `latency` seconds.
    bool WillPulse(float latency) const;
    bool IsPulsing() const { return remainingLoopCount != 0 || remainingAnimationTime > 0.0f; }
    bool IsThumping() const { return remainingAnimationTime > 0.0f; }
    void Update(float unsyncedDelta);
    // No loops remain; a running thump finishes.
    void Stop() { remainingLoopCount = 0; }
    // Nothing runs and the node is at rest.
    void Reset();

    Signal<> SignalPeak;
    Signal<> SignalEnd;

private:
    void StartThump();
    void EndAnimation();

    FNode& target;
    float defaultScale;
    float remainingAnimationTime = -1.0f;
    int remainingLoopCount = 0;
    float initialScale = 1.0f;
    bool hasPeaked = false;
};
