/*
 * Turns completion changes into a direction and a fade request, leaving the fade itself to the
 * caller.
 */
#include "cityview/TimerCountdown.h"

#include <cmath>

int TimerCountdown::GetAlpha(float c) {
    float opacity;
    // The pieces meet at 0.5 (opacity 0.5) and 0.75 (opacity 0.7), so the alpha never jumps.
    if (c < 0.5f) {
        opacity = 0.3f + 0.2f * 2.0f * c;
    } else if (c < 0.75f) {
        opacity = 0.5f + 0.2f * 4.0f * (c - 0.5f);
    } else {
        opacity = 0.7f + 0.2f * 4.0f * (c - 0.75f);
    }
    return static_cast<int>(255.0f * opacity);
}

TimerCountdown::Fade TimerCountdown::SetCompletion(float value) {
    Fade fade = Fade::None;
    // Leaving 0 ignores the old direction and requests no fade. Otherwise a fade is requested only
    // on a reversal: 0.4 to 0.6 while increasing gives None, then 0.6 to 0.5 gives Out.
    if (completion == 0.0f) {
        centreAlpha = 1.0f;
        direction = TimerDirection::INCREASING;
    } else if (value < completion && direction == TimerDirection::INCREASING) {
        direction = TimerDirection::DECREASING;
        fade = Fade::Out;
    } else if (value > completion && direction == TimerDirection::DECREASING) {
        direction = TimerDirection::INCREASING;
        fade = Fade::In;
    }
    completion = value;
    return fade;
}

void TimerCountdown::Force(float value) {
    completion = value;
    centreAlpha = 1.0f;
    direction = TimerDirection::INCREASING;
}

float TimerCountdown::FadeDuration(float target) const {
    // Fading from 0.25 to 1 takes 0.75 x 1.33, about 1 s.
    return std::abs(target - centreAlpha) * SPRITE_FADE_TIME;
}
