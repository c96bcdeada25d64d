/*
 * Copies, mixes, scales, fades, resamples and interleaves float samples seen through a view, a
 * window at an offset into a parent array, and converts 16-bit samples to float on the way in.
 * Plain loops trust the caller's indices, while the interleaved and 16-bit operations first work
 * out how many steps fit. The data source at the end adds a read position to a view it retains:
 * each successful read copies or resamples a block into a target and moves that position on. A
 * return value below the requested length tells the caller that the data ran short.
 */
#include "audio/TWKData.h"

#include "audio/ATWKFilter.h"
#include "audio/ATWKPanInfo.h"
#include "audio/TWKDynamicPanInfo.h"
#include "audio/TWKInfo.h"
#include "audio/TWKWavHelper.h"
#include "base/Debug.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tonwerk {

namespace {

// How many steps of an interleaved walk stay inside both arrays: step i touches interleaved[interleavedStart +
// i * stride] and plain[plainStart + i]. A walk that starts outside either takes no step.
int InterleavedSteps(long long interleavedLength, long long interleavedStart, int stride, long long plainLength,
                     long long plainStart, int length) {
    // Refusing a start at or past either end here keeps both remaining lengths below positive, so
    // the division and the minimum need no further checks.
    if (length <= 0 || stride <= 0 || interleavedStart < 0 || plainStart < 0 || interleavedStart >= interleavedLength ||
        plainStart >= plainLength) {
        return 0;
    }
    // Rounds up, because a last partial stride still holds one reachable value: length 10, start 1
    // and stride 2 give (9 + 1) / 2 = 5 steps, at 1, 3, 5, 7 and 9.
    const long long byInterleaved = (interleavedLength - interleavedStart + stride - 1) / stride;
    return static_cast<int>(std::min({static_cast<long long>(length), byInterleaved, plainLength - plainStart}));
}

// The ramp of the smoothed operations: g(i) = from + i * step, step taken once in single precision and summed.
struct Ramp {
    // A length of 0 or less gets a zero step instead of a division by zero.
    Ramp(float from, float to, int length)
        : gain(from), step(length > 0 ? (to - from) / static_cast<float>(length) : 0.0f) {}
    // Hands out the gain before adding the step, so the first sample gets exactly `from` and `to`
    // is approached but not applied: 0 to 1 over 4 samples gives 0, 0.25, 0.5, 0.75.
    float Next() {
        const float g = gain;
        gain += step;
        return g;
    }
    float gain;
    float step;
};

} // namespace

void TWKData::CopyTo(float* destination, int destinationIndex, int sourceIndex, int length) const {
    if (length > 0 && parentData && destination) {
        // memmove rather than memcpy, since two views may lie over the same parent array and their
        // ranges may overlap. The caller keeps both ranges inside their arrays.
        std::memmove(destination + destinationIndex, Samples() + sourceIndex, sizeof(float) * std::size_t(length));
    }
}

void TWKData::CopyTo(TWKData& destination, int destinationIndex, int sourceIndex, int length) const {
    CopyTo(destination.Samples(), destinationIndex, sourceIndex, length);
}

void TWKData::CopyFrom(const float* source, int destinationIndex, int sourceIndex, int length) {
    if (length > 0 && parentData && source) {
        std::memmove(Samples() + destinationIndex, source + sourceIndex, sizeof(float) * std::size_t(length));
    }
}

// Adds to what the destination holds, so the destination must already contain valid samples or
// have been cleared. Without data on either side nothing happens.
void TWKData::MixTo(TWKData& destination, int destinationIndex, int sourceIndex, int length) const {
    if (!parentData || !destination.parentData) {
        return;
    }
    float* to = destination.Samples() + destinationIndex;
    const float* from = Samples() + sourceIndex;
    for (int i = 0; i < length; ++i) {
        to[i] += from[i];
    }
}

// The source index comes before the destination index here, the reverse of CopyTo and MixTo. Both
// are ints, so a swapped call still compiles.
void TWKData::CopyGainTo(TWKData& destination, int sourceIndex, int destinationIndex, int length, float gain) const {
    if (!parentData || !destination.parentData) {
        return;
    }
    float* to = destination.Samples() + destinationIndex;
    const float* from = Samples() + sourceIndex;
    for (int i = 0; i < length; ++i) {
        to[i] = from[i] * gain;
    }
}

