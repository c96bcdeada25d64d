/*
 * Cuts equal-sized blocks out of large chunks and settles which chunks go back to the heap when
 * the pool dies. The inline Allocate serves returned blocks from the free list; with none there it
 * falls through to AllocateUntouched, which moves a cursor through the newest chunk and asks
 * NewChunk for another at its end. One spin lock guards the list, the cursor, the chunks and the
 * live count. The destructor takes no lock, so other threads must be done with the pool by then.
 */
#include "base/FixedBlockPool.h"

#include "base/Debug.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <new>

namespace {

std::size_t ValidAlignment(std::size_t alignment) {
    bool valid = alignment != 0 && (alignment & (alignment - 1)) == 0;
    Veldra::Debug::Assert(valid, "FixedBlockPool: alignment {0} is not a power of two", alignment);
    // The floor of a pointer's alignment is needed because a free block keeps its list link in its
    // own first bytes.
    return std::max(valid ? alignment : alignof(std::max_align_t), alignof(void*));
}

std::size_t RoundedBlockSize(std::size_t size, std::size_t alignment) {
    size = std::max(size, sizeof(void*));
    // Tested before the addition below, which could otherwise wrap to a tiny size. Rounding 20
    // bytes to an alignment of 16 gives 35 / 16 * 16 = 32, so blocks laid end to end all stay
    // aligned.
    if (size > std::numeric_limits<std::size_t>::max() - alignment) {
        throw std::bad_alloc();
    }
    return (size + alignment - 1) / alignment * alignment;
}

} // namespace

FixedBlockPool::FixedBlockPool(std::size_t size, std::size_t alignment, std::size_t chunkBlocks)
    : blockAlignment(ValidAlignment(alignment)), blockSize(RoundedBlockSize(size, blockAlignment)),
      blocksPerChunk(std::max<std::size_t>(chunkBlocks, 1)) {}

FixedBlockPool::~FixedBlockPool() {
    if (liveBlocks == 0) {
        for (std::byte* chunk : chunks) {
            FreeChunk(chunk);
        }
    } else {
        try {
            FreeUnusedChunks();
        } catch (const std::bad_alloc&) {
            // No memory to sort the chunks by: every one is left to the leak checker, none freed in error.
        }
    }
    // No copy of a left-behind chunk's address may stay where the leak checker looks for references.
    freeList = nullptr;
    untouched = nullptr;
    untouchedEnd = nullptr;
    std::fill(chunks.begin(), chunks.end(), nullptr);
}

void FixedBlockPool::FreeUnusedChunks() {
    // Count each chunk's free blocks: a chunk with all of them free goes back to the system; any other still
    // holds a block someone never returned and is dropped unreferenced. Its free blocks stay poisoned; its live
    // ones stay readable for their holders.
    std::vector<std::byte*> sorted = chunks;
    std::sort(sorted.begin(), sorted.end(), std::less<>());
    std::vector<std::size_t> freeCount(sorted.size(), 0);
    // Finds the first chunk that starts above p and steps back one: with chunks at 1000 and 5000,
    // address 1200 gives index 0. p must lie in one of the pool's chunks, or the subtraction could
    // wrap.
    auto chunkOf = [&](const std::byte* p) {
        auto after = std::upper_bound(sorted.begin(), sorted.end(), p, std::less<>());
        return static_cast<std::size_t>(after - sorted.begin()) - 1;
    };
    for (FreeBlock* block = freeList; block;) {
        // The link sits in poisoned memory, so it is opened just for this read and closed again.
        Unpoison(block, sizeof(FreeBlock));
        FreeBlock* next = block->next;
        Poison(block, sizeof(FreeBlock));
        ++freeCount[chunkOf(reinterpret_cast<std::byte*>(block))];
        block = next;
    }
    // Blocks not yet handed out are on no list, so the rest of the newest chunk is added here.
    if (untouched && untouched < untouchedEnd) {
        freeCount[chunkOf(untouched)] += static_cast<std::size_t>(untouchedEnd - untouched) / blockSize;
    }
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (freeCount[i] == blocksPerChunk) {
            FreeChunk(sorted[i]);
        }
        sorted[i] = nullptr;
    }
}

std::byte* FixedBlockPool::NewChunk() {
    if (blockSize > std::numeric_limits<std::size_t>::max() / blocksPerChunk) {
        throw std::bad_alloc();
    }
    const std::size_t bytes = blockSize * blocksPerChunk;
    void* chunk = blockAlignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__
                      ? ::operator new(bytes, std::align_val_t(blockAlignment))
                      : ::operator new(bytes);
    try {
        // Growing the list can throw, and the chunk would then have no owner, hence the release
        // below.
        chunks.push_back(static_cast<std::byte*>(chunk));
    } catch (...) {
        FreeChunk(static_cast<std::byte*>(chunk));
        throw;
    }
    Poison(chunk, bytes);
    return static_cast<std::byte*>(chunk);
}

void FixedBlockPool::FreeChunk(std::byte* chunk) noexcept {
    Unpoison(chunk, blockSize * blocksPerChunk);
    if (blockAlignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__) {
        ::operator delete(chunk, std::align_val_t(blockAlignment));
    } else {
        ::operator delete(chunk);
    }
}

void FixedBlockPool::SpinLock::Wait() noexcept {
    while (held.test_and_set(std::memory_order_acquire)) {
        std::this_thread::yield();
    }
}

void* FixedBlockPool::AllocateUntouched() {
    std::lock_guard lock(mutex, std::adopt_lock);
    if (untouched == untouchedEnd) {
        // If this throws, the cursor still equals its end, so the pool is unchanged and a later
        // call tries again.
        untouched = NewChunk();
        untouchedEnd = untouched + blockSize * blocksPerChunk;
    }
    void* block = untouched;
    untouched += blockSize;
    Unpoison(block, blockSize);
    ++liveBlocks;
    return block;
}

std::size_t FixedBlockPool::LiveBlocks() const {
    std::lock_guard lock(mutex);
    return liveBlocks;
}

std::size_t FixedBlockPool::HeldBlocks() const {
    std::lock_guard lock(mutex);
    return chunks.size() * blocksPerChunk;
}

std::size_t FixedBlockPool::ChunkCount() const {
    std::lock_guard lock(mutex);
    return chunks.size();
}
