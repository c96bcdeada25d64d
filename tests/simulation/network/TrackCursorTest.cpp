#include "simulation/network/TrackCursor.h"
#include "NetworkTestSupport.h"
#include "TestSupport.h"
#include "math/Circle.h"
#include "math/PlaneGeometry.h"
#include "simulation/network/Link.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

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

// A link whose tracks wait to be laid keeps a provisional piece that need not meet the next one (a carriage put
// on such a train found no chord on the pieces behind and asserted): the chord then lies on the extension of the
// last piece that joins on.
TEST_F(NetworkFixture, AChordOverPiecesThatDoNotJoinLiesOnTheLastThatDoes) {
    Line* line = Through({At({0, 0}), At({200, 40})}, false);
    Link* link = line->FirstLink();
    link->ClearTracks();
    Track* first = &link->AddTrack(LineSegment({0, 0}, {100, 0}));
    Track* provisional = &link->AddTrack(LineSegment({100, 40}, {200, 40})); // 40 off the first's end
    LogCapture log;
    TrackCursor cursor(TrackPosition(provisional, 5.0f), LineDirection::FORWARDS);
    TrackPosition rear = cursor.MoveAlongChord(20.0f, DirectedTrack::Null());
    EXPECT_EQ(rear.GetTrack(), provisional);
    EXPECT_NEAR(rear.TrackDistance(), -15.0f, 1e-3f);
    // Heading backwards, from the end of the first piece towards the provisional one.
    TrackCursor back(TrackPosition(first, 95.0f), LineDirection::BACKWARDS);
    TrackPosition behind = back.MoveAlongChord(20.0f, DirectedTrack::Null());
    EXPECT_EQ(behind.GetTrack(), first);
    EXPECT_NEAR(behind.TrackDistance(), 115.0f, 1e-3f);
    EXPECT_FALSE(log->Contains("Assertion failed!"));
}

