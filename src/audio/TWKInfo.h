#pragma once
// The audio engine's output facts, fixed once per process, and the few process-wide values the manager keeps
// (the pulse latency and the DSP time at which an automatic pulse start is measured). Every part of the audio
// engine reads these instead of asking the output again.
//
// Main thread only: the values are written before anything reads them on the audio thread, and the audio
// thread never writes them.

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
    static bool IsInitialized() { return facts.initialized; }

    static int NbOfChannels() { return facts.nbOfChannels; }
    static int AudioBufferSizePerChannel() { return facts.audioBufferSizePerChannel; }
    static double AudioBufferDuration() { return facts.audioBufferDuration; }
    static int OutputSampleRate() { return facts.outputSampleRate; }
    static float MaxGainDelta() { return facts.maxGainDelta; }
    // DSP seconds at manager start (and after every scene load): the reference of an automatic pulse start.
    static double SyncDspTime() { return facts.syncDspTime; }
    // Seconds ahead of the DSP clock at which pulses are emitted.
    static double PulseLatency() { return facts.pulseLatency; }
    static int RequestedSampleRate() { return facts.requestedSampleRate; }
    static int MaxIOChannels() { return facts.maxIOChannels; }

    static void SetSyncDspTime(double value) { facts.syncDspTime = value; }
    static void SetPulseLatency(double value) { facts.pulseLatency = value; }
    static void SetMaxIOChannels(int value) { facts.maxIOChannels = value; }
    static void SetRequestedSampleRate(int value) { facts.requestedSampleRate = value; }

    static Facts Current() { return facts; }
    static void Restore(const Facts& value) { facts = value; }

private:
    static Facts facts;
};

} // namespace Tonwerk
