#include "network/TrackCursor.h"
#include "NetworkTestSupport.h"
#include "network/Link.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace NetTest;

namespace {

// One link laid by hand along (0, 0) -> (100, 0) -> (100, 100): an L of two pieces.
struct CursorFixture : NetworkFixture {
    Link* link = nullptr;
    Track* first = nullptr;
    Track* second = nullptr;
    void SetUp() override {
        NetworkFixture::SetUp();
        Line* line = Through({At({0, 0}), At({100, 100})}, false);
        link = line->FirstLink();
        link->ClearTracks();
        first = &link->AddTrack(LineSegment({0, 0}, {100, 0}));
        second = &link->AddTrack(LineSegment({100, 0}, {100, 100}));
    }
};

TEST_F(CursorFixture, MovesAlongTheTracksAndBouncesAtADeadEnd) {
    TrackCursor forwards(TrackPosition(second, 50.0f), LineDirection::FORWARDS);
    EXPECT_EQ(forwards.Move(20.0f, DirectedTrack::Null(), false), TrackPosition(second, 30.0f));
    EXPECT_EQ(forwards.Move(-10.0f, DirectedTrack::Null(), false), TrackPosition(second, 40.0f));
    // Over the corner onto the first piece, heading kept.
    TrackPosition across = forwards.Move(60.0f, DirectedTrack::Null(), false);
    EXPECT_EQ(across.GetTrack(), first);
    EXPECT_FLOAT_EQ(across.TrackDistance(), 80.0f);
    EXPECT_EQ(forwards.Direction(), LineDirection::FORWARDS);
    // 10 past the first piece's start, which has nothing before it: back 10 with the heading reversed.
    TrackPosition bounced = forwards.Move(90.0f, DirectedTrack::Null(), false);
    EXPECT_EQ(bounced, TrackPosition(first, 10.0f));
    EXPECT_EQ(forwards.Direction(), LineDirection::BACKWARDS);
    // Heading backwards a positive move goes towards the end: past the far end it turns again.
    TrackPosition farEnd = forwards.Move(200.0f, DirectedTrack::Null(), false);
    EXPECT_EQ(farEnd.GetTrack(), second);
    EXPECT_FLOAT_EQ(farEnd.TrackDistance(), 90.0f);
    EXPECT_EQ(forwards.Direction(), LineDirection::FORWARDS);
}

TEST_F(CursorFixture, AContinuousOnlyMoveStopsPastTheEndOfTheLine) {
    TrackCursor cursor(TrackPosition(first, 10.0f), LineDirection::FORWARDS);
    TrackPosition stopped = cursor.Move(25.0f, DirectedTrack::Null(), true);
    EXPECT_EQ(stopped, TrackPosition(first, -15.0f));
    EXPECT_EQ(cursor.Direction(), LineDirection::FORWARDS);
}

TEST_F(CursorFixture, ChordMovesLandAtTheStraightLineDistance) {
    TrackCursor straight(TrackPosition(first, 50.0f), LineDirection::FORWARDS);
    EXPECT_EQ(straight.MoveAlongChord(20.0f, DirectedTrack::Null()).TrackDistance(), 30.0f);

    // From (100, 10) a chord of 50 cuts the corner and lands on the first piece.
    TrackCursor corner(TrackPosition(second, 10.0f), LineDirection::FORWARDS);
    TrackPosition landed = corner.MoveAlongChord(50.0f, DirectedTrack::Null());
    ASSERT_EQ(landed.GetTrack(), first);
    EXPECT_NEAR(landed.TrackDistance(), 100.0f - std::sqrt(2500.0f - 100.0f), 1e-3f);
    EXPECT_NEAR(Vector2::Distance(landed.Position(), {100, 10}), 50.0f, 1e-3f);

    // Past the start of the line the chord lies on the first piece's extension.
    TrackCursor rear(TrackPosition(first, 5.0f), LineDirection::FORWARDS);
    EXPECT_NEAR(rear.MoveAlongChord(20.0f, DirectedTrack::Null()).TrackDistance(), -15.0f, 1e-3f);
    // Heading backwards the rear is towards the end of the line.
    TrackCursor back(TrackPosition(second, 95.0f), LineDirection::BACKWARDS);
    EXPECT_NEAR(back.MoveAlongChord(20.0f, DirectedTrack::Null()).TrackDistance(), 115.0f, 1e-3f);
}

TEST_F(CursorFixture, PositionsFindTheStopsAroundThem) {
    second->SetEndStop(&link->End());
    first->SetStartStop(&link->Start());
    float distance = 0.0f;
    EXPECT_EQ(TrackPosition(second, 95.0f).GetNextStop(distance), &link->End());
    EXPECT_FLOAT_EQ(distance, 5.0f);
    EXPECT_EQ(TrackPosition(first, 40.0f).GetNextStop(distance), &link->End());
    EXPECT_FLOAT_EQ(distance, 160.0f);
    EXPECT_EQ(TrackPosition(second, 101.0f).GetNextStop(distance), nullptr); // already beyond it
    EXPECT_FLOAT_EQ(distance, -1.0f);
    EXPECT_EQ(TrackPosition(second, 30.0f).GetPreviousStop(distance), &link->Start());
    EXPECT_FLOAT_EQ(distance, 130.0f);
    EXPECT_FLOAT_EQ(TrackPosition(second, 30.0f).LinkDistance(), 130.0f);
    EXPECT_EQ(TrackPosition(second, {100, 30}), TrackPosition(second, 30.0f));
    EXPECT_EQ(TrackPosition(first, 1.0f), TrackPosition(first, 1.0f));
    EXPECT_FALSE(TrackPosition(first, 1.0f) == TrackPosition(second, 1.0f));
}

} // namespace
