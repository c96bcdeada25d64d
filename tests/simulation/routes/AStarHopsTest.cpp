// A station's hop table, which the route search walks instead of its connection list, follows the list through
// every rebuild of the network.

#include "simulation/RouteTestSupport.h"

#include "simulation/City.h"
#include "simulation/Station.h"

#include <gtest/gtest.h>

namespace {

// The table holds the station's connections in their order, and each hop's group ends where the run of hops
// with its end station and line ends.
void ExpectHopsFollowConnections(const Station& station) {
    const AStarHops& hops = station.Hops();
    ASSERT_EQ(hops.Count(), station.ConnectionCount()) << "station " << station.Id();
    for (int i = 0; i < hops.Count(); ++i) {
        const AStarConnection* connection = station.GetConnection(i);
        EXPECT_EQ(hops[i].connection, connection);
        EXPECT_EQ(hops[i].end, connection->End());
        EXPECT_EQ(hops[i].endId, connection->End()->Id());
        EXPECT_EQ(hops[i].line, connection->Link()->GetLine());
        EXPECT_EQ(hops[i].train, connection->Train());
        int groupEnd = i + 1;
        while (groupEnd < station.ConnectionCount() && station.GetConnection(groupEnd)->End() == connection->End() &&
               station.GetConnection(groupEnd)->Link()->GetLine() == connection->Link()->GetLine()) {
            ++groupEnd;
        }
        EXPECT_EQ(hops[i].groupEnd, groupEnd) << "station " << station.Id() << " hop " << i;
        EXPECT_EQ(connection->HopIndex(), i) << "station " << station.Id();
        int groupStart = i;
        while (groupStart > 0 && hops[groupStart - 1].groupEnd == groupEnd) {
            --groupStart;
        }
        bool alone = true;
        for (int j = groupStart; j < groupEnd; ++j) {
            alone = alone && (j == i || hops[j].train != connection->Train());
        }
        // A hop's group only ever shrinks (an insert may split a run when two lines share an index), so "only
        // hop" may stay unsaid of a hop that has become one; it is never said of a hop that is not.
        if (connection->IsItsTrainsOnlyHopInGroup()) {
            EXPECT_TRUE(alone) << "station " << station.Id() << " hop " << i;
        }
    }
}

using HopTable = RouteTest::RouteFixture;

TEST_F(HopTable, FollowsTheConnectionsThroughLineChanges) {
    Station* a = At({0, 0});
    Station* b = At({100, 0}, StationType::SQUARE);
    Station* c = At({200, 0}, StationType::TRIANGLE);
    Line* line = Through({a, b, c});
    Run(line, line->GetItem(0), LineDirection::FORWARDS);
    Run(line, line->GetItem(1), LineDirection::BACKWARDS);
    Rebuild();
    for (const Station* station : {a, b, c}) {
        ExpectHopsFollowConnections(*station);
    }
    // A train with two hops from B to A on one line (as a line edited under it may have): both say so, the
    // hops of the other trains do not.
    const AStarConnection* ba = b->GetConnection(a, line->GetTrain(0));
    ASSERT_NE(ba, nullptr);
    const AStarConnection* again = b->AddConnection(a, ba->Link(), ba->Train());
    ExpectHopsFollowConnections(*b);
    EXPECT_FALSE(ba->IsItsTrainsOnlyHopInGroup());
    EXPECT_FALSE(again->IsItsTrainsOnlyHopInGroup());
    EXPECT_TRUE(b->GetConnection(a, line->GetTrain(1))->IsItsTrainsOnlyHopInGroup());
    Rebuild();

    int before = b->Hops().Count();

    // A second line and a third train: the table grows with the list, groups split by line.
    Line* other = Through({c, b, a});
    Run(other, other->GetItem(0), LineDirection::FORWARDS);
    Rebuild();
    EXPECT_GT(b->Hops().Count(), before);
    for (const Station* station : {a, b, c}) {
        ExpectHopsFollowConnections(*station);
    }

    // No train runs any more: every rebuilt table is empty.
    timetable.trains.clear();
    Rebuild();
    for (const Station* station : {a, b, c}) {
        EXPECT_EQ(station->Hops().Count(), 0);
        ExpectHopsFollowConnections(*station);
    }
}

} // namespace
