/*
 * Joins the end of one link to the start of another at a shared station and checks what the joint
 * reports: whether trains can run through, how wide the weld is and which curve it follows. Most
 * tests build the joint by hand through the fixture's Join, which fixes platforms and link states
 * first. The last one lets LinkConnection::Connect find the shared station between a running line
 * and a link being drawn.
 */
#include "simulation/network/LinkConnection.h"

#include "NetworkTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Holds two links of one line that meet at station s. Join works on the members x and y, so a test
// that wants a new pair reassigns them before calling it.
struct ConnectionFixture : NetTest::NetworkFixture {
    Station* s = nullptr;
    Line* line = nullptr;
    Link* x = nullptr;
    Link* y = nullptr;
    void SetUp() override {
        // The base set-up comes first because At and city are used right after it.
        NetworkFixture::SetUp();
        s = At({0, 0});
        line = city->AddLine(s, -1, false, nullptr);
        x = line->FirstLink();
        y = line->AddLink(s, LineDirection::BACKWARDS);
    }
    // x arrives at s by its end stop, y leaves s by its start stop.
    LinkConnection* Join(LinkStopConfiguration xEnd, LinkStopConfiguration yStart, LinkState state) {
        // Platforms and states are in place before the joint is created, as the weld radius
        // depends on both. The joint is then handed to both stops, so that either side leads to
        // it.
        x->End().Configure(s, xEnd);
        y->Start().Configure(s, yStart);
        x->SetState(state);
        y->SetState(state);
        LinkConnection* joint = LinkConnection::Create(&x->End(), &y->Start());
        x->End().SetConnection(joint);
        y->Start().SetConnection(joint);
        return joint;
    }
};

} // namespace

// Directions point away from the station, so opposite ones mean no turn. The turn is 180 degrees
// less the angle between them: NORTH and SOUTHEAST are 135 apart and turn by 45, while NORTH and
// NORTHEAST are 45 apart and would turn by 135. Up to 90 counts as continuous.
TEST_F(ConnectionFixture, ContinuityTable) {
    struct Case {
        CardinalDirection a, b;
        bool continuous;
    } cases[] = {
        {CardinalDirection::NORTH, CardinalDirection::SOUTH, true},     // straight through
        {CardinalDirection::NORTH, CardinalDirection::SOUTHEAST, true}, // 45 degrees
        {CardinalDirection::NORTH, CardinalDirection::EAST, true},      // 90 degrees
        {CardinalDirection::NORTH, CardinalDirection::NORTHEAST, false},
        {CardinalDirection::NORTH, CardinalDirection::NORTH, false},
        {CardinalDirection::WEST, CardinalDirection::NORTHEAST, true},
    };
    LinkConnection* joint = Join({}, {}, LinkState::ACTIVE);
    for (const Case& c : cases) {
        // The joint stays the same while the stops turn, so IsContinuous has to follow their
        // current directions.
        x->End().SetDirection(c.a);
        y->Start().SetDirection(c.b);
        EXPECT_EQ(joint->IsContinuous(), c.continuous) << EnumName(c.a) << " " << EnumName(c.b);
    }
    // The last case left a continuous pair, so the false seen here comes from the explicit setting
    // and not from the directions.
    joint->SetIsContinuous(false);
    EXPECT_FALSE(joint->IsContinuous());
    EXPECT_EQ(joint->GetOtherStop(&x->End()), &y->Start());
    // The start of x is no part of this joint. Such a stop gets index -1 and a null weld instead
    // of a failure.
    EXPECT_EQ(joint->GetStopIndex(&x->Start()), -1);
    EXPECT_TRUE(joint->GetWeld(&x->Start()).IsNull());
}