void TWKData::GainMixTo(TWKData& destination, int sourceIndex, int destinationIndex, int length, float gain) const {
    if (!parentData || !destination.parentData) {
        return;
    }
    float* to = destination.Samples() + destinationIndex;
    const float* from = Samples() + sourceIndex;
    for (int i = 0; i < length; ++i) {
        to[i] += from[i] * gain;
    }
}

// Takes an exclusive end index, not a length as Clear and Reverse do: 10 and 20 scale the samples
// 10 to 19.
void TWKData::Gain(int fromIndex, int endIndex, float gain) {
    if (!parentData) {
        return;
    }
    float* s = Samples();
    for (int i = fromIndex; i < endIndex; ++i) {
        s[i] *= gain;
    }
}

void TWKData::Clear(int fromIndex, int length) {
    if (length > 0 && parentData) {
        std::memset(Samples() + fromIndex, 0, sizeof(float) * std::size_t(length));
    }
}

void TWKData::Reverse(int fromIndex, int length) {
    if (length > 1 && parentData) {
        std::reverse(Samples() + fromIndex, Samples() + fromIndex + length);
    }
}

void TWKData::SmoothedGain(int fromIndex, int length, float fromGain, float toGain) {
    if (!parentData) {
        return;
    }
    // Must come before the step is computed, which divides by length.
    if (length <= 0) {
        return;
    }
    // As in Ramp, toGain itself is one step beyond the last sample, so a following block that
    // starts at toGain continues the ramp without repeating a value.
    const float step = (toGain - fromGain) / static_cast<float>(length);
    float g = fromGain;
    float* s = Samples() + fromIndex;
    for (int i = 0; i < length; ++i) {
        s[i] *= g;
        g += step;
    }
}

// Shared bounds check of the operations that write one channel into interleaved output.
// destinationOffset counts single values, not frames: with 2 channels, offset 8 and channel 1
// write to 9, 11, 13 and so on. sourceEnd is an absolute end in the parent array, chosen by the
// caller.
TWKData::InterleavedWalk TWKData::WalkToInterlaced(std::span<float> destination, int destinationOffset, int channel,
                                                   int sourceIndex, int length, long long sourceEnd) const {
    const long long to = static_cast<long long>(destinationOffset) + channel;
    const long long from = static_cast<long long>(viewOffset) + sourceIndex;
    InterleavedWalk walk;
    walk.steps = parentData ? InterleavedSteps(static_cast<long long>(destination.size()), to, TWKInfo::NbOfChannels(),
                                               sourceEnd, from, length)
                            : 0;
    // The pointers are formed only when at least one step fits; with zero steps the callers' loops
    // do not touch them.
    if (walk.steps > 0) {
        walk.out = destination.data() + to;
        walk.in = parentData + from;
    }
    return walk;
}

// The source limit passed is parentSize, not ViewEnd() as in the interleaved copies, so a range
// that runs past the view goes on reading from the parent array.
void TWKData::GainMixToInterlaced(std::span<float> destination, int destinationOffset, int sourceIndex, int length,
                                  int channel, float gain) const {
    const std::ptrdiff_t n = TWKInfo::NbOfChannels();
    const InterleavedWalk w =
        WalkToInterlaced(destination, destinationOffset, channel, sourceIndex, length, parentSize);
    for (int i = 0; i < w.steps; ++i) {
        w.out[i * n] += w.in[i] * gain;
    }
}

void TWKData::SmoothedGainMixToInterlaced(std::span<float> destination, int destinationOffset, int sourceIndex,
                                          int length, int channel, float fromGain, float delta, float igain) const {
    const std::ptrdiff_t n = TWKInfo::NbOfChannels();
    const InterleavedWalk w =
        WalkToInterlaced(destination, destinationOffset, channel, sourceIndex, length, parentSize);
    float g = fromGain;
    for (int i = 0; i < w.steps; ++i) {
        w.out[i * n] += w.in[i] * g * igain;
        g += delta;
    }
}

