/*
 * Checks how stations, lines and trains become the graph that the route search walks, along with
 * the per-station estimate and the bit set of station slots that go with it. The fixture tests
 * place stations, run lines through them and put trains on those lines; the city's connectivity
 * update then turns this into connections, which are read back from the stations. Link states and
 * train speeds are set before that update, because it is what takes them in. An update with
 * nothing changed keeps the existing connections, so a test that wants new ones forces a rebuild.
 */
#include "RouteTestSupport.h"

#include "simulation/City.h"
#include "simulation/Station.h"
#include "simulation/routes/BitField128.h"

#include <gtest/gtest.h>

using RouteTest::RouteFixture;

namespace {

// Follows the hops from `first` as (start id, end id) pairs. A chain may be a cycle with no null
// at its end, so `limit` is what stops the walk there; a null `first` gives an empty list.
std::vector<std::pair<int, int>> Chain(AStarConnection* first, int limit = 10) {
    std::vector<std::pair<int, int>> hops;
    for (AStarConnection* hop = first; hop && static_cast<int>(hops.size()) < limit; hop = hop->NextConnection()) {
        hops.emplace_back(hop->Start()->Id(), hop->End()->Id());
    }
    return hops;
}

} // namespace

TEST_F(RouteFixture, AnOpenLineGivesFourHopsChainedIntoACycle) {
    Station* a = At({0, 0});
    Station* b = At({100, 0}, StationType::SQUARE);
    Station* c = At({200, 0}, StationType::TRIANGLE);
    Line* line = Through({a, b, c});
    Train& train = Run(line, line->GetItem(0), LineDirection::FORWARDS);
    city->UpdateConnectivity(timetable);

    AStarConnection* ab = Hop(a, b, train);
    ASSERT_NE(ab, nullptr);
    // A->B, B->C, C->B, B->A, and round again.
    std::vector<std::pair<int, int>> expected = {
        {a->Id(), b->Id()}, {b->Id(), c->Id()}, {c->Id(), b->Id()}, {b->Id(), a->Id()}, {a->Id(), b->Id()}};
    EXPECT_EQ(Chain(ab, 5), expected);
    // Equal ids could also come from a duplicate hop, so this compares pointers: four steps on
    // must be the very same object.
    EXPECT_EQ(ab->NextConnection()->NextConnection()->NextConnection()->NextConnection(), ab);
    EXPECT_EQ(a->ConnectionCount(), 1);
    EXPECT_EQ(b->ConnectionCount(), 2);
    // B's hops are sorted by end station id: to A before to C.
    EXPECT_EQ(b->GetConnection(0)->End(), a);
    EXPECT_EQ(b->Neighbours(), (std::vector<Station*>{a, c}));
    EXPECT_EQ(ab->Link(), line->GetItem(0));
    EXPECT_EQ(ab->Train(), &train);

    // No change, no rebuild: the same connection objects stay.
    int frame = city->LastConnectivityUpdateFrame();
    // The counter and the id are read before the forced rebuild, and the hop is fetched from A
    // again after it. The count goes up by one while the frame stays, so the frame number alone
    // cannot reveal a rebuild.
    long long rebuilds = city->ConnectivityRebuildCount();
    int oldId = ab->Id();
    city->UpdateConnectivity(timetable);
    EXPECT_EQ(a->GetConnection(0), ab);
    EXPECT_EQ(city->ConnectivityRebuildCount(), rebuilds);
    Rebuild();
    EXPECT_GT(a->GetConnection(0)->Id(), oldId + 3); // new connections, new ids
    EXPECT_EQ(city->LastConnectivityUpdateFrame(), frame);
    EXPECT_EQ(city->ConnectivityRebuildCount(), rebuilds + 1);
}

