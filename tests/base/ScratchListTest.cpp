/*
 * Checks that a lease hands out the calling thread's kept list: emptied but with its storage
 * retained, and replaced by a separate list when the same thread leases again too early.
 */
#include "base/ScratchList.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace {
// Never defined: it only makes this ScratchList a type of its own.
struct TestTag;
using Scratch = ScratchList<int, TestTag>;
} // namespace

TEST(ScratchList, ALeaseHandsTheListOutEmptyAndKeepsItsRoom) {
    const int* room = nullptr;
    {
        Scratch::Lease lease;
        lease->assign({1, 2, 3});
        room = lease->data();
    }
    Scratch::Lease again;
    EXPECT_TRUE(again->empty());
    EXPECT_GE(again->capacity(), 3u);
    EXPECT_EQ(again->data(), room); // the same list: no allocation
    EXPECT_TRUE(Scratch::IsLeased());
}

TEST(ScratchList, ANestedLeaseIsAnAssertionAndLeavesTheOuterListAlone) {
    LogCapture log;
    Scratch::Lease outer;
    outer->assign({7, 8});
    {
        Scratch::Lease inner;
        EXPECT_NE(&*inner, &*outer);
        inner->push_back(9);
        EXPECT_TRUE(log->Contains("ScratchList: a list is leased again while a caller still uses it"));
    }
    EXPECT_EQ(*outer, (std::vector<int>{7, 8}));
    EXPECT_TRUE(Scratch::IsLeased()); // the nested lease's end does not end the outer one
}

TEST(ScratchList, EachThreadHasItsOwnList) {
    Scratch::Lease here;
    here->push_back(1);
    bool leasedThere = true;
    const int* there = nullptr;
    std::thread other([&] {
        // Read before this thread takes a lease, so true could only come from the main thread's
        // open one.
        leasedThere = Scratch::IsLeased();
        Scratch::Lease lease;
        lease->push_back(2);
        there = lease->data();
    });
    other.join();
    EXPECT_FALSE(leasedThere);
    // The main thread's storage stayed allocated throughout, so distinct lists must have distinct
    // addresses.
    EXPECT_NE(there, here->data());
    EXPECT_EQ(*here, (std::vector<int>{1}));
}