// Linear interpolation at positions that advance by factor. Returns the position after the last
// one used, so the next block can continue there: 4 values from 1.5 with factor 0.5 return 3.5.
// The raw pointer carries no length, so the caller guarantees positions from 0 up and one readable
// value beyond the last position.
double TWKData::ResampleCopyFrom(const float* source, double index, int targetLength, int targetOffset, double factor) {
    if (!parentData || !source) {
        return index;
    }
    float* to = Samples() + targetOffset;
    double x = index;
    for (int i = 0; i < targetLength; ++i) {
        // The cast truncates, which equals rounding down for positions from 0 up; x = 1.5 gives k
        // = 1 and f = 0.5, halfway between source[1] and source[2].
        const int k = static_cast<int>(x);
        const float f = static_cast<float>(x - k);
        to[i] = source[k] + (source[k + 1] - source[k]) * f;
        x += factor;
    }
    return x;
}

void TWKData::CopyFrom(std::span<const std::int16_t> source, int destinationIndex, int sourceIndex, int length) {
    if (!parentData || length <= 0) {
        return;
    }
    const long long sourceLength = static_cast<long long>(source.size());
    // a and b are the samples left over after the copy in the view and in the source; a negative
    // one tells by how many the request is too long.
    const long long a = ViewEnd() - destinationIndex - length - viewOffset;
    const long long b = sourceLength - sourceIndex - length;
    long long n = length;
    if (a < 0 || b < 0 || destinationIndex < 0 || sourceIndex < 0) {
        Veldra::Debug::Log("TWKData: Caught illegal copy! _parentArray[{0} + {1} + 0 -> {2}], length = {3}. "
                           "sourceArray[{4} + 0 -> {5}], length = {6}.",
                           viewOffset, destinationIndex, length, ViewEnd(), sourceIndex, length, sourceLength);
        // Shortens by the larger excess. With length 100, room for 90 in the view and 70 values in
        // the source, a is -10 and b is -30, so 70 samples are copied. A result below zero copies
        // nothing, and neither does a negative index.
        n = destinationIndex < 0 || sourceIndex < 0 ? 0 : n + std::min(a, b);
    }
    float* to = Samples() + destinationIndex;
    const std::int16_t* from = source.data() + sourceIndex;
    for (long long i = 0; i < n; ++i) {
        to[i] = static_cast<float>(from[i]) * TWKWavHelper::int16ToFloatRescaleFactor;
    }
}

// Clips to the shorter of the view and the source without logging. An offset past either end makes
// room negative, and the loop then takes no step.
void TWKData::ConvertAndSetInt16(std::span<const std::int16_t> source, int sourceOffset, int targetOffset, int length) {
    if (!parentData || length <= 0 || sourceOffset < 0 || targetOffset < 0) {
        return;
    }
    const long long room =
        std::min(static_cast<long long>(Count()) - targetOffset, static_cast<long long>(source.size()) - sourceOffset);
    const long long n = std::min<long long>(length, room);
    float* to = Samples() + targetOffset;
    const std::int16_t* from = source.data() + sourceOffset;
    for (long long i = 0; i < n; ++i) {
        to[i] = static_cast<float>(from[i]) / static_cast<float>(TWKWavHelper::floatToInt16RescaleFactor);
    }
}