TEST_F(RouteFixture, LinkStatesShapeTheChain) {
    // The train's own link is being taken out of service: no hop for it, and the chain closes at B->C.
    Station* a = At({0, 0});
    Station* b = At({100, 0}, StationType::SQUARE);
    Station* c = At({200, 0}, StationType::TRIANGLE);
    Line* line = Through({a, b, c});
    Train& train = Run(line, line->GetItem(0), LineDirection::FORWARDS);
    // A->B and B->A both run over this link, so both disappear and A is left without connections,
    // while B still counts as a stop of the line.
    line->GetItem(0)->SetState(LinkState::MOTHBALLED);
    city->UpdateConnectivity(timetable);
    EXPECT_EQ(a->ConnectionCount(), 0);
    EXPECT_EQ(Chain(b->GetConnection(c, &train), 3),
              (std::vector<std::pair<int, int>>{{b->Id(), c->Id()}, {c->Id(), b->Id()}, {b->Id(), c->Id()}}));
    EXPECT_TRUE(b->IsConnectedToLine(*line));
    EXPECT_EQ(b->LineCount(), 1);

    // Nothing active yet: every hop is there, but the chain has an end.
    Station* d = At({0, 300});
    Station* e = At({100, 300}, StationType::SQUARE);
    Station* f = At({200, 300}, StationType::TRIANGLE);
    Line* pending = Through({d, e, f}, false);
    Train& waiting = Run(pending, pending->GetItem(0), LineDirection::FORWARDS);
    city->UpdateConnectivity(timetable);
    std::vector<std::pair<int, int>> all = {
        {d->Id(), e->Id()}, {e->Id(), f->Id()}, {f->Id(), e->Id()}, {e->Id(), d->Id()}};
    // The default limit of 10 matters here: a closed cycle would fill all ten places, so exactly
    // four hops prove that the last one has no successor.
    EXPECT_EQ(Chain(d->GetConnection(e, &waiting)), all);

    // A link with a dangling end gives no hop.
    Station* g = At({0, 600});
    Station* h = At({100, 600}, StationType::SQUARE);
    Line* open = Through({g, h});
    open->AppendLink(open->GetItem(0), LineDirection::FORWARDS, true);
    Run(open, open->GetItem(0), LineDirection::FORWARDS);
    city->UpdateConnectivity(timetable);
    EXPECT_EQ(g->ConnectionCount(), 1);
    EXPECT_EQ(h->ConnectionCount(), 1);
    // The dangling link hangs on the line past H; had it given a hop, H would have a second
    // connection beside the one back to G.
    EXPECT_EQ(h->GetConnection(0)->End(), g);
}

TEST_F(RouteFixture, TwoTrainsOfOneLineEachGetTheirOwnHops) {
    Station* a = At({0, 0});
    Station* b = At({100, 0}, StationType::SQUARE);
    Line* line = Through({a, b});
    Train& first = Run(line, line->GetItem(0), LineDirection::FORWARDS);
    Train& second = Run(line, line->GetItem(0), LineDirection::BACKWARDS);
    Line* other = Through({b, a});
    Run(other, other->GetItem(0), LineDirection::FORWARDS);
    city->UpdateConnectivity(timetable);

    // Three hops leave A for B: one for each train of the first line, whichever way it faces, and
    // one for the other line's train.
    EXPECT_EQ(a->ConnectionCount(), 3);
    EXPECT_EQ(a->GetConnection(b, &first)->Train(), &first);
    EXPECT_EQ(a->GetConnection(b, &second)->Train(), &second);
    EXPECT_EQ(a->GetConnection(line->GetItem(0), &second)->Train(), &second);
    // A lookup by link needs the train to run on that link's line, so this mix of one line's train
    // and the other's link finds nothing.
    EXPECT_EQ(a->GetConnection(other->GetItem(0), &first), nullptr);
    // Two lines at a; one line counted once even when it stops twice.
    EXPECT_EQ(a->LineCount(), 2);
    Line* loop = Through({a, b, a});
    (void)loop;
    // The new line has no train and no update follows, yet it counts at once; both its links touch
    // B, but it adds one to the two lines already there.
    EXPECT_EQ(b->LineCount(), 3);
}

