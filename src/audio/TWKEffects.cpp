/*
 * Processes audio values in place through delays, distortions, a saturator and a tremolo. Setters
 * leave settings and values derived from them in atomics, and ProcessChunk picks them up while
 * filtering. The two delays also keep a line of past values and a position that run on from chunk
 * to chunk, while the distortions and the saturator compute each value from that value and the
 * settings alone. Tables of controls at the top expose the getters and setters by name and range,
 * and each filter returns its own table through ControlInterfaceType.
 */
#include "audio/TWKEffects.h"

#include "audio/TWKException.h"
#include "audio/TWKInfo.h"
#include "audio/TWKManager.h"
#include "base/Debug.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Tonwerk {

namespace {

constexpr float TwoPi = 6.2831855f;

// One float control of a filter class, read and written through its getter and setter.
template <class Filter, float (Filter::*Get)() const, void (Filter::*Set)(float)>
TWKFilterControl Control(std::string_view name, float min, float max) {
    // Getter and setter are template arguments, so the lambdas capture nothing. The casts are
    // unchecked: a control may be used only on a filter of the class it was made for.
    return {name, TWKFilterControl::Kind::Float, FloatPropertyRange{min, max}, std::nullopt,
            [](const ATWKFilter& f) { return static_cast<double>((static_cast<const Filter&>(f).*Get)()); },
            [](ATWKFilter& f, double v) { (static_cast<Filter&>(f).*Set)(static_cast<float>(v)); }};
}

const TWKFilterControl DelayControls[] = {
    Control<TWKDelay, &TWKDelay::Delay, &TWKDelay::SetDelay>("Delay", 0.001f, 1.0f),
    Control<TWKDelay, &TWKDelay::Feedback, &TWKDelay::SetFeedback>("Feedback", 0.0f, 1.0f),
};
const TWKFilterControl DistortionControls[] = {
    Control<TWKDistortion, &TWKDistortion::Threshold, &TWKDistortion::SetThreshold>("Threshold", 0.001f, 1.0f),
    Control<TWKDistortion, &TWKDistortion::Mix, &TWKDistortion::SetMix>("Mix", 0.0f, 1.0f),
};
const TWKFilterControl SonvelDistortionControls[] = {
    Control<TWKSonvelDistortion, &TWKSonvelDistortion::InGain, &TWKSonvelDistortion::SetInGain>("InGain", 0.0f, 3.0f),
    Control<TWKSonvelDistortion, &TWKSonvelDistortion::Thresh, &TWKSonvelDistortion::SetThresh>("Thresh", 0.00001f,
                                                                                               1.0f),
    Control<TWKSonvelDistortion, &TWKSonvelDistortion::DryWet, &TWKSonvelDistortion::SetDryWet>("DryWet", 0.0f, 1.0f),
    Control<TWKSonvelDistortion, &TWKSonvelDistortion::OutGain, &TWKSonvelDistortion::SetOutGain>("OutGain", 0.0f,
                                                                                                 5.0f),
};
const TWKFilterControl SaturatorControls[] = {
    Control<TWKSonvelSaturator, &TWKSonvelSaturator::InGain, &TWKSonvelSaturator::SetInGain>("InGain", 0.0f, 3.0f),
    Control<TWKSonvelSaturator, &TWKSonvelSaturator::Thresh, &TWKSonvelSaturator::SetThresh>("Thresh", 0.0f, 1.0f),
    Control<TWKSonvelSaturator, &TWKSonvelSaturator::Amount, &TWKSonvelSaturator::SetAmount>("Amount", 0.0f, 1.0f),
};
const TWKFilterControl SimpleDelayControls[] = {
    Control<TWKSonvelSimpleDelay, &TWKSonvelSimpleDelay::DelayMS, &TWKSonvelSimpleDelay::SetDelayMS>("DelayMS", 10.0f,
                                                                                                    3000.0f),
    Control<TWKSonvelSimpleDelay, &TWKSonvelSimpleDelay::DryWet, &TWKSonvelSimpleDelay::SetDryWet>("DryWet", 0.0f,
                                                                                                  1.0f),
    Control<TWKSonvelSimpleDelay, &TWKSonvelSimpleDelay::Decay, &TWKSonvelSimpleDelay::SetDecay>("Decay", 0.1f, 1.0f),
};
const TWKFilterControl LFOControls[] = {
    Control<TWKLFO, &TWKLFO::Frequency, &TWKLFO::SetFrequency>("Frequency", 0.25f, 20.0f),
    Control<TWKLFO, &TWKLFO::Strength, &TWKLFO::SetStrength>("Strength", 0.0f, 1.0f),
};

// Objects at namespace scope in one file are initialised in order of definition, so each interface
// has to stay below the table it is built from.
const TWKControlInterface DelayInterface{"ITWKDelay", DelayControls};
const TWKControlInterface DistortionInterface{"ITWKDistortion", DistortionControls};
const TWKControlInterface SonvelDistortionInterface{"ITWKSonvelDistortion", SonvelDistortionControls};
const TWKControlInterface SaturatorInterface{"ITWKSonvelSaturator", SaturatorControls};
const TWKControlInterface SimpleDelayInterface{"ITWKSonvelSimpleDelay", SimpleDelayControls};
const TWKControlInterface LFOInterface{"ITWKLFO", LFOControls};

// Zero counts as positive, so the result is never 0.
float Sign(float x) {
    return x >= 0.0f ? 1.0f : -1.0f;
}

// Stores `value` into `field` only when it differs from what is there.
void StoreIfChanged(std::atomic<float>& field, float value) {
    if (field.load(std::memory_order_relaxed) != value) {
        field.store(value, std::memory_order_relaxed);
    }
}

} // namespace

