#pragma once
// Sample data views and their retain counts. A TWKData is a window onto a float array it does not own (a chunk
// of the allocator's main buffer, or any array whose owner keeps it alive), or onto the 16-bit buffer of one
// sample of the game's banks (ITWKSampleData16, which owns it). Whoever keeps a view calls Retain and
// later Release; the Release that takes the count to 0 or below calls Discard, which gives chunk storage back
// (a plain view's Discard does nothing). Counts change atomically: the mixer retains on the main thread and
// releases on the audio thread.
//
// The sample operations take view positions (position p is element offset + p of the parent array) and validate
// nothing unless their comment says so; they allocate nothing (only their warnings do) and run on either thread.
// A 16-bit view is only read: through Count, MemOffset, ParentArray16 and the reads of TWKDataSource, or as the
// source of another view's 16-bit copy. Every float operation on a 16-bit view does nothing.

#include "audio/ITWKSampleData16.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

namespace Tonwerk {

class ATWKFilter;
class TWKData;
struct TWKChannelGain;
struct TWKDynamicChannelGain;

class IRetainable {
public:
    virtual ~IRetainable() = default;
    virtual int RetainCount() const = 0;
    virtual void Retain() = 0;
    virtual void Release() = 0;
};

// What a voice plays: a plain view answers itself.
class ITWKDataOwner {
public:
    virtual ~ITWKDataOwner() = default;
    virtual TWKData* AudioData() = 0;
};

class RetainableObject : public IRetainable {
public:
    int RetainCount() const override { return retainCount.load(std::memory_order_acquire); }
    void Retain() override { retainCount.fetch_add(1, std::memory_order_relaxed); }
    // Decides on Discard from the value its own decrement produced, so two racing releases discard once.
    void Release() override {
        if (retainCount.fetch_sub(1, std::memory_order_acq_rel) - 1 <= 0) {
            Discard();
        }
    }

protected:
    virtual void Discard() = 0;
    void ResetRetainCount() { retainCount.store(0, std::memory_order_relaxed); }

private:
    std::atomic<int> retainCount{0};
};

class TWKData : public RetainableObject, public ITWKDataOwner {
public:
    TWKData(float* parentArray, int parentLength, int offset = 0)
        : parentData(parentArray), parentSize(parentLength), viewOffset(offset) {}
    explicit TWKData(std::span<float> parentArray)
        : TWKData(parentArray.data(), static_cast<int>(parentArray.size())) {}
    // A view over a bank sample's 16-bit values, from its SampleBufferOffset on.
    explicit TWKData(ITWKSampleData16& data16)
        : parentData(nullptr), parentSize(0), viewOffset(data16.SampleBufferOffset()), source16(&data16) {}
    TWKData(const TWKData&) = delete;
    TWKData& operator=(const TWKData&) = delete;

    TWKData* AudioData() override { return this; }
    // Samples in the view: a plain view reaches to the end of its parent array; a 16-bit view has its sample's
    // length.
    virtual int Count() const { return source16 ? source16->Length() : parentSize - viewOffset; }
    int MemOffset() const { return viewOffset; }
    float* ParentArray() const { return parentData; }
    int ParentLength() const { return parentSize; }
    // Null for a 16-bit view.
    float* Samples() const { return parentData ? parentData + viewOffset : nullptr; }
    bool Is16Bit() const { return source16 != nullptr; }
    ITWKSampleData16* Data16() const { return source16; }
    // The whole 16-bit buffer a 16-bit view lies in (which may decode the sample); empty for a float view.
    std::span<const std::int16_t> ParentArray16() const {
        return source16 ? source16->SampleBuffer() : std::span<const std::int16_t>();
    }
    float& operator[](int index) const { return parentData[viewOffset + index]; }
    // The address of the parent array's element 0 when that array never moves (the allocator's main buffer);
    // null for a plain view. Stream code adds MemOffset.
    virtual float* GetPointer() const { return nullptr; }

    std::string SampleName; // set by whoever fills the view; logs only

