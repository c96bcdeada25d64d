#pragma once
// Pulsed patterns: on each subscribed step of a pulse, schedule one sample of a list (or all of them) at the
// pulse's DSP time. The playing order picks the sample (by step, in sequence, at random, by the master pulse's
// step, or all together); pulses may be skipped at random and plays delayed by a random part of the pulse.
// `PulsedPatternModule` holds the list; with an envelope module every entry plays a processed copy from the bank
// (made at its first play), without one the raw sample. Main thread only.

#include "audio/ATWKPulseClient.h"

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace Tonwerk {

class EnvelopeModule;
class ITWKProcessedSample;
class TWKActiveSampleBank;
class TWKPlayer;

class PatternSample {
public:
    PatternSample(std::string sampleName, float gain = 1.0f, int semiTones = 0);
    ~PatternSample();
    PatternSample(const PatternSample&) = delete;
    PatternSample& operator=(const PatternSample&) = delete;

    const std::string& SampleName() const { return sampleName; }
    void SetSampleName(const std::string& value);
    float Pitch() const { return pitch; }
    // Keeps the semitones as they are.
    void SetPitch(float value);
    float SemiTones() const { return semiTones; }
    // The pitch follows: 2^(semitones / 12).
    void SetSemiTones(float value);
    float Gain() const { return gain; }
    void SetGain(float value) { gain = value; }
    // The cached processed copy (retained), or null.
    ITWKProcessedSample* ProcessedSample() const { return processedSample; }
    void SetProcessedSample(ITWKProcessedSample* value);

private:
    std::string sampleName;
    float pitch = 1.0f;
    float semiTones = 0.0f;
    float gain = 1.0f;
    ITWKProcessedSample* processedSample = nullptr;
};

class ATWKPulsedPattern : public ATWKPulseClient {
public:
    enum class PlayingOrder { MapToPulseIndex = 0, Sequential = 1, Randomized = 2, MapToMasterPulseIndex = 3, Together = 4 };
    using OnPatternWillPlay = std::function<void(PatternSample& sample, int indexInPattern, double dspTime)>;

    // Plays through the default player when none is given.
    explicit ATWKPulsedPattern(PulseModule* pulse, TWKPlayer* player = nullptr);

    TWKPlayer* Player() const { return player; }
    void SetPlayer(TWKPlayer* value);
    TWKActiveSampleBank* SampleBank() const { return sampleBank; }
    void SetSampleBank(TWKActiveSampleBank* value);
    int TrackNb() const { return trackNb; }
    // Taken only when the player has that track.
    void SetTrackNb(int value);
    PlayingOrder SamplesOrdering = PlayingOrder::MapToPulseIndex;
    bool AddRandomDelay = false;
    float RandomDelayMaxRatio = 0.0f;
    bool RandomBypass = false;
    float RandomBypassChance = 0.0f;
    std::vector<OnPatternWillPlay> onPatternWillPlay;
    int SampleIndex() const { return sampleIndex; }
    void SeedRandom(unsigned seed) { random.seed(seed); }

    void OnPulse(const ITWKPulseInfo& pulseInfo) override;

protected:
    bool CanSubscribeToPulse() const override;
    virtual void PlaySample(int index, double dspTime) = 0;
    virtual int UpdatedSampleCount() const = 0;
    void RefreshSampleCount() { sampleCount = UpdatedSampleCount(); }
    int SampleCount() const { return sampleCount; }

    TWKPlayer* player;
    TWKActiveSampleBank* sampleBank = nullptr;
    int trackNb = 0;

private:
    void UpdateIndex(const ITWKPulseInfo& pulseInfo);
    float Uniform(float max);

    int sampleIndex = -1;
    int sampleCount = 0;
    std::mt19937 random{20261227u};
};

class PulsedPatternModule final : public ATWKPulsedPattern {
public:
    using ATWKPulsedPattern::ATWKPulsedPattern;
    ~PulsedPatternModule() override;

    EnvelopeModule* Envelope() const { return envelopeModule; }
    // A different module drops every entry's processed copy first.
    void SetEnvelope(EnvelopeModule* value);
    const std::vector<std::unique_ptr<PatternSample>>& Samples() const { return samples; }
    void AddSample(const std::string& sampleName);
    void InsertSample(std::unique_ptr<PatternSample> newSample, int index);
    // Throws std::out_of_range outside the list.
    void RemoveSampleAt(int index);

protected:
    bool CanSubscribeToPulse() const override;
    // Throws std::out_of_range outside the list.
    void PlaySample(int index, double dspTime) override;
    int UpdatedSampleCount() const override { return static_cast<int>(samples.size()); }

private:
    void Added();

    EnvelopeModule* envelopeModule = nullptr;
    std::vector<std::unique_ptr<PatternSample>> samples;
};

} // namespace Tonwerk
