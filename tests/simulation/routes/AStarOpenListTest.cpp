// The search's open list takes each new state where the library's binary search would put it, with the same
// comparisons: AStarNode::CompareTo is no strict order (nearly equal f counts as equal), so another search could
// find another place, and a state without a heuristic logs at every comparison. And a copy of a state (a
// remembered route keeps them) takes everything but its links into the search.

#include "TestSupport.h"
#include "simulation/RouteTestSupport.h"
#include "simulation/routes/AStar.h"
#include "simulation/routes/AStarNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

int MissingHeuristicLines(const RecordingLog& log) {
    std::vector<std::string> texts = log.Texts();
    return static_cast<int>(std::count(texts.begin(), texts.end(), "Heuristic not calculated."));
}

void InsertAsTheLibrary(std::vector<AStarNode*>& list, AStarNode* node) {
    auto worseFirst = [](const AStarNode* a, const AStarNode* b) { return a->CompareTo(*b) > 0; };
    list.insert(std::upper_bound(list.begin(), list.end(), node, worseFirst), node);
}

} // namespace

TEST(AStarOpenList, TakesEachStateWhereTheLibrarysSearchPutsItAndLogsAsOften) {
    LogCapture log;
    // Depths 0 to 3 come from chains of parents.
    std::array<AStarNode, 4> depthOf;
    for (std::size_t d = 1; d < depthOf.size(); ++d) {
        depthOf[d].InitialiseNeighbour(nullptr, nullptr, BitField128::Of(0), nullptr, 0, depthOf[d - 1], AStarCost{}, 0,
                                       0.0f);
    }
    // Costs a hair apart (1e-6 of 10 is 1e-5), so that runs of states compare equal in a chain but not end to
    // end, and a few far off.
    const float times[] = {10.0f, 10.000002f, 10.000005f, 10.000009f, 10.000015f, 10.00003f, 20.0f, 0.0f};
    const float heuristics[] = {0.0f, 0.0f, 0.0f, 1e-6f, -1.0f};
    std::mt19937 random(20260101u);
    std::uniform_int_distribution<int> pickTime(0, 7);
    std::uniform_int_distribution<int> pickHeuristic(0, 4);
    std::uniform_int_distribution<int> pickDepth(0, 2);
    for (int round = 0; round < 200; ++round) {
        std::vector<std::unique_ptr<AStarNode>> states;
        std::vector<AStarNode*> expected;
        std::vector<AStarNode*> found;
        for (int n = 0; n < 40; ++n) {
            states.push_back(std::make_unique<AStarNode>());
            AStarNode& state = *states.back();
            state.InitialiseNeighbour(nullptr, nullptr, BitField128::Of(0), nullptr, 0,
                                      depthOf[static_cast<std::size_t>(pickDepth(random))],
                                      AStarCost{times[pickTime(random)], 0.0f}, 0, heuristics[pickHeuristic(random)]);
            log->Clear();
            InsertAsTheLibrary(expected, &state);
            int expectedLines = MissingHeuristicLines(*log);
            log->Clear();
            AStarSearch::InsertWorstFirst(found, &state);
            ASSERT_EQ(MissingHeuristicLines(*log), expectedLines) << "round " << round << " state " << n;
            ASSERT_EQ(found, expected) << "round " << round << " state " << n;
        }
    }
}

using AStarNodeCopy = RouteTest::RouteFixture;

TEST_F(AStarNodeCopy, TakesEverythingButTheLinksIntoItsSearchAndOwnsItsExtraCosts) {
    Station* station = At({0, 0});
    AStarNode parent;
    AStarNode state;
    state.InitialiseNeighbour(nullptr, station, BitField128::Of(3), nullptr, 42, parent, AStarCost{5.0f, 2.0f}, 1,
                              0.5f);
    AStarNode copy(state);
    EXPECT_EQ(copy.Parent(), nullptr);
    EXPECT_EQ(copy.GetStation(), station);
    EXPECT_EQ(copy.CacheIndex(), 42u);
    EXPECT_EQ(copy.Depth(), 1);
    EXPECT_EQ(copy.PickupDepth(), 1);
    EXPECT_FLOAT_EQ(copy.F(), 7.5f);
    EXPECT_EQ(copy.VisitedStationIds(), state.VisitedStationIds());
    EXPECT_EQ(copy.ExtraCosts(), "");

    // Extra costs are copied, not shared, and go when a state without them is copied over.
    std::map<std::string, float> costs{{"crowding", 1.5f}};
    AStarNode costly;
    costly.Initialise(nullptr, station, nullptr, nullptr, AStarCost{}, -1, &costs);
    const std::string costlyText = costly.ExtraCosts();
    ASSERT_NE(costlyText, "");
    AStarNode costlyCopy(costly);
    EXPECT_EQ(costlyCopy.ExtraCosts(), costlyText);
    copy = costly;
    EXPECT_EQ(copy.ExtraCosts(), costlyText);
    const AStarNode& same = copy;
    copy = same;
    EXPECT_EQ(copy.ExtraCosts(), costlyText);
    copy = state;
    EXPECT_EQ(copy.ExtraCosts(), "");
    EXPECT_EQ(costly.ExtraCosts(), costlyText);
}
