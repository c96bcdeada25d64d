/*
 * Exercises a link paired with a travel direction on straight lines built from a row of stations.
 * The fixture collects the line's links in order, leaving out the end bars, and each test calls
 * Build before it names them. Two tests fix the order of a traversal and what the visitor's
 * answers do to its result and recorded list; the last fixes how reversing the direction swaps
 * ends, neighbours, tracks and distances.
 */
#include "simulation/network/DirectedLink.h"
#include "NetworkTestSupport.h"
#include "simulation/network/Link.h"

#include <gtest/gtest.h>

#include <vector>

using namespace NetTest;

namespace {

using DL = DirectedLink;
constexpr LineDirection F = LineDirection::FORWARDS;
constexpr LineDirection B = LineDirection::BACKWARDS;

struct DirectedLinkFixture : NetworkFixture {
    std::vector<Link*> links;
    Line* line = nullptr;
    // Call it once per test, because it appends to `links`. Stations stand 200 apart, and n of
    // them give n - 1 entries: four stations give three links.
    void Build(int stations) {
        std::vector<Station*> list;
        for (int i = 0; i < stations; ++i) {
            list.push_back(At({200.0f * static_cast<float>(i), 0.0f}));
        }
        line = Through(list);
        for (Link* l = line->FirstLink(); l; l = l->NextLink()) {
            if (!l->IsTerminator()) {
                links.push_back(l);
            }
            if (l == line->FirstLink()->LastLink()) {
                break;
            }
        }
    }
};

TEST_F(DirectedLinkFixture, WalksTurnBackAtTheLineEndsAndStopBeforeRepeating) {
    Build(2);
    ASSERT_EQ(links.size(), 1u);
    std::vector<DL> visited;
    EXPECT_FALSE(DL(links[0], F).TraverseAll(&visited));
    EXPECT_EQ(visited, (std::vector<DL>{DL(links[0], F), DL(links[0], B)})); // never onto an end bar
}

TEST_F(DirectedLinkFixture, TraverseAnswersSuccessAndFallback) {
    Build(4);
    ASSERT_EQ(links.size(), 3u);
    Link *x = links[0], *y = links[1], *z = links[2];
    std::vector<DL> all;
    EXPECT_FALSE(DL(x, F).TraverseAll(&all));
    EXPECT_EQ(all, (std::vector<DL>{DL(x, F), DL(y, F), DL(z, F), DL(z, B), DL(y, B), DL(x, B)}));

    // The walk ends at the first Success; one given no list may walk again inside its search.
    std::vector<DL> visited;
    std::vector<DL> inner;
    // Starting at y, the walk turns back after z and succeeds on y backwards, so it never reaches
    // x. The inner walk begins while the outer one stands on z and must make all six steps without
    // disturbing it.
    EXPECT_TRUE(DL(y, F).Traverse(nullptr, [&](const DL& d) {
        visited.push_back(d);
        if (d == DL(z, F)) {
            EXPECT_FALSE(DL(x, F).Traverse(nullptr, [&](const DL& e) {
                inner.push_back(e);
                return LinkTraversalResult::Continue;
            }));
        }
        return d == DL(y, B) ? LinkTraversalResult::Success : LinkTraversalResult::Continue;
    }));
    EXPECT_EQ(visited, (std::vector<DL>{DL(y, F), DL(z, F), DL(z, B), DL(y, B)}));
    EXPECT_EQ(inner, all);

    // Fallback at the third and never Success: true, cut back to three.
    int calls = 0;
    std::vector<DL> fallback;
    // Only the third call equals 3, so any later answer is Continue and the fallback alone decides
    // the result.
    EXPECT_TRUE(DL(x, F).Traverse(&fallback, [&](const DL&) {
        return ++calls == 3 ? LinkTraversalResult::Fallback : LinkTraversalResult::Continue;
    }));
    EXPECT_EQ(fallback, (std::vector<DL>{DL(x, F), DL(y, F), DL(z, F)}));
}

TEST_F(DirectedLinkFixture, IdentityEndsAndPositionsFollowTheDirection) {
    Build(3);
    ASSERT_EQ(links.size(), 2u);
    Link* x = links[0];
    Link* y = links[1];
    EXPECT_EQ(DL(nullptr, F), DL(nullptr, B));
    EXPECT_FALSE(DL(x, F) == DL::Null());
    EXPECT_FALSE(DL(x, F) == DL(x, B));
    EXPECT_EQ(DL(x, B).GetHashCode(), -x->Id());
    EXPECT_EQ(DL(x, B).Start(), &x->End());
    EXPECT_EQ(DL(x, B).End(), &x->Start());
    EXPECT_EQ(DL(y, B).NextLink(), DL(x, B));
    EXPECT_EQ(DL(x, B).PreviousLink(), DL(y, B));
    EXPECT_EQ(DL(x, B).LastLink(), DL(x, B));
    EXPECT_EQ(DL(x, F).LastLink(), DL(y, F));
    if (x->AreTracksDirty()) {
        x->GenerateTracks();
    }
    ASSERT_TRUE(x->LastTrack());
    EXPECT_EQ(DL(x, B).FirstTrack(), DirectedTrack(x->LastTrack(), B));
    // Distance counts from the directed start, so 0 on the backwards link is the far end of its
    // last track.
    TrackPosition atEnd = DL(x, B).GetTrackPosition(0.0f);
    EXPECT_EQ(atEnd.GetTrack(), x->LastTrack());
    EXPECT_NEAR(atEnd.TrackDistance(), x->LastTrack()->Length(), 1e-3f);
    // The direction passed is relative to the directed link: F along a backwards link comes out as
    // B.
    EXPECT_EQ(DL(x, B).PrepareTrackCursor(atEnd, F).Direction(), B);
    EXPECT_EQ(DL(x, F).PrepareTrackCursor(atEnd, F).Direction(), F);
}

} // namespace