// --- value-by-value filters ---

std::unique_ptr<ATWKMonoFilter> ATWKInterleavedFilter::GetMultiChannelWrapper(int) {
    throw TWKException(wrapperRefusal);
}

// --- delay ---

std::atomic<int> TWKDelay::maxDelaySamples{0};

TWKDelay::TWKDelay() {
    int expected = 0;
    // Zero means that no maximum has been chosen yet. The exchange fills in one second at the
    // output rate only in that case, so a maximum already in place is kept.
    maxDelaySamples.compare_exchange_strong(expected, TWKInfo::OutputSampleRate(), std::memory_order_relaxed);
    // At least one value is needed, since ProcessChunk takes positions modulo the line's size.
    line.assign(static_cast<std::size_t>(std::max(1, MaxDelaySamples())), 0.0f);
    Veldra::Debug::Log("TWKDelay: delay line of " + std::to_string(line.size()) + " values");
    // Looks redundant but is needed: it derives the delay in samples from the initial delay in
    // seconds.
    SetDelay(Delay());
}

const TWKControlInterface& TWKDelay::ControlInterfaceType() const {
    return DelayInterface;
}

// Zero and negative delays become 1 ms. The sample count keeps its fraction, which ProcessChunk
// resolves by interpolation: 0.001 s at 44100 Hz is 44.1 samples.
void TWKDelay::SetDelay(float value) {
    if (value <= 0.0f) {
        value = 0.001f;
    }
    delay.store(value, std::memory_order_relaxed);
    delaySamples.store(static_cast<double>(value) * TWKInfo::OutputSampleRate(), std::memory_order_relaxed);
}

void TWKDelay::ResetFilter() {
    std::fill(line.begin(), line.end(), 0.0f);
    counter = 0;
}

// Replaces each value with the one heard `delayed` samples earlier and feeds part of that back
// into the line. The output holds only the delayed signal, with no dry share. Delay and feedback
// are read once, so they stay constant within a chunk.
bool TWKDelay::ProcessChunk(float* data, int fromIndex, int length, bool) {
    const int m = static_cast<int>(line.size());
    const double delayed = DelaySamples();
    const float fb = Feedback();
    // Adding m before the second modulo keeps neighbours of the read position inside the line:
    // with m = 48000, index -1 becomes 47999.
    const auto at = [&](int i) { return line[static_cast<std::size_t>(((i % m) + m) % m)]; };
    for (int i = fromIndex; i < fromIndex + length; ++i) {
        // The read position trails the write position and wraps around the end. With m = 48000,
        // counter = 100 and a delay of 24000.5, p is -23900.5, then 24099.5, so j = 24099 and f =
        // 0.5.
        double p = counter - delayed;
        if (p < 0.0) {
            p += m;
        }
        const int j = static_cast<int>(p);
        const float f = static_cast<float>(p - j);
        const float ym1 = at(j - 1), y0 = at(j), y1 = at(j + 1), y2 = at(j + 2);
        // Cubic interpolation through four neighbours: f = 0 gives exactly y0, and f towards 1
        // approaches y1.
        const float out =
            y0 + f * (0.5f * (y1 - ym1) +
                      f * (ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2 + f * (1.5f * (y0 - y1) + 0.5f * (y2 - ym1))));
        // This has to follow the read, because at a delay of the full line length the slot at
        // counter holds the very value to be played. It also has to precede the next line, which
        // overwrites the input.
        line[static_cast<std::size_t>(counter)] = data[i] + out * fb;
        data[i] = out;
        if (++counter >= m) {
            counter = 0;
        }
    }
    return true;
}

