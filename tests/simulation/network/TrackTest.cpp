#include "simulation/network/Track.h"
#include "NetworkTestSupport.h"
#include "base/Constants.h"
#include "simulation/network/DirectedTrack.h"
#include "simulation/network/Link.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace NetTest;

namespace {

using C = CardinalDirection;

// The piece end points of a link in travel order: the first piece's start, then every piece's end.
std::vector<Vector2> Polyline(const Link& link) {
    std::vector<Vector2> points;
    for (Track* t = link.FirstTrack(); t; t = t->NextTrackOnLink()) {
        if (points.empty()) {
            points.push_back(t->Line().Start());
        }
        points.push_back(t->Line().End());
    }
    return points;
}

// Radius of the circle through three points.
float Circumradius(Vector2 a, Vector2 b, Vector2 c) {
    float ab = Vector2::Distance(a, b), bc = Vector2::Distance(b, c), ca = Vector2::Distance(c, a);
    float cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    return ab * bc * ca / (2.0f * std::abs(cross));
}

struct TrackFixture : NetworkFixture {
    int savedResolution = Constants::CIRCLE_RESOLUTION;
    void TearDown() override {
        Constants::CIRCLE_RESOLUTION = savedResolution;
        NetworkFixture::TearDown();
    }
    // One link from a to b, both stops configured by hand, tracks laid.
    Link& Configured(Vector2 a, LinkStopConfiguration startConfig, Vector2 b, LinkStopConfiguration endConfig) {
        Station* sa = At(a);
        Station* sb = At(b);
        Line* line = Through({sa, sb}, false);
        Link* link = line->FirstLink();
        link->Start().Configure(sa, startConfig);
        link->End().Configure(sb, endConfig);
        link->DirtyFootprint();
        link->GenerateTracks();
        return *link;
    }
};

TEST_F(TrackFixture, OppositeDirectionsGiveOneStraightPieceBetweenThePlatformPoints) {
    Link& link = Configured({0, 0}, {C::EAST, 1}, {200, 0}, {C::WEST, -1});
    std::vector<Vector2> points = Polyline(link);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_TRUE(Vector2::Distance(points[0], {0, -12}) < 1e-4f);
    EXPECT_TRUE(Vector2::Distance(points[1], {200, -12}) < 1e-4f);
    EXPECT_FALSE(link.AreTracksDirty());
    EXPECT_EQ(link.FirstTrack()->ToString(), "[Track: Start=(0, -12), End=(200, -12)]");
}

TEST_F(TrackFixture, ABendIsOneArcOfTheRadiusItsOffsetAndPlatformGive) {
    struct Case {
        float endY;
        int startPlatform;
        float radius;
    };
    // East out of the first station, south-west out of the second: the run turns north-east once.
    const Case cases[] = {
        {11.09f, 0, 12.0f}, // offset half of 22.17: half the radius
        {40.0f, 0, 24.0f},  // full bend
        {40.0f, 1, 36.0f},  // the start's outer platform widens it
        {40.0f, -1, 12.0f}, // ...its inner one narrows it (offset 28 keeps it unscaled)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endY + 100.0f * static_cast<float>(c.startPlatform));
        city->Release();
        MakeCity(false, true);
        Link& link = Configured({0, 0}, {C::EAST, c.startPlatform}, {300, c.endY}, {C::SOUTHWEST, 0});
        std::vector<Vector2> p = Polyline(link);
        int n = Constants::CIRCLE_RESOLUTION / 8;
        ASSERT_EQ(p.size(), static_cast<std::size_t>(n + 3)); // start, n + 1 arc points, end
        float startY = -12.0f * static_cast<float>(c.startPlatform);
        float cornerX = 300.0f - (c.endY - startY);
        // The arc leaves the straight run tangentially, r x tan 22.5 before the corner...
        EXPECT_NEAR(p[1].y, startY, 1e-3f);
        EXPECT_NEAR(p[1].x, cornerX - c.radius * 0.41421357f, 2e-3f);
        // ...and every arc point lies on one circle of the expected radius.
        EXPECT_NEAR(Circumradius(p[1], p[2], p[static_cast<std::size_t>(n + 1)]), c.radius, 0.01f);
        EXPECT_NEAR(Circumradius(p[2], p[3], p[4]), c.radius, 0.01f);
        EXPECT_TRUE(Vector2::Distance(p.back(), {300, c.endY}) < 1e-3f);
    }
}

TEST_F(TrackFixture, NoLateralOffsetMeansNoArc) {
    Link& link = Configured({0, 0}, {C::EAST, 0}, {300, 0}, {C::SOUTHWEST, 0});
    EXPECT_EQ(Polyline(link).size(), 2u);
}

TEST_F(TrackFixture, ArcResolutionFollowsTheCircleResolution) {
    Constants::CIRCLE_RESOLUTION = 64;
    Link& link = Configured({0, 0}, {C::EAST, 0}, {300, 40}, {C::SOUTHWEST, 0});
    EXPECT_EQ(Polyline(link).size(), 8u + 3u);
}

// a - b - c with a quarter turn at b: a curved reciprocal joint of weld radius 30.
struct JointFixture : TrackFixture {
    Link* first = nullptr;
    Link* second = nullptr;
    void Build(Vector2 from = {0, 0}) {
        Station* a = At(from);
        Station* b = At({200, 0});
        Station* c = At({200, -200});
        Line* line = Through({a, b, c});
        first = line->FirstLink()->NextLink() ? line->FirstLink() : nullptr;
        ASSERT_TRUE(first);
        second = first->NextLink();
        ASSERT_TRUE(second);
        first->Start().Configure(a, {C::EAST, 0});
        first->End().Configure(b, {C::WEST, 0});
        second->Start().Configure(b, {C::SOUTH, 0});
        second->End().Configure(c, {C::NORTH, 0});
        for (Link* l : {first, second}) {
            l->DirtyFootprint();
            l->GenerateTracks();
        }
    }
};

TEST_F(JointFixture, AReciprocalJointCutsBothLinksAndSharesItsCurve) {
    Build();
    ASSERT_EQ(first->End().WeldRadius(), 30.0f);
    // Cut 30 before the station; each weld runs half a radius from the cut towards it.
    EXPECT_TRUE(Vector2::Distance(first->LastTrack()->Line().End(), {170, 0}) < 1e-3f);
    LineSegment weld = first->End().Connection()->GetWeld(&first->End());
    EXPECT_TRUE(Vector2::Distance(weld.Start(), {170, 0}) < 1e-3f);
    EXPECT_TRUE(Vector2::Distance(weld.End(), {185, 0}) < 1e-3f);
    EXPECT_TRUE(Vector2::Distance(second->FirstTrack()->Line().Start(), {200, -30}) < 1e-3f);

    int straightFirst = first->TrackCount();
    int straightSecond = second->TrackCount();
    first->WeldTracks();
    second->WeldTracks();
    ASSERT_EQ(first->TrackCount(), straightFirst + 4);
    ASSERT_EQ(second->TrackCount(), straightSecond + 4);
    EXPECT_TRUE(first->LastTrack()->IsWeld());
    EXPECT_TRUE(second->FirstTrack()->IsWeld());
    // Both halves meet in the middle of the curve, where both stops sit.
    EXPECT_TRUE(Vector2::Distance(first->LastTrack()->Line().End(), second->FirstTrack()->Line().Start()) < 1e-3f);
    EXPECT_EQ(first->LastTrack()->EndStop(), &first->End());
    EXPECT_EQ(second->FirstTrack()->StartStop(), &second->Start());
    EXPECT_EQ(first->FirstTrack()->StartStop(), &first->Start());
    // The chain runs across the joint both ways.
    EXPECT_EQ(first->LastTrack()->NextTrack(), second->FirstTrack());
    EXPECT_EQ(second->FirstTrack()->PreviousTrack(), first->LastTrack());
    EXPECT_EQ(first->LastTrack()->NextContinuousTrack(), second->FirstTrack());
}

TEST_F(JointFixture, ALinkShorterThanItsWeldRadiiIsNotCut) {
    Build({180, 0}); // 20 long, radius 30 at b
    std::vector<Vector2> p = Polyline(*first);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_TRUE(Vector2::Distance(p[1], {200, 0}) < 1e-3f);
    // The weld starts at the platform point and points away from the link.
    LineSegment weld = first->End().Connection()->GetWeld(&first->End());
    EXPECT_TRUE(Vector2::Distance(weld.Start(), {200, 0}) < 1e-3f);
    EXPECT_TRUE(Vector2::Distance(weld.End(), {215, 0}) < 1e-3f);
}

TEST_F(JointFixture, PositionsWalkTheChainAndRunOnPastItsEnds) {
    Build();
    first->WeldTracks();
    second->WeldTracks();
    float total = first->Length() + second->Length();
    Track* last = second->LastTrack();
    TrackPosition beyond = first->FirstTrack()->GetPosition(total + 10.0f);
    ASSERT_EQ(beyond.GetTrack(), last);
    Vector2 expected = last->Line().End() + last->Line().Direction() * 10.0f;
    EXPECT_TRUE(Vector2::Distance(beyond.Position(), expected) < 1e-2f);
    TrackPosition before = last->GetPosition(-(total - last->Length()) - 5.0f);
    EXPECT_EQ(before.GetTrack(), first->FirstTrack());
    EXPECT_NEAR(before.TrackDistance(), -5.0f, 1e-2f);

    // Clamped to the link, both ways, from the middle of the second link's first straight piece.
    Track* middle = second->FirstTrack()->NextTrackOnLink();
    for (Track* t = second->FirstTrack(); t; t = t->NextTrackOnLink()) {
        if (!t->IsWeld()) {
            middle = t;
            break;
        }
    }
    bool exceeded = false;
    TrackPosition from(middle, middle->Length() / 2);
    TrackPosition forward = Track::GetTrackPositionForOffsetLimitedToLink(from, 1000.0f, exceeded);
    EXPECT_TRUE(exceeded);
    EXPECT_EQ(forward.GetTrack(), second->LastTrack());
    EXPECT_FLOAT_EQ(forward.TrackDistance(), second->LastTrack()->Length());
    TrackPosition backward = Track::GetTrackPositionForOffsetLimitedToLink(from, -1000.0f, exceeded);
    EXPECT_TRUE(exceeded);
    EXPECT_EQ(backward.GetTrack(), second->FirstTrack());
    EXPECT_FLOAT_EQ(backward.TrackDistance(), 0.0f);
    // Just into the previous link: still clamped to the start of this one, not its end.
    TrackPosition justBack =
        Track::GetTrackPositionForOffsetLimitedToLink(TrackPosition(second->FirstTrack(), 1.0f), -2.0f, exceeded);
    EXPECT_TRUE(exceeded);
    EXPECT_EQ(justBack.GetTrack(), second->FirstTrack());
    EXPECT_FLOAT_EQ(justBack.TrackDistance(), 0.0f);
    TrackPosition inside = Track::GetTrackPositionForOffsetLimitedToLink(from, 1.0f, exceeded);
    EXPECT_FALSE(exceeded);
    EXPECT_EQ(inside.GetTrack(), middle);
}

TEST_F(JointFixture, DirectedTracksRunBothWays) {
    Build();
    first->WeldTracks();
    second->WeldTracks();
    Track* t = first->LastTrack();
    DirectedTrack forwards(t, LineDirection::FORWARDS);
    DirectedTrack backwards(t, LineDirection::BACKWARDS);
    EXPECT_EQ(forwards.NextTrack(), DirectedTrack(second->FirstTrack(), LineDirection::FORWARDS));
    EXPECT_EQ(backwards.NextTrack(), DirectedTrack(t->PreviousTrack(), LineDirection::BACKWARDS));
    EXPECT_EQ(backwards.PreviousTrack(), DirectedTrack(second->FirstTrack(), LineDirection::BACKWARDS));
    EXPECT_TRUE(Vector2::Distance(backwards.GetPosition(0.0f).Position(), t->Line().End()) < 1e-3f);
    EXPECT_EQ(forwards.GetHashCode(), t->Id());
    EXPECT_EQ(backwards.GetHashCode(), -t->Id());
    EXPECT_FALSE(forwards == backwards);
    DirectedTrack flipped = backwards;
    flipped.Reverse();
    EXPECT_EQ(flipped, forwards);
    EXPECT_EQ(DirectedTrack::Null(), DirectedTrack(nullptr, LineDirection::BACKWARDS));
    EXPECT_EQ(DirectedTrack::Null().Length(), 0.0f);
    EXPECT_EQ(DirectedTrack(second->LastTrack(), LineDirection::FORWARDS).NextTrack(), DirectedTrack::Null());
}

} // namespace

