#pragma once
// The game's speeds: four shared objects, compared by identity. Single and Double are the play and
// fast-forward speeds; SingleSlow and DoubleSlow are the pulse speeds while the game is paused from them.

class TimeScale {
public:
    static const TimeScale Single;
    static const TimeScale SingleSlow;
    static const TimeScale Double;
    static const TimeScale DoubleSlow;

    float Scale() const { return scale; }
    float ScaleTime(float t) const { return scale * t; }
    // Single, SingleSlow or Double when `value` is approximately their factor, else DoubleSlow.
    static const TimeScale& FromScale(float value);

    TimeScale(const TimeScale&) = delete;
    TimeScale& operator=(const TimeScale&) = delete;

private:
    constexpr explicit TimeScale(float factor) : scale(factor) {}

    float scale;
};
