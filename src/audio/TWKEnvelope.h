#pragma once
// Shaping tools for stored samples. `TWKEnvelope` says how a processed copy of a sample is cut, normalised,
// reversed and faded; it is applied once, when the copy is made, never while mixing. `EnvelopeModule` owns one
// envelope and can keep its length a fixed share of a pulse's period. `TWKRealTimeADSR` plays one sample with an
// attack ramp, a plain decay stretch, a crossfaded sustain loop repeated until released, and a release ramp,
// rendered chunk by chunk on the audio thread so every stage starts on its exact sample.
//
// Change stamps. An envelope stamps every change with the DSP time, made strictly increasing so that two changes
// within one buffer (or while the clock stands still) are still told apart; a processed copy remembers the stamp
// it was made from, so it never misses a change.

#include "audio/TWKPlayer.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Tonwerk {

class PulseModule;
class ITWKPulseInfo;

class TWKEnvelope {
public:
    // Every field zero (the null envelope's form).
    TWKEnvelope() = default;
    // Stores the values unchanged (no lower limits) and stamps both change times.
    TWKEnvelope(int length, int fadeInSamples, int fadeOutSamples, int offset, bool doNormalize, float normalizeValue);
    virtual ~TWKEnvelope() = default;

    // The one shared envelope that stands for none: a copy made with it keeps the source's whole length and is
    // only resampled.
    static TWKEnvelope& NullEnvelope();
    bool IsNull() const { return this == &NullEnvelope(); }

    int Length() const { return length; }
    // At least 64; stamps both change times.
    void SetLength(int value);
    int FadeInSamples() const { return fadeInSamples; }
    void SetFadeInSamples(int value);
    int FadeOutSamples() const { return fadeOutSamples; }
    void SetFadeOutSamples(int value);
    int Offset() const { return offset; }
    void SetOffset(int value);
    bool Normalize() const { return normalize; }
    void SetNormalize(bool value);
    bool Reverse() const { return reverse; }
    void SetReverse(bool value);
    float NormalizeValue() const { return normalizeValue; }
    // At least 0; stamps the change only while normalising is on (otherwise the copies stay as they are).
    void SetNormalizeValue(float value);
    // The three stored as given, with no lower limit; stamps both change times.
    void SetParams(int lengthValue, int fadeIn, int fadeOut);

    double LastChangeTime = 0.0;
    double LastLengthChangeTime = 0.0;

    // Shapes the view in place: normalise, reverse, fade in, fade out (each only when set).
    virtual void ProcessSample(TWKData& sample) const;

    // A change stamp: the DSP time, later than every stamp given before.
    static double Stamp();

private:
    void Changed(bool lengthToo);

    int length = 0;
    int fadeInSamples = 0;
    int fadeOutSamples = 0;
    int offset = 0;
    bool normalize = false;
    bool reverse = false;
    float normalizeValue = 0.0f;
};

class EnvelopeModule {
public:
    // Makes its envelope from its settings (length 44100, fades 0 and 12000, normalised to 0.3).
    EnvelopeModule();
    ~EnvelopeModule();
    EnvelopeModule(const EnvelopeModule&) = delete;
    EnvelopeModule& operator=(const EnvelopeModule&) = delete;

    TWKEnvelope& Envelope() { return *envelope; }

    // Each setter passes a value that differs from the module's own copy on to the envelope.
    int Length() const { return length; }
    void SetLength(int value);
    int FadeIn() const { return fadeIn; }
    void SetFadeIn(int value);
    int FadeOut() const { return fadeOut; }
    void SetFadeOut(int value);
    int Offset() const { return offset; }
    void SetOffset(int value);
    bool Normalize() const { return normalize; }
    void SetNormalize(bool value);
    float NormalizeValue() const { return normalizeValue; }
    void SetNormalizeValue(float value);
    bool Reverse() const { return reverse; }
    void SetReverse(bool value);

    PulseModule* Pulse() const { return pulse; }
    void SetPulse(PulseModule* value);
    bool MapLengthToPulse() const { return mapLengthToPulse; }
    // On: the ratio becomes the length's share of the pulse's period, kept from then on at every pulse whose
    // period changed.
    void SetMapLengthToPulse(bool value);
    float LengthToPulseRatio() const { return lengthToPulseRatio; }
    void SetLengthToPulseRatio(float value);

    void OnWillPulse(const ITWKPulseInfo& pulseInfo);
    void MapLength(double pulseDuration);

    void Enable();
    void Disable();

private:
    void Subscribe();
    void Unsubscribe();

    std::unique_ptr<TWKEnvelope> envelope;
    int length = 44100;
    int fadeIn = 0;
    int fadeOut = 12000;
    int offset = 0;
    bool normalize = true;
    float normalizeValue = 0.3f;
    bool reverse = false;
    PulseModule* pulse = nullptr;
    bool mapLengthToPulse = false;
    float lengthToPulseRatio = 1.0f;
    bool ratioDidChange = false;
    bool enabled = false;
    std::uint64_t handlerId = 0; // the will-pulse handler while subscribed
};

class TWKRealTimeADSR final : public ITWKMixCallback {
public:
    enum class State { Attack = 0, Decay = 1, Sustain = 2, SustainCrossfade = 3, Release = 4 };

    explicit TWKRealTimeADSR(ITWKDataOwner& dataOwner);
    // A voice still queued is let go of first.
    ~TWKRealTimeADSR() override { LetGoOfPlayer(); }

    // Sample positions from the data's start. A sustain below 1 means no loop. A crossfade of -1 is the whole
    // loop. Refused (logged) while playing, or when the crossfade would read before the first sample.
    bool TrySetEnvelope(int offset, int attack, int decay, int sustain, int release, int loopCrossfade);
    // Starts the voice on `trackNb` of the player (the default player in the first form). False when the voice
    // could not start: no data, an envelope that reaches past the data, or the player refused.
    bool PlayThroughTrack(int trackNb, float gain);
    bool PlayThroughTrack(TWKPlayer& player, int trackNb, float gain);
    // Ends the sustain at the next crossfade start or loop end.
    void Release() { keepLooping.store(false, std::memory_order_release); }
    bool IsPlaying() const { return isPlaying.load(std::memory_order_acquire); }
    State CurrentState() const { return currentState; }
    int LoopStartIndex() const { return loopStartIndex; }
    int LoopCrossfadeLength() const { return loopCrossfadeLength; }

    bool PlayerWillMixSample(TWKBufferedSample& sample, int length, std::span<float> audioBuffer) override;
    void PlayerDroppedSample() override { isPlaying.store(false, std::memory_order_release); }
    void UpdateZeroCrossings();

private:
    ITWKDataOwner* dataOwner;
    TWKData* data = nullptr;
    State currentState = State::Attack;
    int attackStartIndex = 0;
    int decayStartIndex = 0;
    int loopStartIndex = 0;
    int loopEndIndex = 0;
    int releaseIndex = 0;
    int endIndex = 0;
    int nextIndex = 0;
    int loopCrossfadeIndex = 0;
    int attackLength = 0;
    int loopLength = 0;
    int releaseLength = 0;
    int loopCrossfadeLength = -1;
    std::atomic<bool> keepLooping{true};
    std::atomic<bool> isPlaying{false};
    bool noLoop = true;
    bool envelopeSet = false;
};

} // namespace Tonwerk
