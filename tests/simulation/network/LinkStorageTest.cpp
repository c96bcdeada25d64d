// Links, end bars, stops and joints, stations, trains and cars made and freed through their pools: each block goes
// back, a freed block is handed out again, and an end bar (bigger than a link) takes the heap.
#include "base/ExitSafePool.h"

#include "NetworkTestSupport.h"
#include "TrainTestSupport.h"
#include "simulation/Peep.h"
#include "simulation/network/Line.h"
#include "simulation/network/Train.h"

#include <gtest/gtest.h>
#include <vector>

using NetTest::NetworkFixture;

TEST_F(NetworkFixture, LinksStopsAndJointsComeFromTheirPoolsAndGoBack) {
    const std::size_t links = ExitSafePool<Link>::Pool().LiveBlocks();
    const std::size_t stops = ExitSafePool<LinkStop>::Pool().LiveBlocks();
    const std::size_t joints = ExitSafePool<LinkConnection>::Pool().LiveBlocks();
    Line* line = Through({At({0, 0}), At({200, 0}), At({200, 200})});
    ASSERT_EQ(line->Count(), 2);
    ASSERT_TRUE(line->GetTerminator(0) && line->GetTerminator(1));
    // Two links and the bars' stops as well as theirs; the bars themselves are not in the links' pool.
    EXPECT_EQ(ExitSafePool<Link>::Pool().LiveBlocks(), links + 2);
    EXPECT_EQ(ExitSafePool<LinkStop>::Pool().LiveBlocks(), stops + 8);
    EXPECT_EQ(ExitSafePool<LinkConnection>::Pool().LiveBlocks(), joints + 3); // at b and at both bars
    line->Remove();
    EXPECT_EQ(ExitSafePool<Link>::Pool().LiveBlocks(), links);
    EXPECT_EQ(ExitSafePool<LinkStop>::Pool().LiveBlocks(), stops);
    EXPECT_EQ(ExitSafePool<LinkConnection>::Pool().LiveBlocks(), joints);

    void* first = ExitSafePool<Link>::Allocate(sizeof(Link));
    ExitSafePool<Link>::Deallocate(first, sizeof(Link));
    void* again = ExitSafePool<Link>::Allocate(sizeof(Link));
    EXPECT_EQ(again, first); // the freed block first
    void* bigger = ExitSafePool<Link>::Allocate(sizeof(Terminator));
    EXPECT_EQ(ExitSafePool<Link>::Pool().LiveBlocks(), links + 1);
    ExitSafePool<Link>::Deallocate(bigger, sizeof(Terminator));
    ExitSafePool<Link>::Deallocate(again, sizeof(Link));
    ExitSafePool<Link>::Deallocate(nullptr, sizeof(Link));
    EXPECT_EQ(ExitSafePool<Link>::Pool().LiveBlocks(), links);
}

TEST_F(NetworkFixture, StationsTrainsAndCarsComeFromTheirPoolsAndGoBack) {
    const std::size_t stations = ExitSafePool<Station>::Pool().LiveBlocks();
    const std::size_t trains = ExitSafePool<Train>::Pool().LiveBlocks();
    const std::size_t cars = ExitSafePool<Railcar>::Pool().LiveBlocks();
    Line* line = Through({At({0, 0}), At({200, 0})});
    EXPECT_EQ(ExitSafePool<Station>::Pool().LiveBlocks(), stations + 2);
    Train& train = TrainTest::StartOn(*line, AssetType::Locomotive, 2);
    ASSERT_EQ(train.RailcarCount(), 3);
    EXPECT_EQ(ExitSafePool<Train>::Pool().LiveBlocks(), trains + 1);
    // The locomotive is a car of the same size: the pool serves it too.
    static_assert(sizeof(Locomotive) == sizeof(Railcar));
    EXPECT_EQ(ExitSafePool<Railcar>::Pool().LiveBlocks(), cars + 3);
    // A car keeps its riders' container in place: they are seated and laid out as before.
    Railcar& car = *train.GetRailcar(1);
    car.Peeps().AddPeep(std::make_unique<Peep>(definition->GetTheme(), StationType::SQUARE, city->NextPeepId()), 1);
    EXPECT_EQ(car.PeepCount(), 1);
    EXPECT_EQ(car.Peeps().GetSlot(1)->Container(), &car.Peeps());
    line->Remove();
    EXPECT_EQ(ExitSafePool<Train>::Pool().LiveBlocks(), trains);
    EXPECT_EQ(ExitSafePool<Railcar>::Pool().LiveBlocks(), cars);
    city->Release();
    EXPECT_EQ(ExitSafePool<Station>::Pool().LiveBlocks(), stations);
}

TEST(LinkStorage, ReservedRoomComesFromThePoolAndGrowsOnTheHeap) {
    using Room = RoomPoolAllocator<int*, 4>;
    const FixedBlockPool& pool = Room::PoolFor(4);
    std::vector<int*, Room> list;
    list.reserve(4);
    const std::size_t live = pool.LiveBlocks();
    EXPECT_GE(live, 1u);
    int values[6] = {};
    for (int& v : values) {
        list.push_back(&v); // the fifth moves the list to the heap and gives its block back
    }
    EXPECT_EQ(pool.LiveBlocks(), live - 1);
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i], &values[i]);
    }
    std::vector<int*, Room> other;
    other.reserve(4);
    EXPECT_EQ(pool.LiveBlocks(), live);
}
