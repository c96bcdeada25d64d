#pragma once
// A sprite that swells and fades out, once or over and over: each pulse sets the sprite's scale to 0 and its
// alpha to 255, then eases both out exponentially (alpha to 0 over 1.567 s, scale to 6 over 1.667 s). The first
// pulse starts after the delay given at construction (the sprite hidden at scale 0 until then). A one-shot widget
// leaves its container when its pulse ends; a repeating one leaves at the end of the pulse running when it is
// released. A station's alert ring is one shot around a circle in the theme's selection colour.
//
// The widget owns its sprite. Advance moves the timeline by the caller's frame time (the city's drawing runs
// it with the unpaused delta), so the pulse is the same at any frame rate and finishes while the game is
// paused. Main thread only.

#include "framework/FContainer.h"

#include <memory>

class PulseWidget : public FContainer {
public:
    static constexpr float AlphaDuration = 1.567f;
    static constexpr float ScaleDuration = 1.667f;
    static constexpr float EndScale = 6.0f;

    PulseWidget(std::unique_ptr<FNode> sprite, bool repeat, float delay);
    ~PulseWidget() override;
    PulseWidget(const PulseWidget&) = delete;
    PulseWidget& operator=(const PulseWidget&) = delete;

    // Starts a pulse now; a widget no longer pulsing leaves its container instead.
    void DoPulse();
    // No more pulses after the running one.
    void Release() { isPulsing = false; }
    void Advance(float dt);

    bool IsPulsing() const { return isPulsing; }
    void SetIsPulsing(bool value) { isPulsing = value; }
    // The last pulse has ended and the widget has left its container.
    bool IsFinished() const { return finished; }
    const FNode& Sprite() const { return *sprite; }
    // The pulse's values `t` seconds into it.
    static float ScaleAt(float t);
    static int AlphaAt(float t);

private:
    void Apply();

    std::unique_ptr<FNode> sprite;
    bool isPulsing = true;
    bool finished = false;
    float delay = 0.0f; // still to wait before the first pulse
    float time = 0.0f;  // into the running pulse
};
