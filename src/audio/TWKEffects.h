#pragma once
// The filters beside the biquads: a feedback delay with interpolated read-out, a foldback distortion, a
// hard-switching distortion with dry/wet and gain stages, a soft saturator, a mono echo that keeps sounding
// after its input falls silent, and a tremolo. All but the echo run over the interleaved data of every channel
// as one stream of values (NbOfFilterableChannels 999), so none needs a per-channel wrapper.
//
// Settings are written on the main thread and read by the audio thread at its next value (relaxed atomics: a
// chunk may see a change half made, never a torn value). Nothing allocates while processing: lines are made
// when the filter is created (the delay) or when its length changes (the echo, on the main thread).

#include "audio/ATWKFilter.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Tonwerk {

// The shared shape of the filters that work value by value: they run over the interleaved data of every channel as
// one stream (NbOfFilterableChannels 999), leave a silent chunk alone (reporting no output), and refuse a
// per-channel wrapper with their own message. A filter of this kind writes only its strided pass.
class ATWKInterleavedFilter : public ATWKMonoFilter {
public:
    bool ProcessChunk(float* data, int fromIndex, int length, bool emptyData) override {
        return emptyData ? false : ProcessChunk(data, fromIndex, length, 1);
    }
    bool ProcessChunk(float* data, int fromIndex, int length, int stride) override = 0;
    // Throws TWKException with the filter's refusal.
    std::unique_ptr<ATWKMonoFilter> GetMultiChannelWrapper(int nbOfChannels) override;
    int NbOfFilterableChannels() const override { return 999; }

protected:
    explicit ATWKInterleavedFilter(const char* refusal) : wrapperRefusal(refusal) {}

private:
    const char* wrapperRefusal;
};

class TWKDelay final : public ATWKMonoFilter {
public:
    static constexpr const char* RegistryName = "Delay";

    TWKDelay();
    const TWKControlInterface& ControlInterfaceType() const override;
    void ResetFilter() override;
    // Every chunk, silent or not: the echo decays through the feedback alone.
    bool ProcessChunk(float* data, int fromIndex, int length, bool emptyData) override;
    // Does nothing (the delay runs over interleaved data as it comes).
    bool ProcessChunk(float* data, int fromIndex, int length, int stride) override;
    // Throws TWKException: the delay runs over interleaved data without a wrapper.
    std::unique_ptr<ATWKMonoFilter> GetMultiChannelWrapper(int nbOfChannels) override;
    int NbOfFilterableChannels() const override { return 999; }

    float Delay() const { return delay.load(std::memory_order_relaxed); }
    // Seconds; 0 or below becomes 0.001. The line holds MaxDelaySamples values, so keep it within 1 s.
    void SetDelay(float value);
    float Feedback() const { return feedback.load(std::memory_order_relaxed); }
    void SetFeedback(float value) { feedback.store(value, std::memory_order_relaxed); }
    double DelaySamples() const { return delaySamples.load(std::memory_order_relaxed); }

    // The line length of every delay: the output rate at the first delay's creation, then fixed.
    static int MaxDelaySamples() { return maxDelaySamples.load(std::memory_order_relaxed); }
    // Tests only: the next delay made fixes the line length again.
    static void ForgetMaxDelaySamples() { maxDelaySamples.store(0, std::memory_order_relaxed); }

private:
    std::atomic<float> delay{1.0f};
    std::atomic<double> delaySamples{0.0};
    std::atomic<float> feedback{0.5f};
    int counter = 0;
    std::vector<float> line;
    static std::atomic<int> maxDelaySamples;
};

// Foldback: values beyond plus or minus the threshold fold back into the range.
class TWKDistortion final : public ATWKInterleavedFilter {
public:
    static constexpr const char* RegistryName = "Distortion";

    TWKDistortion();

    const TWKControlInterface& ControlInterfaceType() const override;
    using ATWKInterleavedFilter::ProcessChunk;
    bool ProcessChunk(float* data, int fromIndex, int length, int stride) override;

    float Threshold() const { return threshold.load(std::memory_order_relaxed); }
    // 0 or below becomes 0.001.
    void SetThreshold(float value);
    float Mix() const { return mix.load(std::memory_order_relaxed); }
    void SetMix(float value) { mix.store(value, std::memory_order_relaxed); }

    static float Fold(float x, float threshold, float mix);

private:
    std::atomic<float> threshold{0.1f};
    std::atomic<float> mix{1.0f};
};

// Above the threshold the wet part is full scale (plus or minus 1); below it the value passes.
class TWKSonvelDistortion final : public ATWKInterleavedFilter {
public:
    static constexpr const char* RegistryName = "Sonvel > Distortion";

    TWKSonvelDistortion();

    const TWKControlInterface& ControlInterfaceType() const override;
    using ATWKInterleavedFilter::ProcessChunk;
    bool ProcessChunk(float* data, int fromIndex, int length, int stride) override;

    // Each setter clamps: in gain 0..3, threshold 0.00001..1, dry/wet 0..1, out gain 0..5.
    float InGain() const { return inputGain.load(std::memory_order_relaxed); }
    void SetInGain(float value);
    float Thresh() const { return threshold.load(std::memory_order_relaxed); }
    void SetThresh(float value);
    float DryWet() const { return dryWet.load(std::memory_order_relaxed); }
    void SetDryWet(float value);
    float OutGain() const { return outputGain.load(std::memory_order_relaxed); }
    void SetOutGain(float value);