bool TWKDelay::ProcessChunk(float*, int, int, int) {
    return true;
}

std::unique_ptr<ATWKMonoFilter> TWKDelay::GetMultiChannelWrapper(int) {
    throw TWKException("Delay does not need multi channel wrappers - it can be applied safely to interlaced audio data");
}

// --- foldback distortion ---

TWKDistortion::TWKDistortion()
    : ATWKInterleavedFilter(
          "Distortion does not need multi channel wrappers - it can be applied safely to interlaced audio data") {}

const TWKControlInterface& TWKDistortion::ControlInterfaceType() const {
    return DistortionInterface;
}

// The threshold must stay above 0, since Fold takes a remainder by four times its value.
void TWKDistortion::SetThreshold(float value) {
    threshold.store(value <= 0.0f ? 0.001f : value, std::memory_order_relaxed);
}

// Reflects whatever exceeds ±t back inwards, as often as needed, so the folded part stays within
// ±t; m blends it with the unfolded input. With t = 0.5, m = 1 and x = 0.8, the remainder is 0.3,
// | 0.3 - 1 | is 0.7, and the result is 0.2, as far below the threshold as x was above it.
float TWKDistortion::Fold(float x, float t, float m) {
    if (x > t || x < -t) {
        return x * (1.0f - m) + m * (std::fabs(std::fabs(std::fmod(x - t, 4.0f * t)) - 2.0f * t) - t);
    }
    return x;
}

bool TWKDistortion::ProcessChunk(float* data, int fromIndex, int length, int stride) {
    const float t = Threshold(), m = Mix();
    for (int i = fromIndex; i < fromIndex + length; i += stride) {
        data[i] = Fold(data[i], t, m);
    }
    return true;
}

// --- hard-switching distortion ---

TWKSonvelDistortion::TWKSonvelDistortion()
    : ATWKInterleavedFilter(
          "Distortion does not need multi channel wrappers - it can be applied safely to interlaced audio data") {}

const TWKControlInterface& TWKSonvelDistortion::ControlInterfaceType() const {
    return SonvelDistortionInterface;
}

// The limits in these four setters equal the ranges in SonvelDistortionControls, so a change to
// one belongs in the other too.
void TWKSonvelDistortion::SetInGain(float value) {
    StoreIfChanged(inputGain, std::clamp(value, 0.0f, 3.0f));
}
void TWKSonvelDistortion::SetThresh(float value) {
    StoreIfChanged(threshold, std::clamp(value, 0.00001f, 1.0f));
}
void TWKSonvelDistortion::SetDryWet(float value) {
    StoreIfChanged(dryWet, std::clamp(value, 0.0f, 1.0f));
}
void TWKSonvelDistortion::SetOutGain(float value) {
    StoreIfChanged(outputGain, std::clamp(value, 0.0f, 5.0f));
}

float TWKSonvelDistortion::Apply(float value) const {
    const float x = value * InGain();
    const float w = std::fabs(x) > Thresh() ? Sign(x) : x;
    const float dw = DryWet();
    return (w * dw + x * (1.0f - dw)) * OutGain();
}

bool TWKSonvelDistortion::ProcessChunk(float* data, int fromIndex, int length, int stride) {
    for (int i = fromIndex; i < fromIndex + length; i += stride) {
        data[i] = Apply(data[i]);
    }
    return true;
}

// --- saturator ---

TWKSonvelSaturator::TWKSonvelSaturator()
    : ATWKInterleavedFilter(
          "Saturator does not need multi channel wrappers - it can be applied safely to interlaced audio data") {}

const TWKControlInterface& TWKSonvelSaturator::ControlInterfaceType() const {
    return SaturatorInterface;
}

void TWKSonvelSaturator::SetInGain(float value) {
    StoreIfChanged(inputGain, std::clamp(value, 0.0f, 3.0f));
}
void TWKSonvelSaturator::SetThresh(float value) {
    StoreIfChanged(threshold, std::clamp(value, 0.0f, 1.0f));
}
void TWKSonvelSaturator::SetAmount(float value) {
    StoreIfChanged(amount, std::clamp(value, 0.0f, 1.0f));
}