// index is a position in the whole source span, while targetOffset counts from the view. Returns
// the position after the last value written, so a block cut at the view's end advances by the
// shorter count only.
double TWKData::ResampleCopyFrom(std::span<const std::int16_t> source, double index, int targetLength, int targetOffset,
                                 double factor) {
    if (!parentData || targetLength <= 0 || targetOffset < 0) {
        return index;
    }
    const long long sourceLength = static_cast<long long>(source.size());
    const long long start = static_cast<long long>(viewOffset) + targetOffset;
    long long end = start + targetLength;
    if (end > ViewEnd()) {
        Veldra::Debug::LogWarning("TWKData: Caught illegal copy! _parentArray[{0} + {1} -> {2}], length = {3}.",
                                  viewOffset, targetOffset, end, ViewEnd());
        end = ViewEnd();
    }
    // last is the position of the final output value and c the right-hand neighbour it
    // interpolates with. An excess is only logged here; the clamp in the loop below keeps the
    // reads inside the source.
    const double last = static_cast<double>(end - start - 1) * factor + index;
    const long long c = static_cast<long long>(last) + 1;
    if (c >= sourceLength) {
        Veldra::Debug::LogWarning("TWKData: Caught illegal copy! sourceArray[{0} -> {1}], length = {2}.",
                                  static_cast<long long>(index), c, sourceLength);
    }
    double x = index;
    if (sourceLength < 2) {
        // Nothing to interpolate between: a single value holds, none is silence.
        const float value =
            sourceLength == 1 ? static_cast<float>(source[0]) * TWKWavHelper::int16ToFloatRescaleFactor : 0.0f;
        for (long long i = start; i < end; ++i, x += factor) {
            parentData[i] = value;
        }
        return x;
    }
    // The highest left-hand index that still has a right-hand neighbour.
    const long long highest = sourceLength - 2;
    for (long long i = start; i < end; ++i) {
        // Held inside the source at both ends: a position before 0 or past the end extrapolates from the
        // nearest pair instead of reading outside.
        const long long k = std::clamp(static_cast<long long>(x), 0LL, highest);
        const float s0 =
            static_cast<float>(source[static_cast<std::size_t>(k)]) * TWKWavHelper::int16ToFloatRescaleFactor;
        const float s1 =
            static_cast<float>(source[static_cast<std::size_t>(k + 1)]) * TWKWavHelper::int16ToFloatRescaleFactor;
        // Taken from the clamped k, so it can leave the range 0 to 1: with 10 source values and x
        // = 9.5, k is 8 and f is 1.5, which extends the line through the last two samples.
        const float f = static_cast<float>(x - static_cast<double>(k));
        parentData[i] = s0 + (s1 - s0) * f;
        x += factor;
    }
    return x;
}

void TWKData::MixTo(float* destination, int destinationIndex, int sourceIndex, int length) const {
    if (!parentData || !destination) {
        return;
    }
    float* to = destination + destinationIndex;
    const float* from = Samples() + sourceIndex;
    for (int i = 0; i < length; ++i) {
        to[i] += from[i];
    }
}

void TWKData::MixFrom(const float* source, int destinationIndex, int sourceIndex, int length) {
    if (!parentData || !source) {
        return;
    }
    float* to = Samples() + destinationIndex;
    const float* from = source + sourceIndex;
    for (int i = 0; i < length; ++i) {
        to[i] += from[i];
    }
}

bool TWKData::ApplyFilter(ATWKFilter& filter, int fromIndex, int length, bool emptyData) {
    if (!parentData) {
        return false;
    }
    // The filter gets the parent array with an absolute index, so the view's offset is added here.
    // The result is the filter's own; false is also returned when there is no data.
    return filter.ProcessChunk(parentData, viewOffset + fromIndex, length, emptyData);
}

namespace {
// to[i] = (or +=) from[i] x g(i), the ramp of the smoothed operations.
void RampInto(float* to, const float* from, int length, float fromGain, float toGain, bool mix) {
    // Each value is read before its slot is written, so source and target may be the same range.
    Ramp g(fromGain, toGain, length);
    for (int i = 0; i < length; ++i) {
        const float value = from[i] * g.Next();
        to[i] = mix ? to[i] + value : value;
    }
}
} // namespace

void TWKData::CopySmoothedGainFrom(const float* source, int sourceIndex, int destinationIndex, int length,
                                   float fromGain, float toGain) {
    if (parentData && source) {
        RampInto(Samples() + destinationIndex, source + sourceIndex, length, fromGain, toGain, false);
    }
}

void TWKData::CopySmoothedGainTo(int sourceIndex, TWKData& destination, int destinationIndex, int length,
                                 float fromGain, float toGain) const {
    if (parentData) {
        // The parent array is passed with an absolute index; the destination checks its own data
        // for null and applies its own offset.
        destination.CopySmoothedGainFrom(parentData, viewOffset + sourceIndex, destinationIndex, length, fromGain,
                                         toGain);
    }
}

