// Lists whose room comes from pooled blocks: a room up to the limit takes a block of its size rounded up to a power
// of two and gives it back, a bigger one takes the heap, and the list keeps its values and capacities throughout.
#include "base/ExitSafePool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Ints = RoomPoolAllocator<std::int32_t, 8>;

TEST(RoomPoolAllocator, RoomsUpToTheLimitComeFromTheirPoolAndGoBack) {
    const std::size_t fours = Ints::PoolFor(4).LiveBlocks();
    const std::size_t eights = Ints::PoolFor(8).LiveBlocks();
    {
        std::vector<std::int32_t, Ints> list;
        list.reserve(3); // a room of 3 takes a block of 4
        EXPECT_EQ(list.capacity(), 3u);
        EXPECT_EQ(Ints::PoolFor(4).LiveBlocks(), fours + 1);
        EXPECT_EQ(&Ints::PoolFor(3), &Ints::PoolFor(4));
        for (std::int32_t i = 0; i < 20; ++i) {
            list.push_back(i); // 3 -> 6 (a block of 8) -> 12 and on (the heap)
            if (i == 3) {
                EXPECT_EQ(Ints::PoolFor(4).LiveBlocks(), fours);
                EXPECT_EQ(Ints::PoolFor(8).LiveBlocks(), eights + 1);
            }
        }
        EXPECT_EQ(Ints::PoolFor(8).LiveBlocks(), eights);
        for (std::int32_t i = 0; i < 20; ++i) {
            EXPECT_EQ(list[static_cast<std::size_t>(i)], i);
        }
        std::vector<std::int32_t, Ints> small(8, 7);
        EXPECT_EQ(Ints::PoolFor(8).LiveBlocks(), eights + 1);
        std::vector<std::int32_t, Ints> none;
        none.reserve(0);
        EXPECT_EQ(none.capacity(), 0u);
    }
    EXPECT_EQ(Ints::PoolFor(4).LiveBlocks(), fours);
    EXPECT_EQ(Ints::PoolFor(8).LiveBlocks(), eights);
}

TEST(RoomPoolAllocator, ListsWhoseBlocksHaveTheSameBytesShareAPool) {
    using Pairs = RoomPoolAllocator<std::int64_t, 4>;
    // Two int64 and four int32 are both 16 bytes.
    EXPECT_EQ(&Pairs::PoolFor(2), &Ints::PoolFor(4));
    const std::size_t live = Ints::PoolFor(4).LiveBlocks();
    std::vector<std::int64_t, Pairs> wide;
    wide.reserve(2);
    std::vector<std::int32_t, Ints> narrow;
    narrow.reserve(4);
    EXPECT_EQ(Ints::PoolFor(4).LiveBlocks(), live + 2);
    wide.assign({1, 2});
    narrow.assign({3, 4, 5, 6});
    EXPECT_EQ(wide[1], 2);
    EXPECT_EQ(narrow[3], 6); // the two blocks lie apart
}

} // namespace
