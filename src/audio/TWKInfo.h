#pragma once
// The audio engine's output facts, fixed once per process, and the few values the manager keeps (the pulse
// latency, the DSP time at which an automatic pulse start is measured, its channel count). Every part of the
// audio engine reads these instead of asking the output again.
//
// The output facts are the process's: Init sets them once (under a lock; the first caller wins) and they are
// read-only after, from any thread (the mixer reads them on the audio thread). The manager's values are its
// thread's, as the manager is (one a thread: the game's on the main thread, a headless game's on its own).

#include <atomic>
#include <cstdint>

namespace Tonwerk {

class TWKInfo {
public:
    // Every value at once, so that a test can put the process-wide state back as it found it.
    struct Facts {
        bool initialized = false;
        int nbOfChannels = 2;
        int audioBufferSizePerChannel = 1024;
        double audioBufferDuration = 1024.0 / 24000.0;
        int outputSampleRate = 24000;
        float maxGainDelta = 0.005f;
        double syncDspTime = 0.0;
        double pulseLatency = 0.0;
        int requestedSampleRate = 0;
        int maxIOChannels = 2;
    };

    // Reads channels, buffer length and rate from the engine's audio output. A second call warns and changes
    // nothing.
    static void Init();
    // Init, unless the facts are already set (quietly: another thread's manager may have set them).
    static void EnsureInitialized();
    static bool IsInitialized() { return ready.load(std::memory_order_acquire); }

    static int NbOfChannels() { return facts.nbOfChannels; }
    static int AudioBufferSizePerChannel() { return facts.audioBufferSizePerChannel; }
    static double AudioBufferDuration() { return facts.audioBufferDuration; }
    static int OutputSampleRate() { return facts.outputSampleRate; }
    static float MaxGainDelta() { return facts.maxGainDelta; }
    // DSP seconds at manager start (and after every scene load): the reference of an automatic pulse start.
    static double SyncDspTime() { return manager.syncDspTime; }
    // Seconds ahead of the DSP clock at which pulses are emitted.
    static double PulseLatency() { return manager.pulseLatency; }
    static int RequestedSampleRate() { return facts.requestedSampleRate; }
    static int MaxIOChannels() { return manager.maxIOChannels; }

    static void SetSyncDspTime(double value) { manager.syncDspTime = value; }
    static void SetPulseLatency(double value) { manager.pulseLatency = value; }
    static void SetMaxIOChannels(int value) { manager.maxIOChannels = value; }
    // Before Init only (it is one of the process's facts).
    static void SetRequestedSampleRate(int value) { facts.requestedSampleRate = value; }

    // The process's facts with the calling thread's manager values.
    static Facts Current();
    // Main thread only, with no other thread's manager running (tests).
    static void Restore(const Facts& value);

private:
    static void InitLocked();
    struct ManagerValues {
        double syncDspTime = 0.0;
        double pulseLatency = 0.0;
        int maxIOChannels = 2;
    };
    static Facts facts; // the manager values in it are unused
    static std::atomic<bool> ready;
    static thread_local ManagerValues manager;
};

} // namespace Tonwerk
