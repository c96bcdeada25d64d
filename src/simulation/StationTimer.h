#pragma once
// A station's overcrowding countdown: a visible run from `duration` down to 0, drawn as a ring, then a hidden
// grace period; it has expired at -gracePeriod. Times in clock seconds.

class Station;

class StationTimer {
public:
    StationTimer(Station& station, float duration, float gracePeriod, float time);

    float Time() const { return time; }
    // Clamped to [-gracePeriod, duration]; recovering above 0 restores the default grace.
    void SetTime(float value);
    // 0 for a full timer, 1 from the moment it reaches 0.
    float Completion() const;
    bool Expired() const { return time <= -gracePeriod; }
    float Duration() const { return duration; }
    float GracePeriod() const { return gracePeriod; }

    // At least `minTimeout` seconds remain before expiry, until the timer recovers above 0.
    void ExtendTimer(float minTimeout);
    void Release();
    void HandleThemeChanged() {}

    // What the ring shows (its completion); drawing arrives with the renderer.
    float RingCompletion() const { return ringCompletion; }
    bool IsReleased() const { return released; }

private:
    [[maybe_unused]] Station* station; // owns the timer
    float duration;
    float gracePeriod;
    float defaultGracePeriod;
    float time;
    float ringCompletion = 0.0f;
    bool released = false;
};