void TWKData::MixSmoothedGainFrom(const float* source, int sourceIndex, int destinationIndex, int length,
                                  float fromGain, float toGain) {
    if (parentData && source) {
        RampInto(Samples() + destinationIndex, source + sourceIndex, length, fromGain, toGain, true);
    }
}

void TWKData::MixSmoothedGainTo(int sourceIndex, TWKData& destination, int destinationIndex, int length, float fromGain,
                                float toGain) const {
    if (parentData) {
        destination.MixSmoothedGainFrom(parentData, viewOffset + sourceIndex, destinationIndex, length, fromGain,
                                        toGain);
    }
}

// Overwrites one channel and leaves the others in the destination as they were. Reading stops at
// the view's end.
void TWKData::CopyToInterlaced(std::span<float> destination, int destinationOffset, int sourceIndex, int length,
                               int channelNb) const {
    const std::ptrdiff_t n = TWKInfo::NbOfChannels();
    const InterleavedWalk w =
        WalkToInterlaced(destination, destinationOffset, channelNb, sourceIndex, length, ViewEnd());
    for (int i = 0; i < w.steps; ++i) {
        w.out[i * n] = w.in[i];
    }
}

void TWKData::GainCopyToInterlaced(std::span<float> destination, int destinationOffset, int sourceIndex, int length,
                                   const TWKChannelGain& channelGain) const {
    const std::ptrdiff_t n = TWKInfo::NbOfChannels();
    const InterleavedWalk w =
        WalkToInterlaced(destination, destinationOffset, channelGain.ChannelNumber, sourceIndex, length, ViewEnd());
    for (int i = 0; i < w.steps; ++i) {
        w.out[i * n] = w.in[i] * channelGain.Gain;
    }
}

void TWKData::GainMixToInterlaced(std::span<float> destination, int destinationOffset, int sourceIndex, int length,
                                  const TWKChannelGain& channelGain, float igain) const {
    // The two gains are multiplied once here instead of per sample.
    GainMixToInterlaced(destination, destinationOffset, sourceIndex, length, channelGain.ChannelNumber,
                        channelGain.Gain * igain);
}

void TWKData::SmoothedGainMixToInterlaced(std::span<float> destination, int destinationOffset, int sourceIndex,
                                          int length, const TWKDynamicChannelGain& channelGain, float igain) const {
    // The ramp starts at PrevGain and moves by InterpolationDelta. The gain object is const and
    // not advanced, so moving PrevGain on for the next block is left to the caller.
    SmoothedGainMixToInterlaced(destination, destinationOffset, sourceIndex, length, channelGain.ChannelNumber,
                                channelGain.PrevGain, channelGain.InterpolationDelta, igain);
}

void TWKData::SmoothedGainCopyToInterlaced(std::span<float> destination, int destinationOffset, int sourceIndex,
                                           int length, const TWKDynamicChannelGain& channelGain) const {
    const std::ptrdiff_t n = TWKInfo::NbOfChannels();
    const InterleavedWalk w =
        WalkToInterlaced(destination, destinationOffset, channelGain.ChannelNumber, sourceIndex, length, ViewEnd());
    // Same ramp as the mixing form, but it replaces the destination values and has no extra igain
    // factor.
    float g = channelGain.PrevGain;
    for (int i = 0; i < w.steps; ++i) {
        w.out[i * n] = w.in[i] * g;
        g += channelGain.InterpolationDelta;
    }
}

void TWKData::CopyFromInterlaced(std::span<const float> source, int targetLength, int channelNb, int nbOfChannels) {
    CopyFromInterlaced(source, 0, targetLength, 0, channelNb, nbOfChannels);
}

void TWKData::CopyFromInterlaced(std::span<const float> source, int targetLength, int targetOffset, int channelNb,
                                 int nbOfChannels) {
    CopyFromInterlaced(source, 0, targetLength, targetOffset, channelNb, nbOfChannels);
}

void TWKData::CopyFromInterlaced(std::span<const float> source, int sourceOffset, int targetLength, int targetOffset,
                                 int channelNb, int nbOfChannels) {
    FromInterlaced(source, sourceOffset, targetLength, targetOffset, channelNb, nbOfChannels, false);
}