    void CopyTo(float* destination, int destinationIndex, int sourceIndex, int length) const;
    void CopyTo(TWKData& destination, int destinationIndex, int sourceIndex, int length) const;
    void CopyFrom(const float* source, int destinationIndex, int sourceIndex, int length);
    // 16-bit to float, each value x TWKWavHelper::int16ToFloatRescaleFactor. A copy that would run past either
    // the view or the source is logged and shortened to what fits (nothing when an index is negative).
    void CopyFrom(std::span<const std::int16_t> source, int destinationIndex, int sourceIndex, int length);
    // 16-bit to float, each value divided by 32767; cut short, silently, to what fits in both arrays.
    void ConvertAndSetInt16(std::span<const std::int16_t> source, int sourceOffset, int targetOffset, int length);
    void MixTo(float* destination, int destinationIndex, int sourceIndex, int length) const;
    void MixTo(TWKData& destination, int destinationIndex, int sourceIndex, int length) const;
    void MixFrom(const float* source, int destinationIndex, int sourceIndex, int length);
    void CopyGainTo(TWKData& destination, int sourceIndex, int destinationIndex, int length, float gain) const;
    void GainMixTo(TWKData& destination, int sourceIndex, int destinationIndex, int length, float gain) const;
    // Positions fromIndex up to, not including, endIndex.
    void Gain(int fromIndex, int endIndex, float gain);
    void Clear(int fromIndex, int length);
    void Clear() { Clear(0, Count()); }
    void Reverse(int fromIndex, int length);
    void Reverse() { Reverse(0, Count()); }
    // Runs `filter` over `length` positions from `fromIndex`, in place; true when it wrote output.
    bool ApplyFilter(ATWKFilter& filter, int fromIndex, int length, bool emptyData);

    // Ramp g(i) = fromGain + i * step, step = (toGain - fromGain) / length in single precision, summed per sample.
    void SmoothedGain(int fromIndex, int length, float fromGain, float toGain);
    // view = source x g(i)
    void CopySmoothedGainFrom(const float* source, int sourceIndex, int destinationIndex, int length, float fromGain,
                              float toGain);
    // destination = view x g(i)
    void CopySmoothedGainTo(int sourceIndex, TWKData& destination, int destinationIndex, int length, float fromGain,
                            float toGain) const;
    // view += source x g(i)
    void MixSmoothedGainFrom(const float* source, int sourceIndex, int destinationIndex, int length, float fromGain,
                             float toGain);
    // destination += view x g(i)
    void MixSmoothedGainTo(int sourceIndex, TWKData& destination, int destinationIndex, int length, float fromGain,
                           float toGain) const;

    // Interleaved output of N = TWKInfo::NbOfChannels() channels: view position sourceIndex + i goes to
    // destination[destinationOffset + channel + i * N]. Every one of them stops, without error, at the first index
    // outside either array.
    void CopyToInterlaced(std::span<float> destination, int destinationOffset, int sourceIndex, int length,
                          int channelNb) const;
    void GainCopyToInterlaced(std::span<float> destination, int destinationOffset, int sourceIndex, int length,
                              const TWKChannelGain& channelGain) const;
    void GainMixToInterlaced(std::span<float> destination, int destinationOffset, int sourceIndex, int length,
                             int channel, float gain) const;
    void GainMixToInterlaced(std::span<float> destination, int destinationOffset, int sourceIndex, int length,
                             const TWKChannelGain& channelGain, float igain = 1.0f) const;
    // The gain starts at `fromGain` and grows by `delta` after every sample; each product is also x `igain`.
    void SmoothedGainMixToInterlaced(std::span<float> destination, int destinationOffset, int sourceIndex, int length,
                                     int channel, float fromGain, float delta, float igain) const;
    // The same from a channel's ramp: PrevGain, growing by InterpolationDelta.
    void SmoothedGainMixToInterlaced(std::span<float> destination, int destinationOffset, int sourceIndex, int length,
                                     const TWKDynamicChannelGain& channelGain, float igain = 1.0f) const;
    void SmoothedGainCopyToInterlaced(std::span<float> destination, int destinationOffset, int sourceIndex, int length,
                                      const TWKDynamicChannelGain& channelGain) const;

    // One channel out of interleaved data of `nbOfChannels` channels into consecutive view positions from
    // `targetOffset` (0 for the first form): view position targetOffset + i takes source[sourceOffset + channelNb
    // + i * nbOfChannels]. Each stops at the end of either array.
    void CopyFromInterlaced(std::span<const float> source, int targetLength, int channelNb, int nbOfChannels);
    void CopyFromInterlaced(std::span<const float> source, int targetLength, int targetOffset, int channelNb,
                            int nbOfChannels);
    void CopyFromInterlaced(std::span<const float> source, int sourceOffset, int targetLength, int targetOffset,
                            int channelNb, int nbOfChannels);
    // Adds instead; `sourceFrameOffset` counts samples, not frames.
    void MixFromInterlaced(std::span<const float> source, int sourceFrameOffset, int targetLength, int targetOffset,
                           int channelNb, int nbOfChannels);
    // Zeroes positions channelNb, channelNb + n, ... below channelNb + length (interleaved samples, not frames).
    void ClearInterlaced(int channelNb, int nbOfInterlacedChannels, int length);