TEST_F(RouteFixture, HeuristicIsTheStraightDistanceOverTheFastestTrain) {
    Station* a = At({0, 0});
    Station* b = At({300, 400}, StationType::SQUARE);
    Station* far = At({0, 1000}, StationType::SQUARE);
    Station* lonely = At({-60, -80}, StationType::TRIANGLE);
    Line* slow = Through({a, b});
    Line* fast = Through({a, far});
    timetable.trains[&Run(slow, slow->GetItem(0), LineDirection::FORWARDS)].speed = 50.0f;
    timetable.trains[&Run(fast, fast->GetItem(0), LineDirection::FORWARDS)].speed = 250.0f;
    city->UpdateConnectivity(timetable);
    int square = static_cast<int>(StationTypeIndex::SQUARE);
    // The nearest square is B, 500 away (300 across, 400 up), not the one at 1000. The divisor is
    // the fastest speed among the trains at A, 250, even though that train does not go to B, which
    // gives 2.
    EXPECT_FLOAT_EQ(a->GetHeuristic(square), 500.0f / 250.0f);
    EXPECT_FLOAT_EQ(b->GetHeuristic(square), 0.0f);
    // No train calls here, so there is no speed to divide by. B is 360 and 480 away, giving 360000
    // where the plain distance would be 600.
    EXPECT_FLOAT_EQ(lonely->GetHeuristic(square), (360.0f * 360.0f + 480.0f * 480.0f)); // no train: squared
    // A shape that no station has is answered with -1, which cannot be mistaken for the 0 of
    // already being there.
    EXPECT_FLOAT_EQ(a->GetHeuristic(static_cast<int>(StationTypeIndex::STAR)), -1.0f);
}

TEST(BitField128, HoldsStationSlotsAndIgnoresTheRest) {
    BitField128 bits;
    // These ids are the first and last bit of each 64-bit half, where a wrong shift or a wrong
    // choice of half would show.
    for (int id : {0, 63, 64, 127}) {
        bits.SetBit(id, true);
        EXPECT_TRUE(bits.IsBitSet(id)) << id;
    }
    bits.SetBit(128, true);
    bits.SetBit(-1, true);
    EXPECT_FALSE(bits.IsBitSet(128));
    // Ids 0 and 63 land in the low half, 64 and 127 in the high half, each as bit 0 and bit 63;
    // the writes to 128 and -1 added nothing.
    EXPECT_EQ(bits.low, (1ull << 63) | 1ull);
    EXPECT_EQ(bits.high, (1ull << 63) | 1ull);
    bits.SetBit(64, false);
    EXPECT_FALSE(bits.IsBitSet(64));
    bits.Clear();
    EXPECT_EQ(bits, BitField128{});
}

TEST(BitField128, ASingleSlotSetTestsAndAddsAsTheSlotDoes) {
    BitField128 some;
    for (int id : {1, 62, 65, 126}) {
        some.SetBit(id, true);
    }
    // Set slots, their unset neighbours around the 63/64 border, and ids outside 0..127. For the
    // last kind `Of` gives an empty set, so it intersects nothing and adding it changes nothing,
    // just as `SetBit` ignores them.
    for (int id : {-1, 0, 1, 62, 63, 64, 65, 126, 127, 128, 200}) {
        BitField128 one = BitField128::Of(id);
        EXPECT_EQ(some.Intersects(one), some.IsBitSet(id)) << id;
        BitField128 added = some;
        added.Add(one);
        BitField128 set = some;
        set.SetBit(id, true);
        EXPECT_EQ(added, set) << id;
    }
    EXPECT_EQ(BitField128::Of(128), BitField128{});
}

TEST_F(RouteFixture, RemovingAStationRebuildsTheNetworkBeforeItsNextUse) {
    Station* a = At({0, 0});
    Station* b = At({100, 0}, StationType::SQUARE);
    Station* c = At({200, 0}, StationType::SQUARE);
    Line* line = Through({a, b});
    Line* other = Through({a, c});
    Run(line, line->GetItem(0), LineDirection::FORWARDS);
    Run(other, other->GetItem(0), LineDirection::FORWARDS);
    city->UpdateConnectivity(timetable);
    ASSERT_EQ(a->ConnectionCount(), 2);
    // Removal only marks the network dirty; A's hop to B goes when the search updates connectivity
    // below, which has to come before the hops are read.
    city->RemoveStation(*b);
    EXPECT_TRUE(city->IsConnectivityDirty());
    astar.UpdateConnectivity(*city);
    ASSERT_EQ(a->ConnectionCount(), 1);
    EXPECT_EQ(a->GetConnection(0)->End(), c);
    Peep peep(nullptr, StationType::SQUARE, 1);
    AStarSearch& search = astar.FindPath(a, peep, nullptr, nullptr);
    ASSERT_TRUE(search.DidReachGoal());
    // B was a square as well and nearer to A, so reaching C shows that the search no longer sees
    // the removed station.
    EXPECT_EQ(search.Goal()->GetStation(), c);
}
