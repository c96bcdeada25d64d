/*
 * Shapes stored samples in two ways: by settings applied to a processed copy, and by a stage
 * machine run while a voice is mixed. Envelope changes take their stamps from one process-wide
 * value, so stamps can be compared between envelopes. The module forwards its settings to the
 * envelope it owns and, while subscribed to a pulse, refits the length when the period or the
 * ratio has changed. The real-time player needs its envelope set before it starts; after that the
 * mixing callback moves the stages, and the controlling side reaches it through atomic flags.
 */
#include "audio/TWKEnvelope.h"

#include "audio/PulseModule.h"
#include "audio/TWKInfo.h"
#include "audio/TWKManager.h"
#include "audio/TWKTrack.h"
#include "base/Debug.h"
#include "engine/Engine.h"

#include <algorithm>
#include <cmath>

namespace Tonwerk {

namespace {

// The empty override means that even a setting changed on the shared object cannot shape a copy.
class NoEnvelope final : public TWKEnvelope {
public:
    void ProcessSample(TWKData&) const override {}
};

// The last stamp given to any envelope. Relaxed order is enough, as the value orders only itself
// and publishes no other data.
std::atomic<double> lastStamp{0.0};

} // namespace

// --- envelope ---

double TWKEnvelope::Stamp() {
    const double now = Engine::Get().Audio().DspTime();
    double previous = lastStamp.load(std::memory_order_relaxed);
    double next = 0.0;
    do {
        // With the clock stuck at 2.0, the first call returns 2.0 and the second the next double
        // above it. A failed exchange reloads previous, so the next round steps past the stamp
        // another thread has just taken.
        next = now > previous ? now : std::nextafter(previous, previous + 1.0);
    } while (!lastStamp.compare_exchange_weak(previous, next, std::memory_order_relaxed));
    return next;
}

TWKEnvelope& TWKEnvelope::NullEnvelope() {
    // Made on first use and kept at one address, which is what IsNull compares.
    static NoEnvelope none;
    return none;
}

TWKEnvelope::TWKEnvelope(int lengthValue, int fadeIn, int fadeOut, int offsetValue, bool doNormalize,
                         float normalizeTo)
    : length(lengthValue), fadeInSamples(fadeIn), fadeOutSamples(fadeOut), offset(offsetValue),
      normalize(doNormalize), normalizeValue(normalizeTo) {
    Changed(true);
}

void TWKEnvelope::Changed(bool lengthToo) {
    // One stamp serves both times: they are equal after a length change, while after another
    // change LastChangeTime is the later of the two.
    LastChangeTime = Stamp();
    if (lengthToo) {
        LastLengthChangeTime = LastChangeTime;
    }
}

void TWKEnvelope::SetLength(int value) {
    length = std::max(value, 64);
    Changed(true);
}

void TWKEnvelope::SetFadeInSamples(int value) {
    fadeInSamples = std::max(value, 0);
    Changed(false);
}

void TWKEnvelope::SetFadeOutSamples(int value) {
    fadeOutSamples = std::max(value, 0);
    Changed(false);
}

void TWKEnvelope::SetOffset(int value) {
    offset = std::max(value, 0);
    // A new offset counts as a plain change and leaves LastLengthChangeTime alone.
    Changed(false);
}

void TWKEnvelope::SetNormalize(bool value) {
    normalize = value;
    Changed(false);
}

void TWKEnvelope::SetReverse(bool value) {
    reverse = value;
    Changed(false);
}

void TWKEnvelope::SetNormalizeValue(float value) {
    normalizeValue = std::max(value, 0.0f);
    if (normalize) {
        Changed(false);
    }
}

void TWKEnvelope::SetParams(int lengthValue, int fadeIn, int fadeOut) {
    length = lengthValue;
    fadeInSamples = fadeIn;
    fadeOutSamples = fadeOut;
    Changed(true);
}

// Length and offset are not read here; the view is expected to be cut already. The fades come last
// so that they lie on the final order of the samples: reversing after them would turn the fade-in
// into a fade at the end. Normalising first means the level is set from the unfaded signal.
void TWKEnvelope::ProcessSample(TWKData& sample) const {
    if (normalize) {
        sample.Normalize(normalizeValue);
    }
    if (reverse) {
        sample.Reverse();
    }
    // Each fade is limited to the view on its own: a fade-out of 12000 on 5000 samples runs over
    // all 5000, and the two fades may overlap.
    const int count = sample.Count();
    if (fadeInSamples > 0) {
        sample.FadeIn(std::min(fadeInSamples, count));
    }
    if (fadeOutSamples > 0) {
        sample.FadeOut(std::min(fadeOutSamples, count));
    }
}

// --- module ---

EnvelopeModule::EnvelopeModule() {
    envelope = std::make_unique<TWKEnvelope>(length, fadeIn, fadeOut, offset, normalize, normalizeValue);
    // The constructor takes no reverse flag, so it is handed over separately.
    envelope->SetReverse(reverse);
}

EnvelopeModule::~EnvelopeModule() {
    // The pulse's handler holds this object's address, so it has to go before the module does. A
    // pulse still set must therefore be alive here.
    Unsubscribe();
}

// An equal value returns without a stamp, so copies already made stay current. The module keeps
// the value as given while the envelope applies its own limit.
void EnvelopeModule::SetLength(int value) {
    if (value != length) {
        envelope->SetLength(value);
        length = value;
    }
}

void EnvelopeModule::SetFadeIn(int value) {
    if (value != fadeIn) {
        envelope->SetFadeInSamples(value);
        fadeIn = value;
    }
}

void EnvelopeModule::SetFadeOut(int value) {
    if (value != fadeOut) {
        envelope->SetFadeOutSamples(value);
        fadeOut = value;
    }
}

void EnvelopeModule::SetOffset(int value) {
    if (value != offset) {
        envelope->SetOffset(value);
        offset = value;
    }
}

void EnvelopeModule::SetNormalize(bool value) {
    if (value != normalize) {
        envelope->SetNormalize(value);
        normalize = value;
    }
}

void EnvelopeModule::SetNormalizeValue(float value) {
    if (value != normalizeValue) {
        envelope->SetNormalizeValue(value);
        normalizeValue = value;
    }
}

void EnvelopeModule::SetReverse(bool value) {
    if (value != reverse) {
        envelope->SetReverse(value);
        reverse = value;
    }
}

void EnvelopeModule::Subscribe() {
    // An id of 0 means not subscribed, which keeps repeated calls from adding a second handler.
    if (pulse && handlerId == 0) {
        handlerId = pulse->AddWillPulseHandler([this](const ITWKPulseInfo& info) { OnWillPulse(info); });
    }
}

void EnvelopeModule::Unsubscribe() {
    if (pulse && handlerId != 0) {
        pulse->RemoveWillPulseHandler(handlerId);
    }
    handlerId = 0;
}

void EnvelopeModule::SetPulse(PulseModule* value) {
    if (value == pulse) {
        return;
    }
    // The old handler must be removed before the pointer changes, because Unsubscribe reaches the
    // pulse through it.
    if (mapLengthToPulse) {
        Unsubscribe();
    }
    pulse = value;
    if (mapLengthToPulse && enabled) {
        Subscribe();
    }
}

void EnvelopeModule::SetMapLengthToPulse(bool value) {
    if (value == mapLengthToPulse) {
        return;
    }
    mapLengthToPulse = value;
    if (!pulse) {
        return;
    }
    if (value) {
        // The duration from the pulse's info is preferred; Period stands in while there is no
        // info.
        const double period = pulse->PulseInfo() ? pulse->PulseInfo()->PulseDuration() : pulse->Period();
        // Length in seconds over the period: 44100 samples at 44100 Hz last 1 s, which with a
        // period of 0.5 s gives a ratio of 2.
        lengthToPulseRatio =
            static_cast<float>(static_cast<float>(length) / static_cast<float>(TWKInfo::OutputSampleRate())) /
            static_cast<float>(period);
        Subscribe();
    } else {
        Unsubscribe();
    }
}

void EnvelopeModule::SetLengthToPulseRatio(float value) {
    if (value != lengthToPulseRatio) {
        lengthToPulseRatio = value;
        // The length does not move yet; the flag makes the next pulse apply the ratio even if the
        // period is unchanged.
        ratioDidChange = true;
    }
}

void EnvelopeModule::OnWillPulse(const ITWKPulseInfo& pulseInfo) {
    if ((pulseInfo.PulseDidChange() || ratioDidChange) && mapLengthToPulse) {
        MapLength(pulseInfo.PulseDuration());
        ratioDidChange = false;
    }
}

void EnvelopeModule::MapLength(double pulseDuration) {
    // A ratio of 0.5 with a pulse of 0.5 s at 48000 Hz gives 12000 samples.
    const double samples =
        static_cast<double>(lengthToPulseRatio) * pulseDuration * static_cast<double>(TWKInfo::OutputSampleRate());
    // Limited before the cast, since converting a double outside the range of int is undefined.
    const int newLength = static_cast<int>(std::clamp(samples, 0.0, 2147483647.0));
    if (newLength < fadeIn + fadeOut) {
        // Each fade gives up half of the lost length plus one. Going from 20000 to 16000 with
        // fades of 8000 and 10000, shrink is 2001 and the fades become 5999 and 7999. A fade that
        // would fall below zero becomes 8.
        const int shrink = (length - newLength) / 2 + 1;
        fadeIn = fadeIn - shrink < 0 ? 8 : fadeIn - shrink;
        fadeOut = fadeOut - shrink < 0 ? 8 : fadeOut - shrink;
        length = newLength;
        // Passing the three together costs one change stamp instead of three.
        envelope->SetParams(newLength, fadeIn, fadeOut);
    } else {
        length = newLength;
        envelope->SetLength(newLength);
    }
}

void EnvelopeModule::Enable() {
    if (enabled) {
        return;
    }
    enabled = true;
    if (pulse && mapLengthToPulse) {
        Subscribe();
    }
}

void EnvelopeModule::Disable() {
    if (!enabled) {
        return;
    }
    enabled = false;
    Unsubscribe();
}

// --- real-time ADSR ---

TWKRealTimeADSR::TWKRealTimeADSR(ITWKDataOwner& owner) : dataOwner(&owner) {}

bool TWKRealTimeADSR::TrySetEnvelope(int offset, int attack, int decay, int sustain, int release, int loopCrossfade) {
    if (IsPlaying()) {
        Veldra::Debug::LogWarning("Envelope parameters cannot be updated while the sample is playing.");
        return false;
    }
    // The end of the decay, which is also where the loop or, without a loop, the release begins.
    const int d = offset + attack + decay;
    // The crossfade reads the samples just before the loop start, so that many must exist. With
    // attack 1000, decay 2000 and sustain 4000, a crossfade of -1 needs 4000 but d is 3000, so it
    // is refused; a crossfade of 500 passes.
    if (offset < 0 || attack < 0 || decay < 0 || release < 0 || d < (loopCrossfade == -1 ? sustain : loopCrossfade)) {
        Veldra::Debug::LogWarning("loopCrossfade must be smaller than offset + attack + decay ");
        return false;
    }
    attackStartIndex = offset;
    decayStartIndex = offset + attack;
    loopStartIndex = d;
    attackLength = attack;
    releaseLength = release;
    if (sustain < 1) {
        noLoop = true;
        releaseIndex = d;
        endIndex = d + release;
        loopEndIndex = d;
    } else {
        noLoop = false;
        loopCrossfadeLength = loopCrossfade;
        loopEndIndex = d + sustain;
    }
    envelopeSet = true;
    return true;
}

// Moves the loop start to a zero crossing, then derives the loop and crossfade positions from it.
// A loop of 3000 to 7000 with a crossing at 3040 has length 3960, and a crossfade of 500 starts at
// 6500. The start only moves later, so the samples the crossfade needs before it still exist.
void TWKRealTimeADSR::UpdateZeroCrossings() {
    bool positive = false;
    const int crossing = data ? data->NextZeroCrossing(loopStartIndex, positive) : loopStartIndex;
    // A loop keeps at least one sample: a crossing at or past its end leaves the start where it was.
    if (crossing >= loopStartIndex && crossing < loopEndIndex) {
        loopStartIndex = crossing;
    }
    loopLength = loopEndIndex - loopStartIndex;
    // The whole loop is resolved only now, because the moved start has changed its length.
    if (loopCrossfadeLength == -1) {
        loopCrossfadeLength = loopLength;
    }
    loopCrossfadeLength = std::min(loopCrossfadeLength, loopLength);
    loopCrossfadeIndex = loopEndIndex - loopCrossfadeLength;
}

bool TWKRealTimeADSR::PlayThroughTrack(int trackNb, float gain) {
    const auto& player = TWKManager::DefaultPlayer();
    return player && PlayThroughTrack(*player, trackNb, gain);
}

bool TWKRealTimeADSR::PlayThroughTrack(TWKPlayer& player, int trackNb, float gain) {
    if (IsPlaying() || !envelopeSet) {
        return false;
    }
    data = dataOwner->AudioData();
    // Every stage reads from the data: an envelope that reaches past it is refused rather than read out of range.
    const int last = noLoop ? endIndex : std::max(loopEndIndex, loopStartIndex + releaseLength);
    if (!data || data->Is16Bit() || last > data->Count()) {
        Veldra::Debug::LogWarning("TWKRealTimeADSR: the envelope reaches past the sample's data; it is not played.");
        return false;
    }
    // A Release from an earlier run would otherwise end this one at its first loop.
    keepLooping.store(true, std::memory_order_release);
    nextIndex = attackStartIndex;
    currentState = State::Attack;
    if (!noLoop) {
        UpdateZeroCrossings();
    }
    // Set before the voice is handed over: the audio thread may finish or drop it at once and
    // clear the flag, and a later store here would leave it stuck at true.
    isPlaying.store(true, std::memory_order_release);
    if (!player.PlayData(data, trackNb, gain, this).Accepted()) {
        isPlaying.store(false, std::memory_order_release);
        return false;
    }
    return true;
}

// Fills the processing buffer by walking the stages. A stage either fills the remaining room and
// ends the loop, or writes its own remainder and passes the rest on, so one chunk can span several
// stages.
bool TWKRealTimeADSR::PlayerWillMixSample(TWKBufferedSample& sample, int length, std::span<float>) {
    TWKData& out = sample.ProcessingBuffer();
    TWKData& in = *data;
    int dest = 0;
    int chunk = length;
    const auto room = [&] { return length - dest; };
    // A stage of zero length yields 0 instead of dividing by zero.
    const auto ratio = [](int part, int whole) {
        return whole > 0 ? static_cast<float>(part) / static_cast<float>(whole) : 0.0f;
    };
    for (bool done = false; !done;) {
        switch (currentState) {
        case State::Attack: {
            if (nextIndex >= decayStartIndex) {
                currentState = State::Decay;
                break;
            }
            const int p = nextIndex - attackStartIndex;
            // With an attack of 1000 at position 300 and room for 512, the gain runs from 0.3 to
            // 0.812. In the next chunk the last 188 samples reach 1.0 and the other 324 go to the
            // decay.
            if (nextIndex + room() < decayStartIndex) {
                in.CopySmoothedGainTo(nextIndex, out, dest, room(), ratio(p, attackLength),
                                      ratio(p + room(), attackLength));
                nextIndex += room();
                done = true;
            } else {
                const int n = decayStartIndex - nextIndex;
                in.CopySmoothedGainTo(nextIndex, out, dest, n, ratio(p, attackLength), 1.0f);
                nextIndex = decayStartIndex;
                dest += n;
                currentState = State::Decay;
            }
            break;
        }
        case State::Decay:
            if (nextIndex + room() < loopStartIndex) {
                in.CopyTo(out, dest, nextIndex, room());
                nextIndex += room();
                done = true;
            } else {
                const int n = loopStartIndex - nextIndex;
                in.CopyTo(out, dest, nextIndex, n);
                nextIndex = loopStartIndex;
                dest += n;
                // A crossfade as long as the loop leaves no plain sustain, so that stage is
                // skipped.
                currentState = noLoop ? State::Release
                                      : (loopCrossfadeLength != loopLength ? State::Sustain : State::SustainCrossfade);
            }
            break;
        case State::Sustain:
            if (nextIndex + room() < loopCrossfadeIndex) {
                in.CopyTo(out, dest, nextIndex, room());
                nextIndex += room();
                done = true;
            } else {
                const int n = loopCrossfadeIndex - nextIndex;
                in.CopyTo(out, dest, nextIndex, n);
                nextIndex = loopCrossfadeIndex;
                dest += n;
                // Release is noticed here, before the crossfade begins, so the release ramp
                // carries straight on from this position.
                if (keepLooping.load(std::memory_order_acquire)) {
                    currentState = State::SustainCrossfade;
                } else {
                    releaseIndex = nextIndex;
                    endIndex = releaseIndex + releaseLength;
                    currentState = State::Release;
                }
            }
            break;
        case State::SustainCrossfade: {
            const int p = nextIndex - loopCrossfadeIndex;
            const float g0 = 1.0f - ratio(p, loopCrossfadeLength);
            // The incoming part ends at the loop start just as the outgoing one ends at the loop
            // end. With loop start 3040 and crossfade 500 it begins at 2540.
            const int incoming = loopStartIndex - loopCrossfadeLength + p;
            if (nextIndex + room() <= loopEndIndex) {
                const float g1 = 1.0f - ratio(p + room(), loopCrossfadeLength);
                in.CopySmoothedGainTo(nextIndex, out, dest, room(), g0, g1);
                in.MixSmoothedGainTo(incoming, out, dest, room(), 1.0f - g0, 1.0f - g1);
                nextIndex += room();
                done = true;
            } else {
                const int m = loopEndIndex - nextIndex;
                in.CopySmoothedGainTo(nextIndex, out, dest, m, g0, 0.0f);
                in.MixSmoothedGainTo(incoming, out, dest, m, 1.0f - g0, 1.0f);
                // The samples up to the loop start have just been faded in, so playback continues
                // there without a jump.
                nextIndex = loopStartIndex;
                dest += m;
                if (keepLooping.load(std::memory_order_acquire)) {
                    // With a whole-loop crossfade, Sustain then copies nothing, checks for a
                    // release again and returns to the crossfade.
                    currentState = State::Sustain;
                } else {
                    releaseIndex = loopStartIndex;
                    endIndex = loopStartIndex + releaseLength;
                    currentState = State::Release;
                }
            }
            break;
        }
        case State::Release: {
            const int p = nextIndex - releaseIndex;
            const float g0 = 1.0f - ratio(p, releaseLength);
            if (nextIndex + room() < endIndex) {
                in.CopySmoothedGainTo(nextIndex, out, dest, room(), g0, 1.0f - ratio(p + room(), releaseLength));
                nextIndex += room();
            } else {
                sample.SetIsLastChunk(true);
                isPlaying.store(false, std::memory_order_release);
                const int n = endIndex - nextIndex;
                in.CopySmoothedGainTo(nextIndex, out, dest, n, g0, 0.0f);
                nextIndex = endIndex;
                // Just the samples written are mixed: with 100 left in the release at the start of
                // a 512 chunk, chunk becomes 100.
                chunk = dest + n;
            }
            done = true;
            break;
        }
        }
    }
    sample.SetNextIndex(nextIndex);
    // The stages have advanced even when there is no track to mix into. The buffer is read from 0
    // but placed at the voice's own offset in the track.
    if (TWKTrack* track = sample.Track()) {
        track->MixFrom(out, 0, sample.OffsetInBuffer(), chunk, 1.0f);
    }
    return false;
}

} // namespace Tonwerk
