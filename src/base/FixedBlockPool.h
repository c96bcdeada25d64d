#pragma once
// Storage for many objects of one size without a trip to the heap each: blocks are cut from chunks of
// `BlocksPerChunk()` blocks, a returned block goes on a free list and is handed out again before any new one.
// Chunks are only given back to the system when the pool is destroyed, and then only those with no block still
// out: a chunk holding a leaked block is dropped unreferenced, so that the leak checker reports it rather than
// the pool hiding it. Under AddressSanitizer a block is poisoned while it is free, so a use after free or a
// double free of a pooled object is still reported.
//
// Any thread may call it; one spin lock guards the pool. Its users all live on the main thread, so the lock is
// all but never contended, and it costs a fraction of a mutex: a resumed game takes and gives back thousands of
// blocks.

#include <atomic>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define QUELMIR_POOL_POISONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUELMIR_POOL_POISONS 1
#endif
#endif

#ifdef QUELMIR_POOL_POISONS
#include <sanitizer/asan_interface.h>
#endif

class FixedBlockPool {
public:
    static constexpr std::size_t DefaultBlocksPerChunk = 256;

    // Blocks of at least `blockSize` bytes aligned to `blockAlignment` (a power of two); the block size is
    // rounded up to a multiple of the alignment and to room for the free-list link.
    explicit FixedBlockPool(std::size_t blockSize, std::size_t blockAlignment = alignof(std::max_align_t),
                            std::size_t blocksPerChunk = DefaultBlocksPerChunk);
    ~FixedBlockPool();
    FixedBlockPool(const FixedBlockPool&) = delete;
    FixedBlockPool& operator=(const FixedBlockPool&) = delete;

    // One uninitialised block of BlockSize() bytes. Throws std::bad_alloc when a new chunk cannot be had.
    // A returned block is taken inline (a resumed game takes thousands one by one); a new chunk's out of line.
    void* Allocate() {
        mutex.lock();
        if (FreeBlock* head = freeList) {
            Unpoison(head, blockSize);
            freeList = head->next;
            ++liveBlocks;
            mutex.unlock();
            return head;
        }
        return AllocateUntouched();
    }
    // Takes back a block this pool handed out; null does nothing.
    void Deallocate(void* block) noexcept {
        if (!block) {
            return;
        }
        mutex.lock();
        // A block returned twice is poisoned by now: this write is where AddressSanitizer reports it.
        auto* freed = static_cast<FreeBlock*>(block);
        freed->next = freeList;
        freeList = freed;
        Poison(block, blockSize);
        --liveBlocks;
        mutex.unlock();
    }

    // Bytes a block spans (the rounded size).
    std::size_t BlockSize() const { return blockSize; }
    std::size_t BlockAlignment() const { return blockAlignment; }
    std::size_t BlocksPerChunk() const { return blocksPerChunk; }
    // Blocks handed out and not yet returned.
    std::size_t LiveBlocks() const;
    // Blocks of every chunk, live or free.
    std::size_t HeldBlocks() const;
    std::size_t ChunkCount() const;

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    // For std::lock_guard: a waiting thread yields rather than spins hot (out of line: all but never).
    class SpinLock {
    public:
        void lock() noexcept {
            if (held.test_and_set(std::memory_order_acquire)) [[unlikely]] {
                Wait();
            }
        }
        void unlock() noexcept { held.clear(std::memory_order_release); }

    private:
        void Wait() noexcept;

        std::atomic_flag held; // clear from C++20 on
    };

    static void Poison([[maybe_unused]] const void* p, [[maybe_unused]] std::size_t size) {
#ifdef QUELMIR_POOL_POISONS
        ASAN_POISON_MEMORY_REGION(p, size);
#endif
    }
    static void Unpoison([[maybe_unused]] const void* p, [[maybe_unused]] std::size_t size) {
#ifdef QUELMIR_POOL_POISONS
        ASAN_UNPOISON_MEMORY_REGION(p, size);
#endif
    }

    // Allocate's way with no returned block: the next never-used one, from a new chunk when the newest is used up.
    // Called with the lock held; gives it up, also when it throws.
    void* AllocateUntouched();
    std::byte* NewChunk();
    // Frees the chunks with no live block; only when some are live, at destruction.
    void FreeUnusedChunks();
    void FreeChunk(std::byte* chunk) noexcept;

    const std::size_t blockAlignment; // before blockSize, which is rounded to it
    const std::size_t blockSize;
    const std::size_t blocksPerChunk;
    mutable SpinLock mutex;
    std::vector<std::byte*> chunks;    // owned; each spans blockSize * blocksPerChunk bytes
    FreeBlock* freeList = nullptr;     // returned blocks, most recent first
    std::byte* untouched = nullptr;    // next never-used block of the newest chunk
    std::byte* untouchedEnd = nullptr; // end of the newest chunk
    std::size_t liveBlocks = 0;
};
