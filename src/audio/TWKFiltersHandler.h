#pragma once
// A chain of filters kept in ascending slot order. The audio thread runs the chain under the handler's lock;
// adding and removing take the same lock on the main thread (only for the list change: a removed filter is
// destroyed after the lock is let go), so a filter never goes mid-chunk.

#include "audio/ATWKFilter.h"

#include <memory>
#include <mutex>
#include <vector>

namespace Tonwerk {

class TWKFiltersHandler {
public:
    explicit TWKFiltersHandler(int nbOfChannelsToFilter = 1);
    ~TWKFiltersHandler();

    int NbOfFilteredChannels() const { return channels; }
    // Main thread.
    bool HasFilters() const { return count.load(std::memory_order_acquire) > 0; }
    // nullptr (and nothing changes) when the slot is taken.
    template <typename T> T* AddFilter(int slotIndex) {
        if (FindInsertion(slotIndex) < 0) {
            return nullptr;
        }
        auto filter = std::make_unique<T>();
        T* result = filter.get();
        return Insert(std::move(filter), slotIndex) ? result : nullptr;
    }
    // A multi-channel wrapper may stand in for the filter; what was inserted is returned.
    ATWKFilter* AddFilter(std::unique_ptr<ATWKMonoFilter> filter, int slotIndex);
    void RemoveFilterAtSlot(int slotIndex);
    ATWKFilter* GetFilterAtSlot(int slotIndex) const;
    // Slots in list order (main thread).
    std::vector<int> Slots() const;

    // Audio thread: each filter that is not bypassed, in order; true when any wrote output.
    bool ApplyFilters(float* data, int offset, int length, bool emptyData);

private:
    int FindInsertion(int slotIndex) const;
    bool Insert(std::unique_ptr<ATWKMonoFilter> filter, int slotIndex);

    int channels;
    std::mutex lock;
    std::vector<std::unique_ptr<ATWKFilter>> filters; // changed by the main thread under `lock`
    std::atomic<int> count{0};
};

} // namespace Tonwerk