TEST_F(ConnectionFixture, WeldRadii) {
    // A radius of 30 needs active links whose stops lie apart and do not turn back on themselves.
    // The last case repeats the right angle of the third with pending links and drops to 0.
    struct Case {
        LinkStopConfiguration a, b;
        LinkState state;
        float radius;
    } cases[] = {
        {{CardinalDirection::EAST, 0}, {CardinalDirection::WEST, 0}, LinkState::ACTIVE, 0.0f},   // same point
        {{CardinalDirection::EAST, 1}, {CardinalDirection::WEST, 1}, LinkState::ACTIVE, 30.0f},  // other platforms
        {{CardinalDirection::NORTH, 0}, {CardinalDirection::EAST, 0}, LinkState::ACTIVE, 30.0f}, // 90 degrees
        {{CardinalDirection::NORTH, 0}, {CardinalDirection::NORTH, 0}, LinkState::ACTIVE, 0.0f}, // turns back
        {{CardinalDirection::NORTH, 0}, {CardinalDirection::EAST, 0}, LinkState::PENDING, 0.0f},
    };
    for (const Case& c : cases) {
        // Each case gets new links, so no joint or state carries over from the one before.
        x = line->AddLink(s, LineDirection::FORWARDS);
        y = line->AddLink(s, LineDirection::BACKWARDS);
        LinkConnection* joint = Join(c.a, c.b, c.state);
        EXPECT_FLOAT_EQ(joint->WeldRadius(), c.radius) << c.a.ToString() << " " << c.b.ToString();
        EXPECT_FLOAT_EQ(x->End().WeldRadius(), c.radius);
    }
}

TEST_F(ConnectionFixture, WeldSplineRunsThroughBothHandles) {
    LinkConnection* joint = Join({CardinalDirection::WEST, 0}, {CardinalDirection::NORTH, 0}, LinkState::ACTIVE);
    // Without welds there is no curve to give.
    EXPECT_FALSE(joint->GetWeldSpline(&x->End()));
    joint->SetWeld(&x->End(), LineSegment({-30, 0}, {-15, 0}));
    joint->SetWeld(&y->Start(), LineSegment({0, 30}, {0, 15}));
    std::optional<Spline> curve = joint->GetWeldSpline(&x->End());
    ASSERT_TRUE(curve);
    // The curve starts at the stop that was asked for: its weld is read outer point first, then
    // handle. The other weld is read in reverse, (0, 15) before (0, 30), so the curve ends at that
    // stop's outer point.
    EXPECT_EQ(curve->GetControlPoint(0), Vector2(-30, 0));
    EXPECT_EQ(curve->GetControlPoint(1), Vector2(-15, 0));
    EXPECT_EQ(curve->GetControlPoint(2), Vector2(0, 15));
    EXPECT_EQ(curve->GetControlPoint(3), Vector2(0, 30));
    EXPECT_FALSE(joint->GetWeldSpline(&x->Start()));
}

TEST_F(ConnectionFixture, ConnectKeepsTheRunningSidesJoint) {
    Station* a = At({0, 0});
    Station* b = At({100, 0});
    Station* c = At({200, 0});
    Line* run = Through({a, b, c});
    Link* first = run->FirstActiveLink();
    Link* second = first->NextLink();
    ASSERT_TRUE(second);
    LinkConnection* running = first->End().Connection();
    // Reciprocal means that both stops name this joint as their connection.
    ASSERT_TRUE(running && running->IsReciprocal());

    // A link being drawn that ends at b, joined to the running link that leaves b.
    Link* drawn = run->AddLink(b, LineDirection::BACKWARDS);
    ASSERT_EQ(drawn->State(), LinkState::DANGLING);
    ASSERT_TRUE(LinkConnection::Connect(*second, *drawn));
    EXPECT_EQ(second->Start().Connection(), running); // unchanged
    // The running stop keeps its own connection and lists the new joint as inbound. As just the
    // drawn link names the branch as its connection, the branch is not reciprocal.
    ASSERT_EQ(second->Start().InboundConnectionCount(), 1);
    LinkConnection* branch = second->Start().GetInboundConnection(0);
    EXPECT_EQ(drawn->End().Connection(), branch);
    EXPECT_FALSE(branch->IsReciprocal());

    // This link starts at (0, 300), while the other one joins a and b. With no common station,
    // Connect returns false and must leave the stop untouched.
    Station* far = At({0, 300});
    Link* loose = run->AddLink(far, LineDirection::FORWARDS);
    EXPECT_FALSE(LinkConnection::Connect(*loose, *first)); // nothing shared
    EXPECT_EQ(loose->Start().Connection(), nullptr);
    EXPECT_EQ(loose->Start().InboundConnectionCount(), 0);
}