// Leaves values up to the threshold unchanged apart from input gain and bends larger ones. The
// curve works on the magnitude and restores the sign at the end, so both halves of the wave are
// treated alike.
float TWKSonvelSaturator::Apply(float value) const {
    const float t = Thresh();
    const float x = value * InGain();
    const float s = Sign(x);
    const float a = std::fabs(x);
    if (a > 1.0f) {
        // Beyond full scale the magnitude is constant, halfway between the threshold and 1: 0.75
        // for a threshold of 0.5.
        return s * (t + 1.0f) / 2.0f;
    }
    if (a > t) {
        // With t = 0.5, Amount 0.5 and a = 0.75, c is 0.5 and the result is 0.5 + 0.25 / 1.25 =
        // 0.7. At Amount 1 the division gives infinity, the added term vanishes and the result is
        // t.
        const float c = (a - t) / (1.0f - Amount());
        return s * (t + (a - t) / (c * c + 1.0f));
    }
    return x;
}

bool TWKSonvelSaturator::ProcessChunk(float* data, int fromIndex, int length, int stride) {
    for (int i = fromIndex; i < fromIndex + length; i += stride) {
        data[i] = Apply(data[i]);
    }
    return true;
}

// --- simple delay ---

TWKSonvelSimpleDelay::TWKSonvelSimpleDelay() {
    // Must be set first: the size of the line and ChangeDelay both depend on it.
    sampleFrequency = static_cast<float>(TWKInfo::OutputSampleRate());
    // Room for the longest delay, made once: a change of length only moves the end and asks for silence, so the
    // audio thread never reads a line that is being replaced.
    line.assign(static_cast<std::size_t>(std::max(1.0f, std::nearbyint(MaxDelayMS * sampleFrequency / 1000.0f))),
                0.0f);
    ChangeDelay();
}

const TWKControlInterface& TWKSonvelSimpleDelay::ControlInterfaceType() const {
    return SimpleDelayInterface;
}

void TWKSonvelSimpleDelay::ChangeDelay() {
    // 300 ms at 48000 Hz is 14400 samples. The clamp below keeps the count at 1 or more, because
    // Process divides by it, and within the line that was allocated.
    const auto samples = static_cast<int>(std::nearbyint(delayLengthMS * sampleFrequency / 1000.0f));
    delaySamples.store(std::clamp(samples, 1, static_cast<int>(line.size())), std::memory_order_relaxed);
    clearLine.store(true, std::memory_order_release);
    ChangeDuration();
}

// Computes how long echoes take to fall to a thousandth of their level: the number of repeats
// after which decay to that power is 0.001, times the delay. Decay 0.5 needs about 9.97 repeats,
// so 300 ms gives about 2.99 s. At decay 1 echoes never fade, and the formula would divide by
// log(1) = 0 and give minus infinity, hence the separate case.
void TWKSonvelSimpleDelay::ChangeDuration() {
    const float decay = Decay();
    const float seconds = decay == 1.0f ? std::numeric_limits<float>::infinity()
                                        : std::log(0.001f) / std::log(decay) * delayLengthMS / 1000.0f;
    totalDelayDuration.store(seconds, std::memory_order_relaxed);
}

void TWKSonvelSimpleDelay::SetDelayMS(float value) {
    // An unchanged length must not reach ChangeDelay, which silences the line and would cut off
    // echoes still sounding.
    if (value == delayLengthMS) {
        return;
    }
    delayLengthMS = std::clamp(value, MinDelayMS, MaxDelayMS);
    ChangeDelay();
}

void TWKSonvelSimpleDelay::SetDryWet(float value) {
    StoreIfChanged(dryWet, std::clamp(value, 0.0f, 1.0f));
}

void TWKSonvelSimpleDelay::SetDecay(float value) {
    if (value == Decay()) {
        return;
    }
    decayLength.store(std::clamp(value, 0.1f, 1.0f), std::memory_order_relaxed);
    // Only the length of the tail depends on the decay, so the line and its echoes are kept.
    ChangeDuration();
}

// Puts the filter in the state of a tail that has already ended: with the target time at 0, empty
// chunks are refused as soon as the clock is above 0, until sound arrives. The line is cleared
// later, by the next chunk that Process handles.
void TWKSonvelSimpleDelay::ResetFilter() {
    clearLine.store(true, std::memory_order_release);
    index = 0;
    processingEmptyData = true;
    emptyTargetTime = 0.0;
}