void TWKData::MixFromInterlaced(std::span<const float> source, int sourceFrameOffset, int targetLength,
                                int targetOffset, int channelNb, int nbOfChannels) {
    FromInterlaced(source, sourceFrameOffset, targetLength, targetOffset, channelNb, nbOfChannels, true);
}

void TWKData::FromInterlaced(std::span<const float> source, int sourceOffset, int targetLength, int targetOffset,
                             int channelNb, int nbOfChannels, bool mix) {
    // The offset is added to the channel unscaled, so it counts single values: with 2 channels,
    // offset 20 and channel 1 start at value 21, the second value of frame 10.
    const long long from = static_cast<long long>(sourceOffset) + channelNb;
    const long long to = static_cast<long long>(viewOffset) + targetOffset;
    // A negative start, a channel count of 0 or less, or a start past either end gives zero steps.
    const int steps =
        InterleavedSteps(static_cast<long long>(source.size()), from, nbOfChannels, ViewEnd(), to, targetLength);
    for (int i = 0; i < steps; ++i) {
        const float value = source[static_cast<std::size_t>(from + static_cast<long long>(i) * nbOfChannels)];
        parentData[to + i] = mix ? parentData[to + i] + value : value;
    }
}

void TWKData::ClearInterlaced(int channelNb, int nbOfInterlacedChannels, int length) {
    if (!parentData || nbOfInterlacedChannels <= 0 || channelNb < 0) {
        return;
    }
    // Treats the view itself as interleaved. length counts single values from channelNb, not
    // frames: channel 1 of 2 with length 6 ends before 7 and clears 1, 3 and 5.
    const long long end = std::min(static_cast<long long>(channelNb) + length, static_cast<long long>(Count()));
    float* s = Samples();
    for (long long i = channelNb; i < end; i += nbOfInterlacedChannels) {
        s[i] = 0.0f;
    }
}

void TWKData::FadeRange(int from, int n, bool out, bool squared) {
    if (n < 1 || !parentData || from < 0) {
        return;
    }
    // The range is split into n equal steps. For n = 4 a fade in multiplies by 0, 0.25, 0.5, 0.75
    // and a fade out by 1, 0.75, 0.5, 0.25.
    const float step = 1.0f / static_cast<float>(n);
    float* s = Samples() + from;
    for (int i = 0; i < n; ++i) {
        // Computed from i rather than summed, so rounding errors do not build up over a long fade.
        float f = out ? 1.0f - static_cast<float>(i) * step : static_cast<float>(i) * step;
        // Squaring keeps both ends of the curve but lowers its middle: 0.5 becomes 0.25.
        if (squared) {
            f *= f;
        }
        s[i] *= f;
    }
}

void TWKData::FadeIn(int fadeLength) {
    FadeRange(0, std::min(fadeLength, Count()), false, false);
}

void TWKData::FadeInSquared(int fadeLength) {
    FadeRange(0, std::min(fadeLength, Count()), false, true);
}

void TWKData::FadeOut(int fadeLength) {
    const int n = std::min(fadeLength, Count());
    // The fade sits on the last n samples: 200 of 1000 start at 800. A fade longer than the view
    // covers all of it.
    FadeRange(Count() - n, n, true, false);
}

void TWKData::FadeOutSquared(int fadeLength) {
    const int n = std::min(fadeLength, Count());
    FadeRange(Count() - n, n, true, true);
}

namespace {
// The range rule of the offset fades: `fadeLength` samples from `offset`, or up to the view's end.
int OffsetFadeLength(int count, int offset, int fadeLength) {
    // Adding in long long keeps a large offset plus length from overflowing. Count 100, offset 80
    // and fade 50 give 20, and the whole curve is then squeezed into those 20 samples, not cut
    // off. An offset past the end gives a negative length, which the callers refuse.
    return static_cast<long long>(offset) + fadeLength > count ? count - offset : fadeLength;
}
} // namespace

// Only the faded range changes; samples after it keep their level.
void TWKData::FadeOut(int offset, int fadeLength) {
    FadeRange(offset, OffsetFadeLength(Count(), offset, fadeLength), true, false);
}