    // Fades in place over n = min(fadeLength, Count) samples (nothing when n < 1): in, i / n, over the first n;
    // out, 1 - i / n, over the last n; the squared forms square the factor.
    void FadeIn(int fadeLength);
    void FadeInSquared(int fadeLength);
    void FadeOut(int fadeLength);
    void FadeOutSquared(int fadeLength);
    // Over n = fadeLength samples from `offset`, or up to the end when they would pass it.
    void FadeOut(int offset, int fadeLength);
    void Fade(float fromGain, float toGain, int fadeLength, int offset);
    // Scales the view so that its largest value (signed, not its magnitude) becomes `normalizedMax`. A view with
    // no value above 0 is left as it is.
    void Normalize(float normalizedMax);

    // Linear resampling from a float array at a fractional index; returns the index for the next chunk.
    // Nothing is clamped: the caller keeps index + 1 inside the source.
    double ResampleCopyFrom(const float* source, double index, int targetLength, int targetOffset, double factor);
    // The same from 16-bit values, converted as CopyFrom does. Never reads outside `source` (the read index is
    // held to its length - 2, so a position past the end extrapolates) and never writes past this view's end;
    // either overrun is logged.
    double ResampleCopyFrom(std::span<const std::int16_t> source, double index, int targetLength, int targetOffset,
                            double factor);
    // The destination's float resampling over this view's samples from `sourceIndex`, into its position 0.
    void ResampleCopyTo(int sourceIndex, TWKData& destination, int targetLength, double factor) const;
    // The same from an index into the parent array (the view's offset is not added); returns the next index.
    double ResampleCopyTo(double trueInterpolatedIndex, TWKData& destination, int targetLength, double factor) const;

    // From `fromIndex`, the position of the first sample whose sign differs from the run it starts in;
    // `positive` tells the sign crossed to (after a run of zeros: whether the first other value is above 0). Stops
    // at the view's end.
    int NextZeroCrossing(int fromIndex, bool& positive) const;
    // False as soon as a sample is above 1 or below -1 (a 16-bit view checks its values as the mixer reads them).
    bool CheckSampleBounds() const;

protected:
    void Discard() override {}
    // One past the view's last element in the parent array: a chunk of the allocator ends before its neighbour.
    long long ViewEnd() const {
        return std::min(static_cast<long long>(parentSize), static_cast<long long>(viewOffset) + Count());
    }
    // Where an interleaved write of one channel goes: out[i * NbOfChannels] takes in[i] for i below steps, every
    // index inside the destination and inside the parent array up to `sourceEnd`.
    struct InterleavedWalk {
        float* out = nullptr;
        const float* in = nullptr;
        int steps = 0;
    };
    // Positions from .. from + n - 1 x i / n (in) or 1 - i / n (out), squared when asked; nothing when n < 1.
    void FadeRange(int from, int n, bool out, bool squared);
    void FromInterlaced(std::span<const float> source, int sourceOffset, int targetLength, int targetOffset,
                        int channelNb, int nbOfChannels, bool mix);
    InterleavedWalk WalkToInterlaced(std::span<float> destination, int destinationOffset, int channel, int sourceIndex,
                                     int length, long long sourceEnd) const;
    void Rebase(float* parentArray, int length, int newOffset) {
        parentData = parentArray;
        parentSize = length;
        viewOffset = newOffset;
    }

private:
    float* parentData;
    int parentSize;
    int viewOffset;
    ITWKSampleData16* source16 = nullptr; // not owned; null for a float view
};

// A read cursor over one view; holds one retain on it while it is its data.
class TWKDataSource {
public:
    explicit TWKDataSource(TWKData* value = nullptr) { SetData(value); }
    ~TWKDataSource() { Dispose(); }
    TWKDataSource(const TWKDataSource&) = delete;
    TWKDataSource& operator=(const TWKDataSource&) = delete;

    void SetData(TWKData* value);
    TWKData* Data() const { return view; }
    // A position outside the data (at or past its end, or before its start) becomes 0.
    void Seek(int samplePos) { nextIndex = (view && samplePos >= 0 && samplePos < view->Count()) ? samplePos : 0; }
    int Length() const { return view ? view->Count() : 0; }
    int NextIndex() const { return static_cast<int>(nextIndex); }
    // Writes up to targetLength samples into target from offsetInTarget; fewer means the data ended. A position
    // left past the end by a short read is read from the end.
    int GetData(TWKData& target, int targetLength, int offsetInTarget, bool reverse);
    int GetResampledData(TWKData& target, int targetLength, int offsetInTarget, double pitch, bool& endOfData);
    void Dispose();

private:
    TWKData* view = nullptr;
    double nextIndex = 0.0;
};

} // namespace Tonwerk
