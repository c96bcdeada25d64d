/*
 * Plays scale thumps on a node, driven by two inputs: Update advances the running thump by frame
 * time, and Pulse starts the next one. Update never chains thumps itself, so a series needs Pulse
 * calls even when it began at once. The remaining time is positive only during a thump.
 */
#include "ingame/PulseAnimator.h"

#include "engine/Easing.h"
#include "framework/FNode.h"

PulseAnimator::PulseAnimator(FNode& node) : target(node), defaultScale(node.scale()) {}

bool PulseAnimator::Start(PlayMode playMode, int loopCount) {
    remainingLoopCount = loopCount;
    if (remainingAnimationTime <= 0.0f) {
        remainingAnimationTime = 0.0f;
        if (playMode == PlayMode::Now) {
            StartThump();
        }
    }
    return true;
}

void PulseAnimator::StartThump() {
    if (remainingLoopCount == 0) {
        EndAnimation();
        return;
    }
    if (remainingLoopCount > 0) {
        // Loops are counted at the start: a count of 2 goes to 1, then 0, so the second thump's
        // end finds 0 and raises SignalEnd. A negative count is never reduced.
        --remainingLoopCount;
    }
    remainingAnimationTime = AnimationDuration;
    initialScale = target.scale();
    hasPeaked = false;
}

bool PulseAnimator::Pulse() {
    if (remainingLoopCount != 0 && remainingAnimationTime <= 0.0f) {
        StartThump();
        return true;
    }
    return false;
}

bool PulseAnimator::WillPulse(float latency) const {
    // With 0.05 s left and a latency of 0.1 s the difference is -0.05, so the thump will be over
    // in time.
    return remainingLoopCount != 0 && remainingAnimationTime - latency < 0.0f;
}

void PulseAnimator::Update(float unsyncedDelta) {
    if (remainingAnimationTime <= 0.0f) {
        return;
    }
    remainingAnimationTime -= unsyncedDelta;
    if (remainingAnimationTime <= 0.0f) {
        EndAnimation();
        return;
    }
    const float elapsed = AnimationDuration - remainingAnimationTime;
    const float peak = defaultScale * PeakScale;
    if (elapsed < GrowDuration) {
        const float t = Easing::Evaluate(EaseType::SineInOut, elapsed / GrowDuration);
        target.SetScale(initialScale + (peak - initialScale) * t);
        return;
    }
    // Raised once per thump, on the first update at or past 0.05 s.
    if (!hasPeaked) {
        hasPeaked = true;
        SignalPeak.Raise();
    }
    if (elapsed < ShrinkDelay) {
        target.SetScale(peak);
        return;
    }
    // At 0.4 s elapsed the easing input is (0.4 - 0.1) / 0.6 = 0.5.
    const float t = Easing::Evaluate(EaseType::ElasticOut, (elapsed - ShrinkDelay) / ShrinkDuration);
    target.SetScale(peak + (defaultScale - peak) * t);
}

void PulseAnimator::EndAnimation() {
    // Set before the signal, so a handler that calls Start finds the animator idle.
    remainingAnimationTime = -1.0f;
    target.SetScale(defaultScale);
    if (remainingLoopCount == 0) {
        SignalEnd.Raise();
    }
}

void PulseAnimator::Reset() {
    remainingAnimationTime = -1.0f;
    remainingLoopCount = 0;
    target.SetScale(defaultScale);
}
