/*
 * Runs one sprite's pulse from a clock that Advance moves: the delay is used up first, then time
 * grows until the scale's duration is over and DoPulse either restarts it or detaches the widget.
 * Apply derives scale and alpha from that state alone.
 */
#include "cityview/PulseWidget.h"

#include "engine/Easing.h"
#include "framework/FNode.h"

#include <algorithm>

PulseWidget::PulseWidget(std::unique_ptr<FNode> pulsed, bool repeat, float startDelay)
    : sprite(std::move(pulsed)), delay(std::max(0.0f, startDelay)) {
    AddChild(sprite.get());
    // The first pulse is under way from the start (hidden through the delay): a one-shot widget is no longer
    // pulsing once it has begun.
    time = 0.0f;
    Apply();
    if (!repeat) {
        isPulsing = false;
    }
}

PulseWidget::~PulseWidget() {
    RemoveAllChildren();
}

float PulseWidget::ScaleAt(float t) {
    return EndScale * Easing::Evaluate(EaseType::ExpoOut, std::clamp(t / ScaleDuration, 0.0f, 1.0f));
}

int PulseWidget::AlphaAt(float t) {
    const float eased = Easing::Evaluate(EaseType::ExpoOut, std::clamp(t / AlphaDuration, 0.0f, 1.0f));
    return std::clamp(static_cast<int>(255.0f * (1.0f - eased)), 0, 255);
}

void PulseWidget::Apply() {
    sprite->SetScale(delay > 0.0f ? 0.0f : ScaleAt(time));
    sprite->SetAlpha(delay > 0.0f ? 255 : AlphaAt(time));
}

void PulseWidget::DoPulse() {
    if (!isPulsing) {
        finished = true;
        if (container()) {
            RemoveFromContainer();
        }
        return;
    }
    time = 0.0f;
    Apply();
}

void PulseWidget::Advance(float dt) {
    if (finished) {
        return;
    }
    dt = std::max(0.0f, dt);
    if (delay > 0.0f) {
        const float waited = std::min(delay, dt);
        delay -= waited;
        // The rest of the frame goes into the pulse: with 0.01 s of delay left and a 0.016 s
        // frame, the pulse starts at 0.006 s.
        dt -= waited;
        if (delay > 0.0f) {
            return;
        }
    }
    time += dt;
    // The scale outlasts the alpha, so the sprite is already transparent for the last 0.1 s.
    if (time >= ScaleDuration) {
        DoPulse();
        if (finished) {
            return;
        }
    }
    Apply();
}
