#pragma once
// The root of the audio engine: one per process at a time. Starting it fixes the output facts and the pulse
// latency in TWKInfo and notes the DSP time that automatic pulse starts count from. The mixer's allocator and
// default player are not part of this manager yet; the game runs its pulses and clock without them.

#include <string>

namespace Tonwerk {

class TWKManager {
public:
    // Seconds ahead of the DSP clock at which pulses are emitted.
    static constexpr double DefaultPulseLatency = 0.1;
    static constexpr int DefaultMaxIOChannels = 2;

    explicit TWKManager(std::string objectName = "TWKManager");
    ~TWKManager();
    TWKManager(const TWKManager&) = delete;
    TWKManager& operator=(const TWKManager&) = delete;

    // The manager in charge, or nullptr.
    static TWKManager* UniqueInstance() { return uniqueInstance; }
    // False for a manager refused because another one was already in charge.
    bool IsActive() const { return active; }
    const std::string& ObjectName() const { return objectName; }

    double PulseLatency() const { return pulseLatency; }
    void SetPulseLatency(double value) { pulseLatency = value; }

    // A scene was loaded: automatic pulse starts count from now.
    void HandleSceneLoaded();

private:
    void InitManager();

    static TWKManager* uniqueInstance;
    std::string objectName;
    double pulseLatency = DefaultPulseLatency;
    int maxIOChannels = DefaultMaxIOChannels;
    bool active = false;
};

} // namespace Tonwerk
