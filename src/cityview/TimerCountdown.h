#pragma once
// The state both timer drawings share: the completion (0..1), the direction it last moved in and the centre's
// alpha. Running back fades the solid centre out, running up again fades it in, and from 0 the pie starts solid;
// each drawing runs the fade its own way (the city's with its frame time, the interface's through a tween).

class TimerCountdown {
public:
    enum class TimerDirection : int { INCREASING = 0, DECREASING = 1 };
    enum class Fade { None, Out, In };
    static constexpr float SPRITE_FADE_TIME = 1.33f;

    // 255 x (0.3 + 0.4 c) below 0.5, 255 x (0.5 + 0.8 (c - 0.5)) below 0.75, else 255 x (0.7 + 0.8 (c - 0.75));
    // truncated: the timer darkens from 30 % to 90 % opacity as it runs.
    static int GetAlpha(float completion);

    float Completion() const { return completion; }
    TimerDirection Direction() const { return direction; }
    float CentreAlpha() const { return centreAlpha; }
    void SetCentreAlpha(float value) { centreAlpha = value; }

    // Stores a new completion and says which fade of the centre to start. From 0 the centre is solid again (the
    // caller stops a fade under way).
    Fade SetCompletion(float value);
    // Solid centre at `value`.
    void Force(float value);
    // Seconds a fade from the centre's alpha to `target` takes.
    float FadeDuration(float target) const;

private:
    float completion = 0.0f;
    float centreAlpha = 1.0f;
    TimerDirection direction = TimerDirection::INCREASING;
};
