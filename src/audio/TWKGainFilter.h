#pragma once
// Master gain and clip stage ("Gain and Clip"): scales a chunk by the gain and, with clip on, limits it to
// plus or minus the threshold, counting the clipped values of the last processed buffer. Settings are written
// by the main thread and read by the audio thread at its next buffer.

#include "audio/ATWKFilter.h"

#include <atomic>

namespace Tonwerk {

class TWKGainFilter final : public ATWKMonoFilter {
public:
    static constexpr const char* RegistryName = "Gain and Clip";

    bool ProcessChunk(float* data, int fromIndex, int length, bool emptyData) override;
    // Throws TWKException "Not implemented".
    bool ProcessChunk(float* data, int fromIndex, int length, int stride) override;
    // Throws TWKException "Not implemented and not needed".
    std::unique_ptr<ATWKMonoFilter> GetMultiChannelWrapper(int nbOfChannels) override;
    int NbOfFilterableChannels() const override { return 1000; }
    // "ITWKGainFilter": Gain, Clip (which toggles the one control after it) and Threshold.
    const TWKControlInterface& ControlInterfaceType() const override;
    void ResetFilter() override { clipped.store(0, std::memory_order_relaxed); }

    float Gain() const { return gain.load(std::memory_order_relaxed); }
    void SetGain(float value) { gain.store(value, std::memory_order_relaxed); }
    bool Clip() const { return clip.load(std::memory_order_relaxed); }
    // Turning clip off resets the count.
    void SetClip(bool value);
    float Threshold() const { return threshold.load(std::memory_order_relaxed); }
    void SetThreshold(float value) { threshold.store(value, std::memory_order_relaxed); }
    int NbOfClippedSamples() const { return clipped.load(std::memory_order_relaxed); }

private:
    std::atomic<float> gain{1.0f};
    std::atomic<bool> clip{false};
    std::atomic<float> threshold{1.0f};
    std::atomic<int> clipped{0}; // written by the audio thread
};

} // namespace Tonwerk
