/*
 * Implements second-order recursive filters and their named controls. Setters store a parameter,
 * refresh the values derived from it and have the filter kind recompute its coefficients;
 * ProcessChunk then loads those once and runs the samples through Step, which carries the filter's
 * memory from one sample to the next. That memory belongs to a single signal, so interleaved audio
 * goes through a wrapper that holds one filter per channel and forwards settings to all of them.
 */
#include "audio/TWKBiQuad.h"

#include "audio/TWKException.h"
#include "audio/TWKInfo.h"
#include "audio/TWKMaths.h"

#include <algorithm>
#include <cmath>

namespace Tonwerk {

namespace {

constexpr float Pi = 3.1415927f;

// The controls of the two interfaces, read and written through whichever of a filter or a wrapper is given.
template <class Filter> const Filter& As(const ATWKFilter& f) {
    // The cast is unchecked, so a control table must be used only with the type it was built for.
    // Filters and wrappers therefore have separate tables, although their controls carry the same
    // names.
    return static_cast<const Filter&>(f);
}
template <class Filter> Filter& As(ATWKFilter& f) {
    return static_cast<Filter&>(f);
}

template <class Filter> TWKFilterControl FreqControl() {
    // The range describes the control; SetFreq itself does not clamp to it.
    return {"Freq", TWKFilterControl::Kind::Float, FloatPropertyRange{20.0f, 5000.0f}, std::nullopt,
            [](const ATWKFilter& f) { return static_cast<double>(As<Filter>(f).Freq()); },
            [](ATWKFilter& f, double v) { As<Filter>(f).SetFreq(static_cast<float>(v)); }};
}
template <class Filter> TWKFilterControl QControl() {
    return {"Q", TWKFilterControl::Kind::Double, FloatPropertyRange{0.5f, 16.0f}, std::nullopt,
            [](const ATWKFilter& f) { return As<Filter>(f).Q(); },
            [](ATWKFilter& f, double v) { As<Filter>(f).SetQ(v); }};
}
template <class Filter> TWKFilterControl PeakGainControl() {
    return {"PeakGain", TWKFilterControl::Kind::Float, FloatPropertyRange{-50.0f, 50.0f}, std::nullopt,
            [](const ATWKFilter& f) { return static_cast<double>(As<Filter>(f).PeakGain()); },
            [](ATWKFilter& f, double v) { As<Filter>(f).SetPeakGain(static_cast<float>(v)); }};
}
template <class Filter> TWKFilterControl MixControl() {
    return {"Mix", TWKFilterControl::Kind::Float, FloatPropertyRange{0.0f, 1.0f}, std::nullopt,
            [](const ATWKFilter& f) { return static_cast<double>(As<Filter>(f).Mix()); },
            [](ATWKFilter& f, double v) { As<Filter>(f).SetMix(static_cast<float>(v)); }};
}

const TWKFilterControl BiQuadControls[] = {FreqControl<ATWKBiQuad>(), QControl<ATWKBiQuad>(),
                                           MixControl<ATWKBiQuad>()};
const TWKFilterControl BiQuadPeakControls[] = {FreqControl<ATWKBiQuad>(), QControl<ATWKBiQuad>(),
                                               PeakGainControl<ATWKBiQuad>(), MixControl<ATWKBiQuad>()};
// The wrapper offers PeakGain whatever kind of filter it holds.
const TWKFilterControl WrapperControls[] = {FreqControl<TWKMultiChannelBiquad>(), QControl<TWKMultiChannelBiquad>(),
                                            PeakGainControl<TWKMultiChannelBiquad>(),
                                            MixControl<TWKMultiChannelBiquad>()};

const TWKControlInterface BiQuadInterface{"ITWKBiQuadFilter", BiQuadControls};
const TWKControlInterface BiQuadPeakInterface{"ITWKBiQuadFilterPeak", BiQuadPeakControls};
const TWKControlInterface WrapperInterface{"ITWKBiQuadFilterPeak", WrapperControls};

} // namespace

const TWKControlInterface& ATWKBiQuad::ControlInterfaceType() const {
    return BiQuadInterface;
}

// K is the tangent of pi times frequency over sample rate: 12000 Hz at 48000 Hz gives 0.25 and K
// close to 1. The frequency must stay below half the rate, where the tangent has its pole. The
// rate is read here, so a changed output rate takes effect at the next SetFreq or SetParams.
void ATWKBiQuad::UpdateK() {
    const float normalized = Freq() / static_cast<float>(TWKInfo::OutputSampleRate());
    fq.store(normalized, std::memory_order_relaxed);
    const double kValue = static_cast<double>(std::tan(Pi * normalized));
    k.store(kValue, std::memory_order_relaxed);
    kSq.store(kValue * kValue, std::memory_order_relaxed);
}

void ATWKBiQuad::SetFreq(float value) {
    frequency.store(value, std::memory_order_relaxed);
    UpdateK();
    CalcBiquad();
}

// K depends on the frequency alone and needs no update here. The value must not be zero, because
// several kinds divide by it.
void ATWKBiQuad::SetQ(double value) {
    q.store(value, std::memory_order_relaxed);
    CalcBiquad();
}

// Storing all three values before one recalculation avoids the intermediate coefficient sets that
// separate setters would produce.
void ATWKBiQuad::SetParams(float frequencyHz, double quality, float peakGainDb) {
    q.store(quality, std::memory_order_relaxed);
    frequency.store(frequencyHz, std::memory_order_relaxed);
    storedPeakGain.store(peakGainDb, std::memory_order_relaxed);
    UpdateK();
    CalcBiquad();
}

// The kinds pass n as the reciprocal of their leading feedback term, which scales that term to 1
// and spares Step a division per sample.
void ATWKBiQuad::StoreCoefficients(double n, double c0, double c1, double c2, double d1, double d2) {
    a0.store(c0 * n, std::memory_order_relaxed);
    a1.store(c1 * n, std::memory_order_relaxed);
    a2.store(c2 * n, std::memory_order_relaxed);
    b1.store(d1 * n, std::memory_order_relaxed);
    b2.store(d2 * n, std::memory_order_relaxed);
}

ATWKBiQuad::Coefficients ATWKBiQuad::GetCoefficients() const {
    return {a0.load(std::memory_order_relaxed), a1.load(std::memory_order_relaxed),
            a2.load(std::memory_order_relaxed), b1.load(std::memory_order_relaxed),
            b2.load(std::memory_order_relaxed)};
}

// Clearing z1 and z2 keeps the earlier sound from ringing into the next. The parameters survive,
// and CalcBiquad rebuilds the coefficients from them.
void ATWKBiQuad::ResetFilter() {
    StoreCoefficients(1.0, 0.0, 0.0, 0.0, 0.0, 0.0);
    z1 = 0.0;
    z2 = 0.0;
    CalcBiquad();
    inZeroState = true;
}

// z1 must be updated before z2, because it needs the z2 of the previous sample. With coefficients
// 1/3, 2/3, 1/3, 0, 1/3 and cleared memory, the inputs 1 and 0 give 1/3 and then 2/3.
float ATWKBiQuad::Step(const Coefficients& c, float input, float wet) {
    const double x = input;
    const double y = c.a0 * x + z1;
    z1 = c.a1 * x + z2 - c.b1 * y;
    z2 = c.a2 * x - c.b2 * y;
    if (wet >= 1.0f) {
        return static_cast<float>(y);
    }
    // Only the output is blended; the memory follows the fully filtered value, so Mix does not
    // alter the filter's course. With Mix 0.25, a filtered 0.8 and an input of 0.4 give 0.5.
    return wet * static_cast<float>(y) + (1.0f - wet) * input;
}

// Returns false for silence. The first silent chunk after sound resets the filter and leaves the
// data untouched, so the tail is cut off instead of ringing out. A Mix of zero passes the samples
// through without advancing the memory.
bool ATWKBiQuad::ProcessChunk(float* data, int fromIndex, int length, bool emptyData) {
    if (emptyData) {
        if (!inZeroState) {
            ResetFilter();
        }
        return false;
    }
    const float wet = Mix();
    if (wet <= 0.0f) {
        return true;
    }
    // One set of coefficients per chunk: a change made meanwhile applies from the next chunk.
    const Coefficients c = GetCoefficients();
    for (int i = fromIndex; i < fromIndex + length; ++i) {
        data[i] = Step(c, data[i], wet);
    }
    inZeroState = false;
    return true;
}

// `length` counts array values across the channels, not samples of this one: from index 1 with
// length 8 and stride 2 it handles 1, 3, 5 and 7. It must cover whole frames, or the later
// channels would run past the end. inZeroState is left to the wrapper.
bool ATWKBiQuad::ProcessChunk(float* data, int fromIndex, int length, int stride) {
    const float wet = Mix();
    if (wet <= 0.0f) {
        return true;
    }
    const Coefficients c = GetCoefficients();
    for (int i = fromIndex; i < fromIndex + length; i += stride) {
        data[i] = Step(c, data[i], wet);
    }
    return true;
}

std::unique_ptr<ATWKMonoFilter> ATWKBiQuad::GetMultiChannelWrapper(int nbOfChannels) {
    // The wrapper owns its channel filters. Channel 0 carries this filter's settings (the filters handler keeps
    // the wrapper in place of the single-channel filter); the further channels start from their defaults.
    auto first = NewOfSameKind();
    // Settings are carried over, but not the running memory of this filter.
    first->SetParams(Freq(), Q(), GainForShape());
    first->SetPeakGain(PeakGain());
    first->SetMix(Mix());
    auto wrapper = std::make_unique<TWKMultiChannelBiquad>();
    wrapper->InitMultiChannelBiquad(nbOfChannels, std::move(first));
    return wrapper;
}

// --- the peak and shelf kinds ---

const TWKControlInterface& ATWKBiQuadPeak::ControlInterfaceType() const {
    return BiQuadPeakInterface;
}

// The magnitude is used, so +20 dB and -20 dB both give V = 10 and a sqrt2V of about 4.47. The
// sign is handled in CalcBiquad, which chooses a boost or a cut formula.
void ATWKBiQuadPeak::UpdateV() {
    const float value = std::pow(10.0f, std::fabs(storedPeakGain.load(std::memory_order_relaxed)) / 20.0f);
    v.store(static_cast<double>(value), std::memory_order_relaxed);
    sqrt2V.store(static_cast<double>(std::sqrt(2.0f * value)), std::memory_order_relaxed);
}

void ATWKBiQuadPeak::SetPeakGain(float value) {
    storedPeakGain.store(value, std::memory_order_relaxed);
    UpdateV();
    CalcBiquad();
}

// V has to be current before the base method runs, since that one ends by calling CalcBiquad.
void ATWKBiQuadPeak::SetParams(float frequencyHz, double quality, float peakGainDb) {
    storedPeakGain.store(peakGainDb, std::memory_order_relaxed);
    UpdateV();
    ATWKBiQuad::SetParams(frequencyHz, quality, peakGainDb);
}

// --- coefficients ---

void TWKLowPassFilter::CalcBiquad() {
    const double kk = KValue(), k2 = KSq(), qq = Q();
    const double n = 1.0 / (1.0 + kk / qq + k2);
    // With K = 1 and Q = 1, n is 1/3 and the stored values are 1/3, 2/3, 1/3, 0 and 1/3. A
    // constant input passes with gain 1, because both sides of the filter then sum to 4 * k2.
    StoreCoefficients(n, k2, 2.0 * k2, k2, 2.0 * (k2 - 1.0), 1.0 - kk / qq + k2);
}

void TWKHighPassFilter::CalcBiquad() {
    const double kk = KValue(), k2 = KSq(), qq = Q();
    const double n = 1.0 / (1.0 + kk / qq + k2);
    // The feed-forward terms cancel for a constant input and also for one alternating at half the
    // sample rate, while the gain at the set frequency is 1. What passes is a band around that
    // frequency, narrower as Q rises.
    StoreCoefficients(n, kk / qq, 0.0, -kk / qq, 2.0 * (k2 - 1.0), 1.0 - kk / qq + k2);
}

void TWKNotchFilter::CalcBiquad() {
    const double kk = KValue(), k2 = KSq(), qq = Q();
    const double n = 1.0 / (1.0 + kk / qq + k2);
    // The feed-forward side is zero at the set frequency and matches the feedback side at both
    // ends of the spectrum, so only a band around that frequency is removed. A higher Q narrows
    // it.
    StoreCoefficients(n, 1.0 + k2, 2.0 * (k2 - 1.0), 1.0 + k2, 2.0 * (k2 - 1.0), 1.0 - kk / qq + k2);
}

// The cut branch exchanges the two sides of the boost branch, so -20 dB undoes +20 dB. With K = 1,
// Q = 1 and V = 10, a boost stores 4, 0, -8/3, 0 and 1/3, a gain of 10 at the set frequency. At 0
// dB both sides are equal and the signal passes unchanged.
void TWKPeakFilter::CalcBiquad() {
    const double kk = KValue(), k2 = KSq(), qq = Q(), vv = VValue();
    if (GainForShape() >= 0.0f) {
        const double n = 1.0 / (1.0 + kk / qq + k2);
        StoreCoefficients(n, 1.0 + vv * kk / qq + k2, 2.0 * (k2 - 1.0), 1.0 - vv * kk / qq + k2, 2.0 * (k2 - 1.0),
                          1.0 - kk / qq + k2);
    } else {
        const double n = 1.0 / (1.0 + vv * kk / qq + k2);
        StoreCoefficients(n, 1.0 + kk / qq + k2, 2.0 * (k2 - 1.0), 1.0 - kk / qq + k2, 2.0 * (k2 - 1.0),
                          1.0 - vv * kk / qq + k2);
    }
}

// A boost gives a constant input the gain V and leaves the top of the spectrum at 1; a cut swaps
// the sides and gives 1/V. Q plays no part, as the slope is fixed by the square root of 2.
void TWKLowShelfFilter::CalcBiquad() {
    constexpr double r = TWKMaths::SQRT2;
    const double kk = KValue(), k2 = KSq(), vv = VValue(), w = Sqrt2V();
    if (GainForShape() >= 0.0f) {
        const double n = 1.0 / (1.0 + r * kk + k2);
        StoreCoefficients(n, 1.0 + w * kk + vv * k2, 2.0 * (vv * k2 - 1.0), 1.0 - w * kk + vv * k2, 2.0 * (k2 - 1.0),
                          1.0 - r * kk + k2);
    } else {
        const double n = 1.0 / (1.0 + w * kk + vv * k2);
        StoreCoefficients(n, 1.0 + r * kk + k2, 2.0 * (k2 - 1.0), 1.0 - r * kk + k2, 2.0 * (vv * k2 - 1.0),
                          1.0 - w * kk + vv * k2);
    }
}

// The mirror of the low shelf: a constant input keeps gain 1, and the top of the spectrum gets V
// or 1/V.
void TWKHighShelfFilter::CalcBiquad() {
    constexpr double r = TWKMaths::SQRT2;
    const double kk = KValue(), k2 = KSq(), vv = VValue(), w = Sqrt2V();
    if (GainForShape() >= 0.0f) {
        const double n = 1.0 / (1.0 + r * kk + k2);
        StoreCoefficients(n, vv + w * kk + k2, 2.0 * (k2 - vv), vv - w * kk + k2, 2.0 * (k2 - 1.0), 1.0 - r * kk + k2);
    } else {
        // The leading feedback term starts with vv here instead of 1, so n has to be taken from
        // this sum.
        const double n = 1.0 / (vv + w * kk + k2);
        StoreCoefficients(n, 1.0 + r * kk + k2, 2.0 * (k2 - 1.0), 1.0 - r * kk + k2, 2.0 * (k2 - vv), vv - w * kk + k2);
    }
}

// --- the wrapper ---

void TWKMultiChannelBiquad::InitMultiChannelBiquad(int nbOfChannels, std::unique_ptr<ATWKBiQuad> filter) {
    biquads.clear();
    // A count below one still yields one filter. The filter passed in becomes channel 0 and serves
    // as the pattern for the rest, so it must not be null.
    const int count = std::max(1, nbOfChannels);
    biquads.reserve(static_cast<std::size_t>(count));
    biquads.push_back(std::move(filter));
    for (int i = 1; i < count; ++i) {
        biquads.push_back(biquads[0]->NewOfSameKind());
    }
}

const TWKControlInterface& TWKMultiChannelBiquad::ControlInterfaceType() const {
    return WrapperInterface;
}

// This sets every channel, so channels that started from different values agree on the frequency
// afterwards.
void TWKMultiChannelBiquad::SetFreq(float value) {
    for (auto& biquad : biquads) {
        biquad->SetFreq(value);
    }
}

void TWKMultiChannelBiquad::SetQ(double value) {
    for (auto& biquad : biquads) {
        biquad->SetQ(value);
    }
}

void TWKMultiChannelBiquad::SetPeakGain(float value) {
    for (auto& biquad : biquads) {
        biquad->SetPeakGain(value);
    }
}

void TWKMultiChannelBiquad::SetMix(float value) {
    for (auto& biquad : biquads) {
        biquad->SetMix(value);
    }
}

void TWKMultiChannelBiquad::SetParams(float frequencyHz, double quality, float peakGainDb) {
    for (auto& biquad : biquads) {
        biquad->SetParams(frequencyHz, quality, peakGainDb);
    }
}

void TWKMultiChannelBiquad::ResetFilter() {
    for (auto& biquad : biquads) {
        biquad->ResetFilter();
    }
}

bool TWKMultiChannelBiquad::ProcessChunk(float* data, int fromIndex, int length, bool emptyData) {
    if (emptyData) {
        // Silence is tracked here for all channels together, since the strided ProcessChunk never
        // touches the flags of the single filters.
        if (!inZeroState) {
            ResetFilter();
            inZeroState = true;
        }
        return false;
    }
    const int channels = NbOfChannels();
    // Channel i starts at its own offset and steps over the others: in stereo, channel 0 takes the
    // even positions from fromIndex and channel 1 the odd ones.
    for (int i = 0; i < channels; ++i) {
        biquads[static_cast<std::size_t>(i)]->ProcessChunk(data, fromIndex + i, length, channels);
    }
    inZeroState = false;
    return true;
}

// The stride follows from the channel count, so one chosen by the caller has no meaning here.
bool TWKMultiChannelBiquad::ProcessChunk(float*, int, int, int) {
    throw TWKException("stride should not be specified when dealing with wrapped filters. Use ProcessChunk( data, "
                       "index, length ) instead.");
}

std::unique_ptr<ATWKMonoFilter> TWKMultiChannelBiquad::GetMultiChannelWrapper(int) {
    throw TWKException("already a multichannel wrapper! ");
}

} // namespace Tonwerk
