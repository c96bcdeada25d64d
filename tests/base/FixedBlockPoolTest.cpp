#include "base/FixedBlockPool.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define QUELMIR_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUELMIR_TEST_ASAN 1
#endif
#endif

namespace {

bool IsAligned(const void* p, std::size_t alignment) {
    return reinterpret_cast<std::uintptr_t>(p) % alignment == 0;
}

// Every byte of a block carries its owner's tag, so that two blocks handed out over each other show.
void Fill(void* block, std::size_t size, unsigned tag) {
    std::memset(block, static_cast<int>(tag & 0xFF), size);
}

bool Holds(const void* block, std::size_t size, unsigned tag) {
    const auto* bytes = static_cast<const unsigned char*>(block);
    return std::all_of(bytes, bytes + size, [&](unsigned char b) { return b == (tag & 0xFF); });
}

} // namespace

TEST(FixedBlockPool, RoundsBlocksToTheirAlignment) {
    struct Case {
        std::size_t size;
        std::size_t alignment;
        std::size_t blockSize;
        std::size_t blockAlignment;
    };
    const Case cases[] = {
        {1, 1, sizeof(void*), alignof(void*)}, // room for the free-list link at least
        {24, 8, 24, 8},
        {24, 16, 32, 16},
        {100, 64, 128, 64}, // over-aligned: chunks come from the aligned allocation
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes aligned to " << c.alignment);
        FixedBlockPool pool(c.size, c.alignment, 4);
        EXPECT_EQ(pool.BlockSize(), c.blockSize);
        EXPECT_EQ(pool.BlockAlignment(), c.blockAlignment);
        std::vector<void*> blocks;
        for (int i = 0; i < 9; ++i) {
            blocks.push_back(pool.Allocate());
            EXPECT_TRUE(IsAligned(blocks.back(), c.blockAlignment));
        }
        for (void* block : blocks) {
            pool.Deallocate(block);
        }
    }

    LogCapture log;
    FixedBlockPool odd(24, 24);
    EXPECT_EQ(odd.BlockAlignment(), alignof(std::max_align_t));
    EXPECT_EQ(odd.BlockSize() % alignof(std::max_align_t), 0u);
    EXPECT_TRUE(log->Contains("FixedBlockPool: alignment 24 is not a power of two"));
}

TEST(FixedBlockPool, HandsReturnedBlocksOutAgainBeforeGrowing) {
    FixedBlockPool pool(48, 8, 4);
    EXPECT_EQ(pool.ChunkCount(), 0u);
    EXPECT_EQ(pool.HeldBlocks(), 0u);

    void* a = pool.Allocate();
    void* b = pool.Allocate();
    EXPECT_NE(a, b);
    EXPECT_EQ(pool.LiveBlocks(), 2u);
    EXPECT_EQ(pool.HeldBlocks(), 4u);

    pool.Deallocate(a);
    EXPECT_EQ(pool.LiveBlocks(), 1u);
    EXPECT_EQ(pool.Allocate(), a);
    pool.Deallocate(b);
    pool.Deallocate(a);
    EXPECT_EQ(pool.LiveBlocks(), 0u);

    // Made and dropped over and over, the pool never takes a second chunk.
    for (int i = 0; i < 1000; ++i) {
        void* x = pool.Allocate();
        void* y = pool.Allocate();
        pool.Deallocate(x);
        pool.Deallocate(y);
    }
    EXPECT_EQ(pool.ChunkCount(), 1u);
    EXPECT_EQ(pool.HeldBlocks(), 4u);
    pool.Deallocate(nullptr);
    EXPECT_EQ(pool.LiveBlocks(), 0u);
}

