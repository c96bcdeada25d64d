#pragma once
// Frame clock of the host: frame count, frame delta, real time since start, the fixed step. The host writes it
// once per frame; tests drive it by hand.

#include <functional>

class EngineTime {
public:
    static constexpr float DefaultFixedDeltaTime = 0.02f;

    int FrameCount() const { return frameCount; }
    float DeltaTime() const { return deltaTime; }
    float FixedDeltaTime() const { return fixedDeltaTime; }
    // Seconds since start-up, real time (not scaled, not paused).
    double RealtimeSinceStartup() const { return realtimeSource ? realtimeSource() : realtime; }
    int TargetFrameRate() const { return targetFrameRate; }

    void SetTargetFrameRate(int value) { targetFrameRate = value; }
    // Frames a second by which the host steps the game's time whatever the real frame time (a recording's even
    // spacing); 0: real time.
    int CaptureFrameRate() const { return captureFrameRate; }
    void SetCaptureFrameRate(int value) { captureFrameRate = value < 0 ? 0 : value; }
    void SetFixedDeltaTime(float value) { fixedDeltaTime = value; }

    // Host side.
    void BeginFrame(float delta) {
        ++frameCount;
        deltaTime = delta;
    }
    void SetDeltaTime(float value) { deltaTime = value; }
    void SetFrameCount(int value) { frameCount = value; }
    void SetRealtime(double value) { realtime = value; }
    void SetRealtimeSource(std::function<double()> source) { realtimeSource = std::move(source); }

private:
    int frameCount = 0;
    float deltaTime = 0.0f;
    float fixedDeltaTime = DefaultFixedDeltaTime;
    double realtime = 0.0;
    int targetFrameRate = -1;
    int captureFrameRate = 0;
    std::function<double()> realtimeSource;
};
