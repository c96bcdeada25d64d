#pragma once
// The base of every filter: processes a chunk of samples in place. A mono filter can also run strided over one
// channel of interleaved data, or hand out a wrapper that filters several channels.

#include <atomic>
#include <memory>

namespace Tonwerk {

class ATWKFilter {
public:
    virtual ~ATWKFilter() = default;
    virtual void InitFilter(int slot) { slotIndex = slot; }
    virtual void ResetFilter() {}
    // True when the filter wrote output. Audio thread (under its handler's lock).
    virtual bool ProcessChunk(float* data, int fromIndex, int length, bool emptyData) = 0;
    virtual int NbOfFilterableChannels() const { return 1; }

    int SlotIndex() const { return slotIndex; }
    bool Bypass() const { return bypass.load(std::memory_order_relaxed); }
    // Turning the bypass off resets the filter first.
    void SetBypass(bool value) {
        if (!value && Bypass()) {
            ResetFilter();
        }
        bypass.store(value, std::memory_order_relaxed);
    }

private:
    int slotIndex = -1;
    std::atomic<bool> bypass{false}; // main thread writes, audio thread reads
};

class ATWKMonoFilter : public ATWKFilter {
public:
    virtual bool ProcessChunk(float* data, int fromIndex, int length, int stride) = 0;
    using ATWKFilter::ProcessChunk;
    virtual std::unique_ptr<ATWKMonoFilter> GetMultiChannelWrapper(int nbOfChannels) = 0;
};

} // namespace Tonwerk