    float Apply(float value) const;

private:
    std::atomic<float> inputGain{1.0f};
    std::atomic<float> threshold{0.036f};
    std::atomic<float> dryWet{0.258f};
    std::atomic<float> outputGain{1.0f};
};

// Soft saturation between the threshold and full scale; beyond full scale a fixed level.
class TWKSonvelSaturator final : public ATWKInterleavedFilter {
public:
    static constexpr const char* RegistryName = "Sonvel > Saturator";

    TWKSonvelSaturator();

    const TWKControlInterface& ControlInterfaceType() const override;
    using ATWKInterleavedFilter::ProcessChunk;
    bool ProcessChunk(float* data, int fromIndex, int length, int stride) override;

    // Each setter clamps: in gain 0..3, threshold 0..1, amount 0..1.
    float InGain() const { return inputGain.load(std::memory_order_relaxed); }
    void SetInGain(float value);
    float Thresh() const { return threshold.load(std::memory_order_relaxed); }
    void SetThresh(float value);
    float Amount() const { return amount.load(std::memory_order_relaxed); }
    void SetAmount(float value);

    float Apply(float value) const;

private:
    std::atomic<float> inputGain{1.0f};
    std::atomic<float> threshold{0.247f};
    std::atomic<float> amount{0.5f};
};

// A mono echo. It keeps filtering silence for as long as its echo needs to fall by 60 dB, then reports empty.
class TWKSonvelSimpleDelay final : public ATWKMonoFilter {
public:
    static constexpr const char* RegistryName = "Sonvel > Simple Delay";

    TWKSonvelSimpleDelay();
    const TWKControlInterface& ControlInterfaceType() const override;
    void ResetFilter() override;
    bool ProcessChunk(float* data, int fromIndex, int length, bool emptyData) override;
    // The same at a given DSP time (the plain form reads the mixing clock).
    bool ProcessChunkAt(float* data, int fromIndex, int length, bool emptyData, double now) {
        return Process(data, fromIndex, length, now, emptyData);
    }
    // The stride is not used: consecutive values, like the plain form.
    bool ProcessChunk(float* data, int fromIndex, int length, int stride) override;
    // Throws TWKException: the echo serves mono outputs only.
    std::unique_ptr<ATWKMonoFilter> GetMultiChannelWrapper(int nbOfChannels) override;
    int NbOfFilterableChannels() const override { return 1; }

    // Milliseconds, clamped to 10..3000; a change silences the line.
    float DelayMS() const { return delayLengthMS; }
    void SetDelayMS(float value);
    float DryWet() const { return dryWet.load(std::memory_order_relaxed); }
    void SetDryWet(float value);
    // The gain of each repeat, clamped to 0.1..1; 1 echoes for ever.
    float Decay() const { return decayLength.load(std::memory_order_relaxed); }
    void SetDecay(float value);

    static constexpr float MinDelayMS = 10.0f;
    static constexpr float MaxDelayMS = 3000.0f;

    int DelaySamples() const { return delaySamples.load(std::memory_order_relaxed); }
    // Seconds until the echo has fallen to 0.001 (60 dB); infinite with a decay of 1.
    float TotalDelayDuration() const { return totalDelayDuration.load(std::memory_order_relaxed); }

private:
    void ChangeDelay();
    void ChangeDuration();
    bool Process(float* data, int fromIndex, int length, double now, bool emptyData);

    float sampleFrequency = 0.0f;
    std::vector<float> line; // room for MaxDelayMS; the first DelaySamples values are the echo
    std::atomic<int> delaySamples{1};
    std::atomic<bool> clearLine{false}; // the audio thread silences the line at its next chunk
    int index = 0;
    float delayLengthMS = 120.0f;
    std::atomic<float> dryWet{0.5f};
    std::atomic<float> decayLength{0.25f};
    bool processingEmptyData = true;
    double emptyTargetTime = 0.0;
    std::atomic<float> totalDelayDuration{0.0f};
};

// Tremolo: the gain swings between 1 - strength and 1 at the frequency (per value: twice as fast on interleaved
// stereo data). It refuses a wrapper with "Not implemented yet".
class TWKLFO final : public ATWKInterleavedFilter {
public:
    static constexpr const char* RegistryName = "LFO";

    TWKLFO();
    const TWKControlInterface& ControlInterfaceType() const override;
    void ResetFilter() override { phase = 0.0f; }
    using ATWKInterleavedFilter::ProcessChunk;
    bool ProcessChunk(float* data, int fromIndex, int length, int stride) override;

    float Frequency() const { return frequency.load(std::memory_order_relaxed); }
    void SetFrequency(float value);
    float Strength() const { return strength.load(std::memory_order_relaxed); }
    void SetStrength(float value) { strength.store(value, std::memory_order_relaxed); }
    void SetInitParams(float frequencyHz, float strengthValue);

private:
    float Gain() const;
    void Advance();

    std::atomic<float> frequency{4.0f};
    float phase = 0.0f; // audio thread
    std::atomic<float> strength{0.5f};
    std::atomic<float> phaseIncrement{0.0f};
};

} // namespace Tonwerk
