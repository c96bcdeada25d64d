#pragma once
// A game or audio-pulse speed. Only the four shared instances exist; speeds are compared by identity (address),
// never by value, so a speed read back from the audio is first mapped onto one of them with FromScale.

class TimeScale {
public:
    TimeScale(const TimeScale&) = delete;
    TimeScale& operator=(const TimeScale&) = delete;

    // The play and fast-forward speeds of the game.
    static const TimeScale Single;
    static const TimeScale Double;
    // The audio pulse speeds used while the game is paused from Single or Double.
    static const TimeScale SingleSlow;
    static const TimeScale DoubleSlow;

    float Scale() const { return scale; }
    float ScaleTime(float t) const { return scale * t; }

    // Single for about 1, SingleSlow for about 0.75, Double for about 2, DoubleSlow for anything else.
    static const TimeScale& FromScale(float value);

private:
    explicit constexpr TimeScale(float value) : scale(value) {}

    float scale;
};
