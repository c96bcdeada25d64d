/*
 * Pins down how the allocator shares one pool of samples from both ends: reusable chunks, rounded
 * up to whole bins, grow from offset 0, while fixed containers come down from the top. What lies
 * between is the unfragmented size. A chunk is handed out with a retain count of zero, so a test
 * retains and releases it to make it free. The fixture sets the engine's facts first, because the
 * pool is sized by a duration and its sample count depends on the output rate.
 */
#include "audio/TWKDataAllocator.h"
#include "audio/TWKException.h"
#include "audio/TWKInfo.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace Tonwerk;

namespace {

// An allocator of `samples` samples (at the default output rate of 24000 Hz).
TWKDataAllocator::InitializationSettings Settings(int samples, int binWidth, int nbOfBins) {
    TWKDataAllocator::InitializationSettings s;
    // The extra microsecond is 0.024 of a sample at 24000 Hz, enough to keep float rounding from
    // losing a sample and too little to add one.
    s.preAllocatedAudioDuration = static_cast<float>(samples) / 24000.0f + 1e-6f;
    s.binWidth = binWidth;
    s.nbOfBins = nbOfBins;
    return s;
}

// Runs each test on default facts and puts the previous ones back, so a rate set elsewhere cannot
// change the pool sizes counted on here.
class AllocatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = TWKInfo::Current();
        TWKInfo::Restore(TWKInfo::Facts{});
    }
    void TearDown() override { TWKInfo::Restore(saved); }
    TWKInfo::Facts saved;
};

} // namespace

TEST_F(AllocatorTest, RequestsFallInWholeBins) {
    LogCapture log;
    TWKDataAllocator allocator;
    // Size n falls in bin (n - 1) / 16384, so 16384 still fits bin 0. The 20 bins end at 327680,
    // and one sample more gives -1.
    const struct {
        int size, bin;
    } cases[] = {{1, 0}, {16384, 0}, {16385, 1}, {327680, 19}, {327681, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(allocator.GetBinIndexForSize(c.size), c.bin) << c.size;
    }
    EXPECT_TRUE(log->Contains("no such bin"));
    EXPECT_EQ(allocator.GetDataContainer(327681), nullptr);
    TWKManagedData* chunk = allocator.GetDataContainer(16385);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->Count(), 16385);
    EXPECT_EQ(chunk->MaxSize(), 32768);
}

TEST_F(AllocatorTest, ReleasedChunkIsTheNextOneOfItsBin) {
    TWKDataAllocator allocator(Settings(1000, 10, 4));
    TWKManagedData* a = allocator.GetDataContainer(7);
    TWKManagedData* b = allocator.GetDataContainer(7);
    a->Retain();
    b->Retain();
    a->Release();
    b->Release();
    // The bin hands back the chunk released last, so b comes before a. With both in use again, the
    // third request takes new memory at offset 20.
    EXPECT_EQ(allocator.GetDataContainer(3), b);
    EXPECT_EQ(allocator.GetDataContainer(3), a);
    EXPECT_EQ(allocator.GetDataContainer(3)->MemOffset(), 20);
}

TEST_F(AllocatorTest, ChunkReleasedOnAnotherThreadComesBackOnTheNextRequest) {
    TWKDataAllocator allocator(Settings(1000, 10, 4));
    TWKManagedData* a = allocator.GetDataContainer(10);
    a->Retain();
    std::thread([a] { a->Release(); }).join();
    EXPECT_EQ(allocator.GetDataContainer(10), a);
}

TEST_F(AllocatorTest, MergesFreeNeighboursWhenNothingElseFits) {
    TWKDataAllocator allocator(Settings(72, 10, 4));
    TWKManagedData* a = allocator.GetDataContainer(10);
    TWKManagedData* b = allocator.GetDataContainer(10);
    TWKManagedData* c = allocator.GetDataContainer(40);
    EXPECT_EQ(allocator.UnfragmentedSize(), 12);
    a->Retain();
    b->Retain();
    a->Release();
    b->Release();
    // Only 12 samples are unallocated, so 20 can come only from joining a and b, which lie side by
    // side at 0 and 10. The chunk c was never released and stays where it is.
    TWKManagedData* merged = allocator.GetDataContainer(20);
    EXPECT_EQ(merged, a);
    EXPECT_EQ(merged->MaxSize(), 20);
    EXPECT_EQ(c->MemOffset(), 20);
    EXPECT_THROW(allocator.GetDataContainer(20), TWKException);
    const auto rows = allocator.GetDebugInfo();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Description(), "Chunk 0, allocated: 20, max: 20");
}

TEST_F(AllocatorTest, LastChunkReleasedGoesBackToTheUnallocatedRegion) {
    TWKDataAllocator allocator(Settings(100, 10, 4));
    TWKManagedData* a = allocator.GetDataContainer(5);
    EXPECT_EQ(allocator.UnfragmentedSize(), 90);
    a->Retain();
    a->Release();
    allocator.Defragment();
    EXPECT_EQ(allocator.UnfragmentedSize(), 100);
    EXPECT_TRUE(allocator.GetDebugInfo().empty());
    // The largest bin, 4 * 10, caps this figure although 100 samples are free.
    EXPECT_EQ(allocator.LargestFreeChunkSize(), 40);
}

TEST_F(AllocatorTest, FixedContainersComeFromTheTop) {
    TWKDataAllocator allocator(Settings(1000, 10, 4));
    EXPECT_EQ(allocator.GetFixedDataContainer(10, "ten")->MemOffset(), 990);
    EXPECT_EQ(allocator.GetFixedDataContainer(20, "twenty")->MemOffset(), 970);
    EXPECT_EQ(allocator.FixedAllocationsSize(), 30);
    const auto rows = allocator.GetFixedDebugInfo();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Description, "twenty");
    EXPECT_EQ(rows[0].AllocatedSize, 20);
    TWKData* fixed = allocator.GetFixedDataContainer(20, "kept");
    fixed->Retain();
    fixed->Release(); // fixed memory is never given back
    EXPECT_EQ(allocator.UnfragmentedSize(), 950);
    try {
        allocator.GetFixedDataContainer(951, "too much");
        FAIL();
    } catch (const TWKException& e) {
        EXPECT_STREQ(e.what(), "Out of fixed memory!");
    }
    // The refused request took nothing, so exactly 950 samples can still be had.
    EXPECT_NE(allocator.GetFixedDataContainer(950, "all"), nullptr);
    EXPECT_EQ(allocator.UnfragmentedSize(), 0);
}
