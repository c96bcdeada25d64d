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
    void* Allocate();
    // Takes back a block this pool handed out; null does nothing.
    void Deallocate(void* block) noexcept;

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
    // For std::lock_guard: a waiting thread yields rather than spins hot.
    class SpinLock {
    public:
        void lock() noexcept {
            while (held.test_and_set(std::memory_order_acquire)) {
                std::this_thread::yield();
            }
        }
        void unlock() noexcept { held.clear(std::memory_order_release); }

    private:
        std::atomic_flag held; // clear from C++20 on
    };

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