TEST_F(JointFixture, AOneWayJointLaysTheWholeCurveOnTheLinkThatHoldsIt) {
    Build();
    // The second link's start lets go of the joint and keeps it only as an inbound one: the first link's end
    // alone holds it, so the whole curve (8 pieces) goes onto the first link and none onto the second.
    LinkStop& start = second->Start();
    LinkConnection* joint = start.Connection();
    ASSERT_TRUE(joint);
    start.RemoveConnection(joint);
    start.AddInboundConnection(joint);
    ASSERT_FALSE(joint->IsReciprocal());
    for (Link* l : {first, second}) {
        l->DirtyFootprint();
        l->GenerateTracks();
    }
    int straightFirst = first->TrackCount();
    int straightSecond = second->TrackCount();
    first->WeldTracks();
    second->WeldTracks();
    EXPECT_EQ(first->TrackCount(), straightFirst + 8);
    EXPECT_EQ(second->TrackCount(), straightSecond);
    EXPECT_TRUE(first->LastTrack()->IsWeld());
    EXPECT_FALSE(second->FirstTrack()->IsWeld());
}

// A piece reads its direction and length from copies taken when it is made: they and the points worked out
// from them must be the segment's own to the bit, whatever the segment's slope and size.
TEST(TrackGeometry, APieceGivesItsSegmentsDirectionLengthAndPointsToTheBit) {
    const LineSegment segments[] = {
        LineSegment({0, 0}, {100, 0}),
        LineSegment({3.7f, -1.1f}, {3.7f, 250.3f}),
        LineSegment({-12.5f, 7.25f}, {91.3f, -44.1f}),
        LineSegment({1000.1f, 999.9f}, {1000.2f, 1000.05f}),
        LineSegment({-5000, 4000}, {6000.5f, -3000.25f}),
    };
    auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
    for (const LineSegment& segment : segments) {
        SCOPED_TRACE(segment.ToString());
        Track piece(nullptr, segment);
        EXPECT_EQ(bits(piece.Length()), bits(segment.Length()));
        EXPECT_EQ(bits(piece.Direction().x), bits(segment.Direction().x));
        EXPECT_EQ(bits(piece.Direction().y), bits(segment.Direction().y));
        for (float along : {-17.3f, 0.0f, 0.1f, segment.Length() * 0.37f, segment.Length(), segment.Length() + 5.5f}) {
            Vector2 point = TrackPosition(&piece, along).Position();
            Vector2 expected = segment.GetPosition(along);
            EXPECT_EQ(bits(point.x), bits(expected.x));
            EXPECT_EQ(bits(point.y), bits(expected.y));
        }
    }
}