void TWKData::Fade(float fromGain, float toGain, int fadeLength, int offset) {
    const int n = OffsetFadeLength(Count(), offset, fadeLength);
    // SmoothedGain does not check its start index, so a negative offset has to be stopped here.
    if (n < 1 || !parentData || offset < 0) {
        return;
    }
    SmoothedGain(offset, n, fromGain, toGain);
}

void TWKData::Normalize(float normalizedMax) {
    if (!parentData) {
        return;
    }
    const int count = Count();
    const float* s = Samples();
    float m = 0.0f;
    for (int i = 0; i < count; ++i) {
        m = std::max(m, s[i]);
    }
    // Avoids dividing by zero, so silence stays unchanged. A peak of 0.5 with normalizedMax 1
    // gives a gain of 2.
    if (m > 0.0f) {
        Gain(0, count, normalizedMax / m);
    }
}

void TWKData::ResampleCopyTo(int sourceIndex, TWKData& destination, int targetLength, double factor) const {
    if (parentData) {
        // sourceIndex counts from the view, so the view's offset is added to reach the parent
        // array.
        destination.ResampleCopyFrom(parentData, static_cast<double>(viewOffset) + sourceIndex, targetLength, 0,
                                     factor);
    }
}

double TWKData::ResampleCopyTo(double trueInterpolatedIndex, TWKData& destination, int targetLength,
                               double factor) const {
    if (!parentData) {
        return trueInterpolatedIndex;
    }
    // Here the index is passed on as it is, an absolute position in the parent array. The returned
    // position has the same base and can be given to the next call.
    return destination.ResampleCopyFrom(parentData, trueInterpolatedIndex, targetLength, 0, factor);
}

// Skips the run of samples that share the sign of the one at fromIndex and returns the index after
// it. A return equal to Count() means that the run lasted to the end, so test for that before
// using the index to read a sample.
int TWKData::NextZeroCrossing(int fromIndex, bool& positive) const {
    const int count = Count();
    if (!parentData || fromIndex < 0 || fromIndex >= count) {
        positive = false;
        // An index past the end comes back unchanged and a negative one as 0.
        return std::max(fromIndex, 0);
    }
    const float* s = Samples();
    int i = fromIndex;
    const float first = s[i];
    if (first < 0.0f) {
        // Zero ends the run too: from -0.2, 0, 0.3 the result is the index of the 0, with positive
        // set to true.
        while (i < count && s[i] < 0.0f) {
            ++i;
        }
        positive = true;
    } else if (first > 0.0f) {
        while (i < count && s[i] > 0.0f) {
            ++i;
        }
        positive = false;
    } else {
        while (i < count && s[i] == 0.0f) {
            ++i;
        }
        // After a run of zeros the direction comes from the first sample that is not zero, or is
        // false when none follows.
        positive = i < count && s[i] > 0.0f;
    }
    return i;
}

bool TWKData::CheckSampleBounds() const {
    const int count = Count();
    if (source16) {
        const std::span<const std::int16_t> values = source16->SampleBuffer();
        // Bounded by the 16-bit buffer as well as by the view, so a view reaching past its buffer
        // is checked only as far as values exist.
        const long long end =
            std::min(static_cast<long long>(viewOffset) + count, static_cast<long long>(values.size()));
        for (long long i = std::max(viewOffset, 0); i < end; ++i) {
            const float v =
                static_cast<float>(values[static_cast<std::size_t>(i)]) * TWKWavHelper::int16ToFloatRescaleFactor;
            if (v > 1.0f || v < -1.0f) {
                return false;
            }
        }
        return true;
    }
    const float* s = Samples();
    // Without samples the loop does not run and the data counts as within bounds.
    for (int i = 0; s && i < count; ++i) {
        if (s[i] > 1.0f || s[i] < -1.0f) {
            return false;
        }
    }
    return true;
}

// --- TWKDataSource --------------------------------------------------------------------------------------------

void TWKDataSource::SetData(TWKData* value) {
    nextIndex = 0.0;
    TWKData* previous = view;
    view = value;
    // The new view is retained before the old one is released. If both are the same object,
    // releasing first could drop its last reference while it is still needed.
    if (view) {
        view->Retain();
    }
    if (previous) {
        previous->Release();
    }
}

