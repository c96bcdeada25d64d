#pragma once
// How a mono sample is spread over the interleaved output channels: one gain per output channel. The mixer asks
// a sample's pan info to add each chunk into the output, from the sample's data or from the processing buffer
// that a voice rendered the chunk into. A fixed pan info has its gains set once.

#include <span>
#include <vector>

namespace Tonwerk {

class TWKBufferedSample;

struct TWKChannelGain {
    int ChannelNumber = 0;
    float Gain = 0.0f;
};

class ATWKPanInfo {
public:
    virtual ~ATWKPanInfo() = default;
    // Audio thread: add `length` frames from the sample's data at its NextIndex (PanMixSample) or from the
    // processing buffer's start (PanMixProcessingBuffer) into the output from frame OffsetInBuffer.
    virtual void PanMixSample(TWKBufferedSample& sample, int length, std::span<float> audioBuffer, float gain) = 0;
    virtual void PanMixProcessingBuffer(TWKBufferedSample& sample, int length, std::span<float> audioBuffer,
                                        float gain) = 0;
    // Main thread.
    virtual void SetGains(std::span<const float> gains) = 0;

    void SetStereoPan(float pan) { SetStereoPan(pan, 1.0f); }
    void SetStereoPan(float pan, float gain) {
        const float gains[2] = {(1.0f - pan) * gain, pan * gain};
        SetGains(gains);
    }
};

class TWKFixedPanInfo final : public ATWKPanInfo {
public:
    TWKFixedPanInfo() = default;
    // Throws TWKException unless there are as many gains as output channels.
    explicit TWKFixedPanInfo(std::span<const float> gains);

    void PanMixSample(TWKBufferedSample& sample, int length, std::span<float> audioBuffer, float gain) override;
    void PanMixProcessingBuffer(TWKBufferedSample& sample, int length, std::span<float> audioBuffer,
                                float gain) override;
    // Once only (TWKException on a second call or a wrong count); keeps the channels whose gain is not 0.
    void SetGains(std::span<const float> gains) override;
    const std::vector<TWKChannelGain>& Gains() const { return gains; }

private:
    std::vector<TWKChannelGain> gains; // set once before the first mix, then read by the audio thread only
    bool isSet = false;
};

} // namespace Tonwerk
