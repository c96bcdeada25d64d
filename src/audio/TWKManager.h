#pragma once
// The root of the audio engine: one per process at a time. Starting it fixes the output facts and the pulse
// latency in TWKInfo, notes the DSP time that automatic pulse starts count from, creates the sample allocator,
// the mixer's shared processing buffer and the default player (with its first track), and hands the player to
// the engine's audio output as its mixer. Destroying it takes the mixer off the output (which waits for a
// buffer in progress) before the player and the allocator go. Main thread only.

#include "audio/TWKDataAllocator.h"

#include <memory>
#include <string>

class IAudioOutput;

namespace Tonwerk {

class TWKPlayer;

class TWKManager {
public:
    // Seconds ahead of the DSP clock at which pulses are emitted.
    static constexpr double DefaultPulseLatency = 0.1;
    static constexpr int DefaultMaxIOChannels = 2;

    explicit TWKManager(std::string objectName = "TWKManager");
    TWKManager(std::string objectName, const TWKDataAllocator::InitializationSettings& allocatorSettings);
    ~TWKManager();
    TWKManager(const TWKManager&) = delete;
    TWKManager& operator=(const TWKManager&) = delete;

    // The manager in charge, or nullptr.
    static TWKManager* UniqueInstance() { return uniqueInstance; }
    // The player voices use when none is given; null while no manager runs.
    static const std::shared_ptr<TWKPlayer>& DefaultPlayer();
    static TWKDataAllocator* DefaultDataAllocator() { return allocator.get(); }
    // A managed view of `length` samples, or a fixed one labelled `description` (see TWKDataAllocator).
    static TWKData* GetDataContainer(int length);
    static TWKData* GetFixedDataContainer(int length, const std::string& description);
    // The DSP time as the mixing thread sees it (inside a mix: the start of the buffer being mixed); 0 while no
    // manager runs. Filters that time their tails read it.
    static double MixingDspTime();

    // False for a manager refused because another one was already in charge.
    bool IsActive() const { return active; }
    const std::string& ObjectName() const { return objectName; }

    double PulseLatency() const { return pulseLatency; }
    void SetPulseLatency(double value) { pulseLatency = value; }

    // A scene was loaded: automatic pulse starts count from now.
    void HandleSceneLoaded();

private:
    void InitManager();

    // One manager a thread: the game's on the main thread, a headless game's on its own.
    static thread_local TWKManager* uniqueInstance;
    static thread_local std::unique_ptr<TWKDataAllocator> allocator;
    std::string objectName;
    TWKDataAllocator::InitializationSettings allocatorInitSettings;
    double pulseLatency = DefaultPulseLatency;
    int maxIOChannels = DefaultMaxIOChannels;
    bool active = false;
    std::shared_ptr<IAudioOutput> output; // the output the player mixes for
};

} // namespace Tonwerk
