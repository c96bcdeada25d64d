/*
 * Hands out sample chunks from one float buffer, allocated once at construction. Records form a
 * list in address order: a zero-length first cursor, the chunks, the unallocated gap, the end
 * cursor, then the fixed blocks. Chunks are carved upward from the gap while fixed blocks grow
 * down from the buffer's end, so both shrink the same gap. A free chunk also sits in the bin for
 * its size. Released chunks wait on a lock-free list until a later call files them; nothing else
 * here is synchronised, so all calls but the release belong on one thread.
 */
#include "audio/TWKDataAllocator.h"

#include "audio/TWKException.h"
#include "audio/TWKInfo.h"
#include "base/Debug.h"

#include <algorithm>

namespace Tonwerk {

std::string TWKMemDebugInfo::Description() const {
    return "Chunk " + std::to_string(ChunkNb) + ", allocated: " + std::to_string(AllocatedSize) +
           ", max: " + std::to_string(MaxSize);
}

TWKDataAllocator::TWKManagedData::TWKManagedData(TWKDataAllocator* owner, int start)
    : TWKData(owner->mainBuffer.data(), owner->totalSize, start), manager(owner), offsetInBuffer(start) {}

// Keeps the record's own offset and the base view's offset in step; changing only one would make
// samples and chunk bounds disagree.
void TWKDataAllocator::TWKManagedData::MoveTo(int start) {
    offsetInBuffer = start;
    Rebase(manager->mainBuffer.data(), manager->totalSize, start);
}

// Must run once per hand-out: a chunk has a single returnedNext link, so pushing it again while it
// is still listed would corrupt the list.
void TWKDataAllocator::TWKManagedData::Discard() {
    // Any thread: a lock-free push; the main thread files the chunk in its bin at its next call.
    TWKManagedData* head = manager->returned.load(std::memory_order_relaxed);
    // A failed exchange reloads head, so the link is rewritten on every try. The release order
    // pairs with the acquire in TakeReturned, which makes the link and earlier sample writes
    // visible there.
    do {
        returnedNext = head;
    } while (!manager->returned.compare_exchange_weak(head, this, std::memory_order_release,
                                                      std::memory_order_relaxed));
}

TWKDataAllocator::TWKDataAllocator(const InitializationSettings& settings)
    : totalSize(std::max(0, static_cast<int>(settings.preAllocatedAudioDuration *
                                             static_cast<float>(TWKInfo::OutputSampleRate())))),
      binWidth(std::max(1, settings.binWidth)), nbOfBins(std::max(1, settings.nbOfBins)),
      maxBinSize(binWidth * nbOfBins) {
    // Must come before the first NewRecord, because each record takes the buffer's address when it
    // is built.
    mainBuffer.assign(static_cast<std::size_t>(totalSize), 0.0f);
    const int spare = std::max(0, settings.maxConcurrentSamples);
    records.reserve(static_cast<std::size_t>(spare) + 3);
    pool.reserve(static_cast<std::size_t>(spare) + 3);
    for (int i = 0; i < spare; ++i) {
        pool.push_back(NewRecord(0));
    }
    bins.resize(static_cast<std::size_t>(nbOfBins));
    for (auto& bin : bins) {
        bin.reserve(20);
    }
    auto end = std::unique_ptr<TWKFixedData>(new TWKFixedData(this, totalSize, std::string()));
    endCursor = end.get();
    records.push_back(std::move(end));
    // The starting list is first (0), unallocated (0), end (totalSize), so the gap spans the whole
    // buffer.
    unallocatedCursor = NewRecord(0);
    unallocatedCursor->next = endCursor;
    firstCursor = NewRecord(0);
    firstCursor->next = unallocatedCursor;
}

TWKDataAllocator::~TWKDataAllocator() = default;

// Reuses a pooled record or creates one. The records vector owns every record and the pool only
// borrows them, so a merged record goes back to the pool and is not deleted. The caller must link
// it into the list.
TWKManagedData* TWKDataAllocator::NewRecord(int offset) {
    if (!pool.empty()) {
        TWKManagedData* record = pool.back();
        pool.pop_back();
        record->MoveTo(offset);
        record->next = nullptr;
        record->allocatedSize = 0;
        return record;
    }
    records.push_back(std::unique_ptr<TWKManagedData>(new TWKManagedData(this, offset)));
    return records.back().get();
}

void TWKDataAllocator::TakeReturned() {
    // Takes the whole list in one step, so releases on other threads can go on and simply start a
    // new list.
    TWKManagedData* chunk = returned.exchange(nullptr, std::memory_order_acquire);
    // The list is newest first; file the oldest first so that the last one released is popped first.
    TWKManagedData* reversed = nullptr;
    while (chunk) {
        TWKManagedData* following = chunk->returnedNext;
        chunk->returnedNext = reversed;
        reversed = chunk;
        chunk = following;
    }
    while (reversed) {
        TWKManagedData* following = reversed->returnedNext;
        reversed->returnedNext = nullptr;
        // Marks the chunk free for Defragment. Until this runs, a released chunk still counts as
        // allocated and is neither merged nor reused.
        reversed->allocatedSize = 0;
        PushFree(reversed);
        reversed = following;
    }
}

// Needs a chunk whose size is a multiple of binWidth, from one to nbOfBins times. With binWidth
// 100, a 300-sample chunk goes to bin 2.
void TWKDataAllocator::PushFree(TWKManagedData* chunk) {
    bins[static_cast<std::size_t>((chunk->MaxSize() - binWidth) / binWidth)].push_back(chunk);
}

TWKManagedData* TWKDataAllocator::PopBin(int bin) {
    auto& list = bins[static_cast<std::size_t>(bin)];
    if (list.empty()) {
        return nullptr;
    }
    TWKManagedData* chunk = list.back();
    list.pop_back();
    return chunk;
}

// Rounds up to the smallest bin that fits: with binWidth 100, size 200 gives (200 - 101) / 100 + 1
// = 1 and size 201 gives 2. Returns -1 when the size exceeds the largest bin.
int TWKDataAllocator::GetBinIndexForSize(int size) const {
    const int bin = size <= binWidth ? 0 : (size - binWidth - 1) / binWidth + 1;
    if (bin >= nbOfBins) {
        Veldra::Debug::LogWarning("no such bin");
        return -1;
    }
    return bin;
}

// Turns the gap's own record into the chunk and puts a new record behind it as the gap, so the
// predecessor's link stays valid. The caller checks first that the gap holds binSize.
TWKManagedData* TWKDataAllocator::Carve(int size, int binSize) {
    TWKManagedData* chunk = unallocatedCursor;
    TWKManagedData* rest = NewRecord(chunk->offsetInBuffer + binSize);
    rest->next = endCursor;
    chunk->next = rest;
    chunk->allocatedSize = size;
    unallocatedCursor = rest;
    return chunk;
}

// Splits the smallest larger free chunk. The search starts above the wanted bin, so the rest is at
// least one binWidth and can be filed: a 500 chunk split for 200 leaves 300 in bin 2.
TWKManagedData* TWKDataAllocator::TryFragmentBins(int fromBinIndex, int binSize) {
    for (int b = fromBinIndex; b < nbOfBins; ++b) {
        if (TWKManagedData* chunk = PopBin(b)) {
            TWKManagedData* rest = NewRecord(chunk->offsetInBuffer + binSize);
            rest->next = chunk->next;
            chunk->next = rest;
            PushFree(rest);
            return chunk;
        }
    }
    return nullptr;
}

// Tries the exact bin, then the gap, then splitting a larger chunk, and repeats all three after a
// Defragment. Returns null when the size exceeds the largest bin and throws when no room is found.
// The samples are not cleared, so the chunk may hold old audio.
TWKManagedData* TWKDataAllocator::GetDataContainer(int size) {
    TakeReturned();
    size = std::max(size, 1); // a chunk with nothing allocated counts as free
    const int b = GetBinIndexForSize(size);
    if (b < 0) {
        return nullptr;
    }
    const int binSize = (b + 1) * binWidth;
    TWKManagedData* chunk = PopBin(b);
    if (!chunk && unallocatedCursor->MaxSize() >= binSize) {
        chunk = Carve(size, binSize);
    }
    if (!chunk) {
        chunk = TryFragmentBins(b + 1, binSize);
    }
    if (!chunk) {
        Defragment();
        chunk = PopBin(b);
        if (!chunk && unallocatedCursor->MaxSize() >= binSize) {
            chunk = Carve(size, binSize);
        }
        if (!chunk) {
            chunk = TryFragmentBins(b + 1, binSize);
        }
    }
    if (!chunk) {
        throw TWKException("Out of memory!");
    }
    chunk->allocatedSize = size;
    // The last Release can leave the count at or below 0, so a reused chunk starts again from 0.
    // The taker must Retain it.
    chunk->ResetRetainCount();
    return chunk;
}

// Rebuilds the bins while merging neighbouring free chunks. Chunks in use are not moved, so their
// views stay valid.
void TWKDataAllocator::Defragment() {
    TakeReturned();
    if (firstCursor->next == unallocatedCursor) {
        return;
    }
    // The bins must be emptied first, since merging sends some of the records in them back to the
    // pool.
    for (auto& bin : bins) {
        bin.clear();
    }
    TWKManagedData* previous = firstCursor;
    TWKManagedData* current = firstCursor->next;
    while (current != unallocatedCursor) {
        if (current->allocatedSize == 0) {
            while (current->next != unallocatedCursor && current->next->allocatedSize == 0) {
                TWKManagedData* merged = current->next;
                current->next = merged->next;
                pool.push_back(merged);
            }
            if (current->next == unallocatedCursor) {
                // The free run reaches the unallocated region: it becomes part of it.
                pool.push_back(unallocatedCursor);
                current->next = endCursor;
                unallocatedCursor = current;
                previous->next = current;
                return;
            }
            // No bin holds more than maxBinSize, so a longer run is cut up: with a maximum of
            // 1000, a run of 2500 becomes 1000, 1000 and 500.
            while (current->MaxSize() > maxBinSize) {
                TWKManagedData* piece = NewRecord(current->offsetInBuffer + maxBinSize);
                piece->next = current->next;
                current->next = piece;
                PushFree(current);
                previous = current;
                current = piece;
            }
            PushFree(current);
        }
        previous = current;
        current = current->next;
    }
}

// Takes the block from the top of the gap only; free chunks in the bins are not considered and no
// Defragment is tried. With the end cursor at 1000, a size of 300 gives a block at 700 and moves
// the cursor there.
TWKData* TWKDataAllocator::GetFixedDataContainer(int size, const std::string& description) {
    TakeReturned();
    if (size < 0 || unallocatedCursor->MaxSize() < size) {
        throw TWKException("Out of fixed memory!");
    }
    const int o = endCursor->offsetInBuffer;
    auto fixed = std::unique_ptr<TWKFixedData>(new TWKFixedData(this, o - size, description));
    fixed->allocatedSize = size;
    // The new block goes directly behind the end cursor, which keeps the list in address order
    // with the newest fixed block first.
    fixed->next = endCursor->next;
    TWKFixedData* result = fixed.get();
    records.push_back(std::move(fixed));
    endCursor->MoveTo(o - size);
    endCursor->next = result;
    fixedAllocationsSize += size;
    return result;
}

int TWKDataAllocator::LargestFreeChunkSize() {
    TakeReturned();
    if (unallocatedCursor->MaxSize() >= maxBinSize) {
        return maxBinSize;
    }
    // Bin k - 1 holds chunks of exactly k * binWidth, so the first non-empty bin from the top
    // gives the answer.
    for (int k = nbOfBins; k > 0; --k) {
        if (!bins[static_cast<std::size_t>(k - 1)].empty()) {
            return k * binWidth;
        }
    }
    return 0;
}

int TWKDataAllocator::NbOfAvailableChunksForSize(int size) {
    TakeReturned();
    const int b = GetBinIndexForSize(size);
    // A size of 0 still maps to bin 0, so this test also guards the division below.
    if (b < 0 || size <= 0) {
        return 0;
    }
    int count = 0;
    // Each free chunk in a large enough bin counts once, even if it could be split into several.
    for (int k = b; k < nbOfBins; ++k) {
        count += static_cast<int>(bins[static_cast<std::size_t>(k)].size());
    }
    return count + unallocatedCursor->MaxSize() / size;
}

std::vector<TWKMemDebugInfo> TWKDataAllocator::GetDebugInfo() {
    TakeReturned();
    std::vector<TWKMemDebugInfo> rows;
    int nb = 0;
    // Stops at the gap, the record just before the end cursor, so only chunks are listed, both
    // free and in use.
    for (TWKManagedData* r = firstCursor->next; r && r->next != endCursor; r = r->next) {
        rows.push_back({nb++, r->allocatedSize, r->MaxSize()});
    }
    return rows;
}

std::vector<TWKFixedMemDebugInfo> TWKDataAllocator::GetFixedDebugInfo() const {
    std::vector<TWKFixedMemDebugInfo> rows;
    int nb = 0;
    for (TWKManagedData* r = endCursor->next; r; r = r->next) {
        // The cast relies on only fixed blocks being linked behind the end cursor.
        auto* fixed = static_cast<TWKFixedData*>(r);
        rows.push_back({nb++, fixed->allocatedSize, fixed->Description});
    }
    return rows;
}

} // namespace Tonwerk