void TWKDataSource::Dispose() {
    SetData(nullptr);
}

// Copies the next block without resampling and moves the position on. Forward from 90 in 100
// samples, a request for 20 gives 10, and the next call gives 0.
int TWKDataSource::GetData(TWKData& target, int targetLength, int offsetInTarget, bool reverse) {
    if (!view) {
        return 0;
    }
    const int count = view->Count();
    // Only the data's own samples are read, wherever the position was left.
    const int b = std::clamp(static_cast<int>(nextIndex), 0, std::max(count, 0));
    // c is both the far edge of the block and the next position. Reversed from 50 with length 20,
    // it is 30: samples 30 to 49 are read, and the next block ends before 30.
    int c = reverse ? b - targetLength : b + targetLength;
    int length;
    if (c < count) {
        if (c >= 0) {
            length = targetLength;
        } else {
            length = b + 1;
            c = 0;
        }
    } else {
        length = std::max(count - b, 0);
    }
    // Copying runs upward in either direction, so a reversed block starts at its lower edge and is
    // turned round in the target afterwards.
    const int from = reverse ? c : b;
    if (view->Is16Bit()) {
        // The 16-bit array is passed whole, so the view's offset is added here; CopyTo below
        // counts from the view.
        target.CopyFrom(view->ParentArray16(), offsetInTarget, view->MemOffset() + from, length);
    } else {
        view->CopyTo(target, offsetInTarget, from, length);
    }
    if (reverse) {
        target.Reverse(offsetInTarget, length);
    }
    nextIndex = c;
    return length;
}

// Reads at a pitch, the step in source samples per output sample; a negative pitch plays
// backwards. endOfData is raised at the end but not lowered here, so the caller clears it
// beforehand. Without a view or with no length it stays as it was.
int TWKDataSource::GetResampledData(TWKData& target, int targetLength, int offsetInTarget, double pitch,
                                    bool& endOfData) {
    if (!view || targetLength <= 0) {
        return 0;
    }
    const int count = view->Count();
    // Position of the last output value: from 4 with pitch 2 and length 4 it is 4 + 3 * 2 = 10.
    const double last = nextIndex + (targetLength - 1) * pitch;
    const double truncated = static_cast<double>(static_cast<long long>(last));
    long long l = static_cast<long long>(last);
    // A fractional position is moved on to the next whole index in the direction of play, so that
    // the range test below covers the neighbour needed for interpolation.
    if (last - truncated > 0.0) {
        l += pitch > 0.0 ? 1 : (pitch < 0.0 ? -1 : 0);
    }
    // Absolute position in the parent array for the resampler, while nextIndex stays relative to
    // the view. The position returned by the resampler is therefore not used.
    const double x = nextIndex + view->MemOffset();
    auto resample = [&](int n) {
        if (view->Is16Bit()) {
            target.ResampleCopyFrom(view->ParentArray16(), x, n, offsetInTarget, pitch);
        } else {
            target.ResampleCopyFrom(view->ParentArray(), x, n, offsetInTarget, pitch);
        }
    };
    // Strictly below count - 1, because interpolation also reads the value after the position.
    if (l >= 0 && l < count - 1) {
        resample(targetLength);
        nextIndex = last + pitch;
        return targetLength;
    }
    // Running off the start, position 5 with pitch -2 gives 1 - (4 / -2) = 3 values, at 5, 3 and
    // 1. Running off the end, count 10, position 4 and pitch 2 give 5 / 2, cut to 2. Pitch 0 is
    // taken out first because both formulas divide by it.
    int n = pitch == 0.0 ? 0
            : l < 0      ? 1 - static_cast<int>((nextIndex - 1.0) / pitch)
                         : static_cast<int>((count - 1 - nextIndex) / pitch);
    // A position already outside the data can make the count negative or larger than requested.
    n = std::clamp(n, 0, targetLength);
    resample(n);
    // nextIndex is not moved in this branch, so a caller that goes on has to react to the flag.
    endOfData = true;
    return n;
}

} // namespace Tonwerk