TEST_F(CursorFixture, AMoveToAPiecesVeryEndStaysOnThatPiece) {
    TrackCursor cursor(TrackPosition(second, 50.0f), LineDirection::FORWARDS);
    EXPECT_EQ(cursor.Move(50.0f, DirectedTrack::Null(), false), TrackPosition(second, 0.0f));
    EXPECT_EQ(cursor.Move(-100.0f, DirectedTrack::Null(), true), TrackPosition(second, 100.0f));
    TrackCursor back(TrackPosition(first, 30.0f), LineDirection::BACKWARDS);
    EXPECT_EQ(back.Move(70.0f, DirectedTrack::Null(), false), TrackPosition(first, 100.0f));
    EXPECT_EQ(back.Direction(), LineDirection::BACKWARDS);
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

namespace {

// The chord walk done the long way: every piece from the cursor's own one is intersected with the circle (no
// mothballed path, no piece passed over), as the placement of a car is defined.
TrackPosition ChordTheLongWay(TrackPosition from, LineDirection heading, float length) {
    Track* track = from.GetTrack();
    Vector2 origin = from.Position();
    Circle circle(origin, length);
    bool own = true;
    while (true) {
        Geometry::CircleLineIntersection hit = Geometry::TryCircleLineSegmentIntersection(circle, track->Line());
        for (int i = 0; i < hit.count; ++i) {
            Vector2 point = hit.GetIntersection(i);
            float ahead = Vector2::Dot(track->Direction(), point - origin);
            if (own && (heading == LineDirection::FORWARDS ? ahead > 0.0f : ahead < 0.0f)) {
                continue;
            }
            return TrackPosition(track, point);
        }
        own = false;
        Track* next =
            heading == LineDirection::BACKWARDS ? track->NextContinuousTrack() : track->PreviousContinuousTrack();
        if (!next) {
            return TrackPosition(); // off the end: not compared
        }
        track = next;
    }
}

// A bend of short pieces away from the origin, as the joint curves of a busy map lay them, between two long runs.
struct BendFixture : NetTest::NetworkFixture {
    Link* link = nullptr;
    std::vector<Track*> pieces;
    void SetUp() override {
        NetworkFixture::SetUp();
        Line* line = Through({At({0, 0}), At({100, 100})}, false);
        link = line->FirstLink();
    }
    void LayBend(Vector2 at) {
        link->ClearTracks();
        pieces.clear();
        const float turns[] = {0.0f, 0.13f, 0.29f, 0.41f, 0.6f, 0.77f, 0.9f, 1.1f, 1.3f, 1.3f};
        const float lengths[] = {240.0f, 17.5f, 9.25f, 21.0f, 31.75f, 13.0f, 44.5f, 6.5f, 33.0f, 260.0f};
        for (int i = 0; i < 10; ++i) {
            Vector2 next = at + Vector2(std::cos(turns[i]), std::sin(turns[i])) * lengths[i];
            pieces.push_back(&link->AddTrack(LineSegment(at, next)));
            at = next;
        }
    }
};

std::uint32_t Bits(float f) {
    return std::bit_cast<std::uint32_t>(f);
}

} // namespace

TEST_F(BendFixture, AChordLandsExactlyWhereTheLongWayLandsWhereverItCrossesTheEndsOfThePieces) {
    int compared = 0;
    int ownPiece = 0;
    int farther = 0;
    // Near the middle of a map, and as far out as the pieces' rounding lets a chord pass over pieces.
    for (Vector2 bend : {Vector2(1731.25f, -866.5f), Vector2(-23041.5f, 12007.75f)}) {
        LayBend(bend);
        for (LineDirection heading : {LineDirection::FORWARDS, LineDirection::BACKWARDS}) {
            for (std::size_t k = 1; k + 1 < pieces.size(); ++k) {
                Track* track = pieces[k];
                Vector2 a = track->Line().Start();
                Vector2 d = track->Direction();
                for (float radius : {32.5f, 45.5f, 13.0f, 1.0f, 0.75f}) {
                    // Fronts all over the piece; then fronts from which the circle passes through a piece's end, up to
                    // a few units either side and in steps finer than the float grid right at it.
                    std::vector<float> fronts;
                    for (int i = 0; i <= 16; ++i) {
                        fronts.push_back(track->Length() * static_cast<float>(i) / 16.0f);
                    }
                    for (const Track* other : pieces) {
                        for (Vector2 end : {other->Line().Start(), other->Line().End()}) {
                            // |a + d s - end| = radius
                            float b = Vector2::Dot(d, a - end);
                            float c = (a - end).SqrMagnitude() - radius * radius;
                            if (b * b - c < 0.0f) {
                                continue;
                            }
                            for (float s : {-b - std::sqrt(b * b - c), -b + std::sqrt(b * b - c)}) {
                                if (s < -1.0f || s > track->Length() + 1.0f) {
                                    continue;
                                }
                                for (float e : {-3.0f, -0.5f, -0.06f, 0.06f, 0.5f}) {
                                    fronts.push_back(s + e);
                                }
                                // Finer than the float grid of the points there (some 1e-4 this far out).
                                for (int step = -300; step <= 300; ++step) {
                                    fronts.push_back(s + 2e-5f * static_cast<float>(step));
                                }
                            }
                        }
                    }
                    for (float along : fronts) {
                        TrackPosition front(track, along);
                        TrackPosition expected = ChordTheLongWay(front, heading, radius);
                        if (expected.IsNull()) {
                            continue;
                        }
                        TrackCursor cursor(front, heading);
                        TrackPosition landed = cursor.MoveAlongChord(radius, DirectedTrack::Null());
                        ASSERT_EQ(landed.GetTrack(), expected.GetTrack()) << k << " r " << radius << " at " << along;
                        ASSERT_EQ(Bits(landed.TrackDistance()), Bits(expected.TrackDistance()))
                            << k << " r " << radius << " at " << along;
                        EXPECT_EQ(cursor.Direction(), heading);
                        ++compared;
                        ownPiece += expected.GetTrack() == track ? 1 : 0;
                        farther += expected.GetTrack() != track && expected.GetTrack() != track->PreviousTrack() &&
                                           expected.GetTrack() != track->NextTrack()
                                       ? 1
                                       : 0;
                    }
                }
            }
        }
    }
    // Every outcome was met many times: chords ending on the front's own piece, on the next one behind it and
    // farther back, past whole pieces.
    EXPECT_GT(ownPiece, 200);
    EXPECT_GT(compared - ownPiece - farther, 200);
    EXPECT_GT(farther, 200);
}

} // namespace
