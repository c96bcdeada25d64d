/*
 * Keeps filters sorted by slot and runs them one after another over a chunk of samples. AddFilter
 * finds the place, wraps a single-channel filter when the handler serves several channels, and
 * inserts it under the lock that ApplyFilters holds for the whole chain. The lookups take no lock,
 * which holds only because the list changes on the main thread, where they are called too. An
 * atomic count mirrors the list's size for HasFilters.
 */
#include "audio/TWKFiltersHandler.h"

#include "audio/TWKPlayer.h"
#include "base/Debug.h"

namespace Tonwerk {

TWKFiltersHandler::TWKFiltersHandler(int nbOfChannelsToFilter) : channels(nbOfChannelsToFilter) {
    filters.reserve(8);
}

TWKFiltersHandler::~TWKFiltersHandler() {
    std::vector<std::unique_ptr<ATWKFilter>> gone;
    {
        // The list is emptied under the lock, but the filters are destroyed with gone, after the
        // inner scope has released it.
        std::lock_guard<std::mutex> guard(lock);
        gone.swap(filters);
        count.store(0, std::memory_order_release);
    }
}

// Returns the list index that keeps slots ascending, or -1 for a taken slot. With slots 0, 2 and
// 5, slot 3 gives 2 and slot 2 gives -1. The early break relies on that order.
int TWKFiltersHandler::FindInsertion(int slotIndex) const {
    int index = 0;
    for (const auto& filter : filters) {
        if (filter->SlotIndex() == slotIndex) {
            return -1;
        }
        if (filter->SlotIndex() > slotIndex) {
            break;
        }
        ++index;
    }
    return index;
}

ATWKFilter* TWKFiltersHandler::AddFilter(std::unique_ptr<ATWKMonoFilter> filter, int slotIndex) {
    if (!filter) {
        Veldra::Debug::LogWarning("Failed to instantiate");
        return nullptr;
    }
    if (FindInsertion(slotIndex) < 0) {
        return nullptr;
    }
    filter->InitFilter(slotIndex);
    std::unique_ptr<ATWKFilter> inserted;
    if (filter->NbOfFilterableChannels() == 1 && channels > 1) {
        auto wrapper = filter->GetMultiChannelWrapper(channels);
        if (!wrapper) {
            return nullptr;
        }
        // The wrapper is what enters the list, so it needs the slot as well.
        wrapper->InitFilter(slotIndex);
        inserted = std::move(wrapper);
    } else {
        inserted = std::move(filter);
    }
    ATWKFilter* result = inserted.get();
    // An index stays valid when the list moves to new storage below; an iterator would not.
    const auto index = static_cast<std::ptrdiff_t>(FindInsertion(slotIndex));
    // The audio thread waits for this lock: a full list grows into room made before it is taken, and the old
    // room goes after it is let go (`grown`, declared before the guard).
    std::vector<std::unique_ptr<ATWKFilter>> grown;
    if (filters.size() == filters.capacity()) {
        grown.reserve(filters.capacity() * 2 + 4);
    }
    std::lock_guard<std::mutex> guard(lock);
    // Only pointers move here, and the insert then finds spare room, so nothing is allocated under
    // the lock. A full list of 8 gets room for 20.
    if (grown.capacity() > 0) {
        for (auto& kept : filters) {
            grown.push_back(std::move(kept));
        }
        filters.swap(grown);
    }
    filters.insert(filters.begin() + index, std::move(inserted));
    count.store(static_cast<int>(filters.size()), std::memory_order_release);
    return result;
}

bool TWKFiltersHandler::Insert(std::unique_ptr<ATWKMonoFilter> filter, int slotIndex) {
    return AddFilter(std::move(filter), slotIndex) != nullptr;
}

void TWKFiltersHandler::RemoveFilterAtSlot(int slotIndex) {
    std::unique_ptr<ATWKFilter> gone;
    std::lock_guard<std::mutex> guard(lock);
    for (auto it = filters.begin(); it != filters.end(); ++it) {
        if ((*it)->SlotIndex() == slotIndex) {
            gone = std::move(*it);
            filters.erase(it);
            count.store(static_cast<int>(filters.size()), std::memory_order_release);
            break;
        }
    }
    // `gone`, declared before the guard, is destroyed after the lock is let go.
}

// The handler keeps ownership; the pointer is good only until the slot is removed.
ATWKFilter* TWKFiltersHandler::GetFilterAtSlot(int slotIndex) const {
    for (const auto& filter : filters) {
        if (filter->SlotIndex() == slotIndex) {
            return filter.get();
        }
    }
    return nullptr;
}

std::vector<int> TWKFiltersHandler::Slots() const {
    std::vector<int> slots;
    for (const auto& filter : filters) {
        slots.push_back(filter->SlotIndex());
    }
    return slots;
}

bool TWKFiltersHandler::ApplyFilters(float* data, int offset, int length, bool emptyData) {
    TWKPlayer::LockOnAudioThread(lock);
    // The mutex is already held at this point; the guard adopts it and only sees to the release.
    std::lock_guard<std::mutex> guard(lock, std::adopt_lock);
    bool wrote = false;
    for (const auto& filter : filters) {
        if (!filter->Bypass()) {
            // ProcessChunk stands left of the || so that it still runs once an earlier filter has
            // written.
            wrote = filter->ProcessChunk(data, offset, length, emptyData) || wrote;
        }
    }
    return wrote;
}

} // namespace Tonwerk