bool TWKSonvelSimpleDelay::ProcessChunk(float* data, int fromIndex, int length, bool emptyData) {
    return Process(data, fromIndex, length, TWKManager::MixingDspTime(), emptyData);
}

// The type of the last argument selects the overload: a bool tells whether the data is empty,
// while an int leads here, where data always counts as sound and the tail's end is never timed.
bool TWKSonvelSimpleDelay::ProcessChunk(float* data, int fromIndex, int length, int) {
    return Process(data, fromIndex, length, TWKManager::MixingDspTime(), false);
}

// Keeps running on empty input until the echoes have faded. Sound resets the state, the first
// empty chunk sets the end time, and later ones are processed until it has passed; from then on
// the method returns false and leaves data and line untouched. With a tail of 2.99 s and a first
// empty chunk at 10 s, processing goes on until 12.99 s. An infinite tail never ends.
bool TWKSonvelSimpleDelay::Process(float* data, int fromIndex, int length, double now, bool emptyData) {
    if (!emptyData) {
        processingEmptyData = false;
    } else if (!processingEmptyData) {
        processingEmptyData = true;
        emptyTargetTime = now + static_cast<double>(TotalDelayDuration());
    } else if (now > emptyTargetTime) {
        return false;
    }
    const int n = DelaySamples();
    if (clearLine.exchange(false, std::memory_order_acquire)) {
        // Only the first n values are in use at the current delay, so only those are cleared.
        std::fill(line.begin(), line.begin() + n, 0.0f);
    }
    const float wet = DryWet(), decay = Decay();
    for (int i = fromIndex; i < fromIndex + length; ++i) {
        // The modulo matters after the delay was shortened: index 10000 with n = 4800 continues at
        // 400.
        const int at = index % n;
        const float x = data[i];
        const float d = line[static_cast<std::size_t>(at)];
        data[i] = d * wet + x * (1.0f - wet);
        // The slot was last written n values ago, so it is read before being overwritten with the
        // input plus the decayed echo. With x = 0.8, d = 0.4, wet 0.25 and decay 0.5, the output
        // is 0.1 + 0.6 = 0.7 and the line receives 1.0.
        line[static_cast<std::size_t>(at)] = x + d * decay;
        index = at + 1;
    }
    return true;
}

std::unique_ptr<ATWKMonoFilter> TWKSonvelSimpleDelay::GetMultiChannelWrapper(int) {
    throw TWKException("Sonvel Simple Delay( Tonwerk version ) does not support multichannel audio - please use the "
                       "standard Sonvel Delay instead.");
}

// --- tremolo ---

TWKLFO::TWKLFO() : ATWKInterleavedFilter("Not implemented yet") {
    // Derives the phase step for the initial frequency, which would otherwise be missing until the
    // first change.
    SetFrequency(Frequency());
}

const TWKControlInterface& TWKLFO::ControlInterfaceType() const {
    return LFOInterface;
}

// The step is in radians per processed value: 5 Hz at 48000 Hz gives about 0.00065.
void TWKLFO::SetFrequency(float value) {
    frequency.store(value, std::memory_order_relaxed);
    phaseIncrement.store(value * TwoPi / static_cast<float>(TWKInfo::OutputSampleRate()), std::memory_order_relaxed);
}

void TWKLFO::SetInitParams(float frequencyHz, float strengthValue) {
    SetStrength(strengthValue);
    SetFrequency(frequencyHz);
}

// Maps the sine from -1..1 to a gain between 1 - s and 1, so the tremolo only ever lowers the
// level. Strength 0.4 swings between 0.6 and 1, and strength 0 gives a constant 1.
float TWKLFO::Gain() const {
    const float s = Strength();
    return 1.0f - s + s * (std::sin(phase) + 1.0f) / 2.0f;
}

void TWKLFO::Advance() {
    phase += phaseIncrement.load(std::memory_order_relaxed);
    if (phase > TwoPi) {
        // Subtracting a full turn, where a reset to 0 would drop the overshoot, keeps the
        // frequency exact. One subtraction is enough while a step is no larger than a turn.
        phase -= TwoPi;
    }
}

// The phase moves once per value handled, not per value skipped, and is kept between calls so that
// the wave continues smoothly into the next chunk.
bool TWKLFO::ProcessChunk(float* data, int fromIndex, int length, int stride) {
    for (int i = fromIndex; i < fromIndex + length; i += stride) {
        data[i] *= Gain();
        Advance();
    }
    return true;
}

} // namespace Tonwerk