TEST(FixedBlockPool, BlocksAcrossChunksStayApartWhateverTheOrderTheyAreFreedIn) {
    constexpr std::size_t PerChunk = 8;
    constexpr std::size_t Count = 3 * PerChunk + 3;
    FixedBlockPool pool(40, 8, PerChunk);
    std::vector<void*> blocks;
    for (unsigned i = 0; i < Count; ++i) {
        blocks.push_back(pool.Allocate());
        Fill(blocks.back(), pool.BlockSize(), i);
    }
    EXPECT_EQ(pool.ChunkCount(), 4u);
    EXPECT_EQ(pool.HeldBlocks(), 4 * PerChunk);
    EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), Count);

    // Free a shuffled half, take as many again: the others keep their contents and nothing grows.
    std::vector<unsigned> order(Count);
    for (unsigned i = 0; i < Count; ++i) {
        order[i] = i;
    }
    std::mt19937 random(12345);
    std::shuffle(order.begin(), order.end(), random);
    const std::size_t half = Count / 2;
    for (std::size_t k = 0; k < half; ++k) {
        pool.Deallocate(blocks[order[k]]);
    }
    EXPECT_EQ(pool.LiveBlocks(), Count - half);
    for (std::size_t k = 0; k < half; ++k) {
        unsigned i = order[k];
        blocks[i] = pool.Allocate();
        Fill(blocks[i], pool.BlockSize(), i + 100);
    }
    EXPECT_EQ(pool.ChunkCount(), 4u);
    EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), Count);
    for (std::size_t k = 0; k < Count; ++k) {
        unsigned i = order[k];
        EXPECT_TRUE(Holds(blocks[i], pool.BlockSize(), k < half ? i + 100 : i)) << "block " << i;
    }

    std::shuffle(order.begin(), order.end(), random);
    for (unsigned i : order) {
        pool.Deallocate(blocks[i]);
    }
    EXPECT_EQ(pool.LiveBlocks(), 0u);
    EXPECT_EQ(pool.HeldBlocks(), 4 * PerChunk);
}

TEST(FixedBlockPool, ThreadsSharingAPoolNeverShareABlock) {
    FixedBlockPool pool(32, 8, 16);
    constexpr unsigned Threads = 4;
    std::vector<int> failures(Threads, 0);
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < Threads; ++t) {
        threads.emplace_back([&pool, &failures, t] {
            std::vector<void*> mine;
            for (int round = 0; round < 300; ++round) {
                for (int i = 0; i < 8; ++i) {
                    mine.push_back(pool.Allocate());
                    Fill(mine.back(), pool.BlockSize(), t + 1);
                }
                for (void* block : mine) {
                    failures[t] += Holds(block, pool.BlockSize(), t + 1) ? 0 : 1;
                    pool.Deallocate(block);
                }
                mine.clear();
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (unsigned t = 0; t < Threads; ++t) {
        EXPECT_EQ(failures[t], 0) << "thread " << t;
    }
    EXPECT_EQ(pool.LiveBlocks(), 0u);
    EXPECT_LE(pool.HeldBlocks(), Threads * 8 + 16);
}

#ifdef QUELMIR_TEST_ASAN

namespace {

// A block read after it went back, or returned twice, is reported as it would be on the heap.
void ReadAfterFree() {
    FixedBlockPool pool(64);
    auto* block = static_cast<volatile int*>(pool.Allocate());
    *block = 1;
    pool.Deallocate(const_cast<int*>(block));
    std::exit(*block);
}

void FreeTwice() {
    FixedBlockPool pool(64);
    void* block = pool.Allocate();
    pool.Deallocate(block);
    pool.Deallocate(block);
    std::exit(0);
}

// The pool goes with one block still out (or, for the control, with every block back), then the process
// exits and the leak check runs. Not inlined, so that no copy of the block's address stays on the live stack.
[[gnu::noinline]] void DestroyPool(bool returnBlock) {
    auto* pool = new FixedBlockPool(64);
    void* block = pool->Allocate();
    std::memset(block, 0, 64);
    if (returnBlock) {
        pool->Deallocate(block);
    }
    delete pool;
}

// Forking from a process with other threads would hide their stacks from the leak check: run the statement in
// a fresh copy of the test program instead.
class DeathTestStyle {
public:
    explicit DeathTestStyle(const char* style) : saved(GTEST_FLAG_GET(death_test_style)) {
        GTEST_FLAG_SET(death_test_style, style);
    }
    ~DeathTestStyle() { GTEST_FLAG_SET(death_test_style, saved); }
    DeathTestStyle(const DeathTestStyle&) = delete;
    DeathTestStyle& operator=(const DeathTestStyle&) = delete;

private:
    std::string saved;
};

bool ExitedWithoutError(int status) {
    return testing::ExitedWithCode(0)(status);
}

} // namespace

TEST(FixedBlockPoolDeathTest, UseAfterFreeAndDoubleFreeAreReported) {
    DeathTestStyle style("threadsafe");
    EXPECT_DEATH(ReadAfterFree(), "use-after-poison");
    EXPECT_DEATH(FreeTwice(), "use-after-poison");
}

TEST(FixedBlockPoolDeathTest, BlockStillOutWhenThePoolGoesIsReportedAsALeak) {
    DeathTestStyle style("threadsafe");
    EXPECT_EXIT(
        {
            DestroyPool(false);
            std::exit(0);
        },
        [](int status) { return !ExitedWithoutError(status); }, "detected memory leaks(.|\n)*FixedBlockPool");
    EXPECT_EXIT(
        {
            DestroyPool(true);
            std::exit(0);
        },
        ExitedWithoutError, "");
}

#endif
