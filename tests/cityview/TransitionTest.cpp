#include "cityview/Transition.h"

#include "TestSupport.h"
#include "framework/FPath.h"
#include "simulation/common/TimeInterval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Evenly spaced points on the x axis from 0 to `length`: a straight curve of that arc length.
FPath StraightPath(float length, int points = 4) {
    FPath path(false);
    for (int i = 0; i < points; ++i) {
        path.AddPoint({length * static_cast<float>(i) / static_cast<float>(points - 1), 0.0f});
    }
    return path;
}

// A bent path: up, across and down.
FPath ArchPath() {
    FPath path(false);
    path.AddPoint({0.0f, 0.0f});
    path.AddPoint({0.0f, 300.0f});
    path.AddPoint({600.0f, 300.0f});
    path.AddPoint({600.0f, 0.0f});
    return path;
}

Transition Flight(const FPath& path, bool reverse, Vector2 start, Vector2 end, float duration = 2.0f) {
    return Transition(path, reverse, start, end, 0.0f, 0.0f, duration, 0.66f, false);
}

// Flies past the delay and then `seconds` more, in one frame each.
void FlyFor(Transition& flight, float seconds) {
    flight.Update(flight.Delay());
    flight.Update(seconds);
}

float Progress(float time, float duration) {
    float p = std::pow(std::sin(time / duration * std::numbers::pi_v<float> / 2.0f), 1.2f);
    return 0.5f * (1.0f - std::cos(std::numbers::pi_v<float> * p));
}

} // namespace

TEST(Transition, StartsAndEndsExactlyWhereItIsToldWithTheDrawnShapeBentOntoThem) {
    const Vector2 start(-40.0f, 25.0f);
    const Vector2 end(700.0f, -80.0f);
    Transition flight = Flight(ArchPath(), false, start, end);
    EXPECT_EQ(flight.Position(), start);
    ASSERT_FALSE(flight.Curve().empty());
    EXPECT_EQ(flight.Curve().front().Start(), start);
    EXPECT_EQ(flight.CurveEnd(), end);
    // The second control point moved with the first: the curve still leaves straight up, and arrives straight
    // down, as drawn.
    EXPECT_NEAR(flight.Curve().front().Direction().x, 0.0f, 0.05f);
    EXPECT_GT(flight.Curve().front().Direction().y, 0.99f);
    EXPECT_LT(flight.Curve().back().Direction().y, -0.99f);
    // The arch still rises above both ends.
    EXPECT_GT(flight.PointAtDistance(flight.CurveLength() / 2.0f).y, 25.0f + 100.0f);

    FlyFor(flight, 2.0f);
    EXPECT_TRUE(flight.IsComplete());
    EXPECT_EQ(flight.Position(), end);
}

TEST(Transition, AReversedFlightFliesTheDrawnCurveBackwards) {
    // Asymmetric: the third point pulls the forward curve's middle to the right.
    FPath path(false);
    path.AddPoint({0.0f, 0.0f});
    path.AddPoint({0.0f, 400.0f});
    path.AddPoint({900.0f, 400.0f});
    path.AddPoint({300.0f, 0.0f});
    Transition forwards = Flight(path, false, {0.0f, 0.0f}, {300.0f, 0.0f});
    Transition backwards = Flight(path, true, {300.0f, 0.0f}, {0.0f, 0.0f});
    EXPECT_NEAR(forwards.CurveLength(), backwards.CurveLength(), 1e-2f);
    // A quarter of the way back is three quarters of the way there.
    const Vector2 a = backwards.PointAtDistance(backwards.CurveLength() * 0.25f);
    const Vector2 b = forwards.PointAtDistance(forwards.CurveLength() * 0.75f);
    EXPECT_NEAR(a.x, b.x, 1.0f);
    EXPECT_NEAR(a.y, b.y, 1.0f);
    EXPECT_TRUE(backwards.IsReversed());
}

TEST(Transition, ATwoPointPathIsTheStraightLineFromStartToEnd) {
    FPath path(false);
    path.AddPoint({500.0f, 500.0f});
    path.AddPoint({-500.0f, 900.0f});
    Transition flight = Flight(path, false, {0.0f, 0.0f}, {100.0f, 100.0f});
    EXPECT_NEAR(flight.CurveLength(), std::sqrt(2.0f) * 100.0f, 1e-2f);
    const Vector2 middle = flight.PointAtDistance(flight.CurveLength() / 2.0f);
    EXPECT_NEAR(middle.x, 50.0f, 1e-3f);
    EXPECT_NEAR(middle.y, 50.0f, 1e-3f);
}

TEST(Transition, DurationIsTheGivenOneOrComesFromTheCurveLength) {
    struct Case {
        float length;
        float given;
        float expected;
    };
    const Case cases[] = {
        {900.0f, -1.0f, 1.0f},    // 900 units a second
        {900.0f, 0.0f, 1.0f},     // 0 is no duration either
        {450.0f, -1.0f, 0.5f},    //
        {3000.0f, -1.0f, 2.6f},   // at most 2.6 s, not 3.33
        {3000.0f, 1.5f, 1.5f},    // a given duration wins
        {100.0f, 4.0f, 4.0f},     //
        {900.0f, INFINITY, 1.0f}, // one that would never end is not taken
        {0.0f, -1.0f, 0.0f},      // start and end on one spot: over at once
    };
    for (const Case& c : cases) {
        Transition flight = Flight(StraightPath(c.length), false, {0.0f, 0.0f}, {c.length, 0.0f}, c.given);
        EXPECT_NEAR(flight.Duration(), c.expected, 1e-4f) << c.length << " " << c.given;
        EXPECT_NEAR(flight.ScaleDuration(), c.expected * 0.66f, 1e-4f);
        EXPECT_NEAR(flight.RotationDuration(), c.expected * 0.66f, 1e-4f);
    }
}

TEST(Transition, HoldsStillThroughTheDelayAndStartsWithTheOvershootFlown) {
    Transition flight = Flight(StraightPath(900.0f), false, {0.0f, 0.0f}, {900.0f, 0.0f});
    flight.SetRotationStart(10.0f);
    flight.SetRotationEnd(50.0f);
    flight.SetScaleStart(2.0f);
    flight.SetScaleEnd(1.0f);
    EXPECT_FLOAT_EQ(flight.Delay(), 0.25f);
    for (int i = 0; i < 12; ++i) {
        flight.Update(0.02f); // 0.24 s
    }
    EXPECT_EQ(flight.Position(), Vector2(0.0f, 0.0f));
    EXPECT_FLOAT_EQ(flight.Rotation(), 10.0f);
    EXPECT_FLOAT_EQ(flight.Scale(), 2.0f);
    EXPECT_FLOAT_EQ(flight.Time(), 0.0f);

    // This frame ends the delay 0.25 s in: 0.05 s of it are flown already.
    flight.Update(0.06f);
    EXPECT_NEAR(flight.Time(), 0.05f, 1e-5f);
    EXPECT_FLOAT_EQ(flight.Delay(), 0.0f);
    const float e = Progress(0.05f, 2.0f);
    EXPECT_NEAR(flight.Position().x, e * 900.0f, 1e-2f);
    EXPECT_NEAR(flight.Rotation(), 10.0f + e * 40.0f, 1e-4f);
    flight.Update(0.1f);
    EXPECT_NEAR(flight.Time(), 0.15f, 1e-5f);
}

TEST(Transition, PositionAndRotationFollowTheEasedProgressAlongTheArc) {
    const FPath path = StraightPath(1200.0f, 6);
    for (float t : {0.1f, 0.5f, 1.0f, 1.7f}) {
        Transition flight = Flight(path, false, {0.0f, 0.0f}, {1200.0f, 0.0f}, 2.0f);
        flight.SetRotationEnd(-90.0f);
        FlyFor(flight, t);
        const float e = Progress(t, 2.0f);
        EXPECT_NEAR(flight.Position().x, e * 1200.0f, 0.05f) << t;
        EXPECT_NEAR(flight.Position().y, 0.0f, 1e-3f);
        EXPECT_NEAR(flight.Rotation(), -90.0f * e, 1e-3f) << t;
    }
    // The arc length is walked over the bent curve too: the point halfway through lies at half the length.
    Transition arch = Flight(ArchPath(), false, {0.0f, 0.0f}, {600.0f, 0.0f}, 2.0f);
    float walked = 0.0f;
    const Vector2 middle = arch.PointAtDistance(arch.CurveLength() / 2.0f);
    for (const LineSegment& segment : arch.Curve()) {
        if (segment.Start().x >= 300.0f) {
            break;
        }
        walked += segment.Length();
    }
    EXPECT_NEAR(middle.x, 300.0f, 1.0f);
    EXPECT_NEAR(walked, arch.CurveLength() / 2.0f, 10.0f);
}

TEST(Transition, ScaleMovesInItsOwnWindowOrWithTheProgress) {
    struct Case {
        float fraction; // of the 2 s flight
        bool sync;
        bool quartic;
        float expected; // from 1 to 3
    };
    auto sine = [](float q) { return 0.5f * (1.0f - std::cos(std::numbers::pi_v<float> * q)); };
    const float d = 2.0f;
    const float window = 0.66f * d;
    const float from = 0.25f * (d - window);
    const Case cases[] = {
        {0.08f, false, false, 1.0f}, // not yet at 8 %
        {0.75f, false, false, 3.0f}, // already there at 75 %
        {0.4f, false, false, 1.0f + 2.0f * sine((0.4f * d - from) / window)},
        {0.4f, false, true, 1.0f + 2.0f * std::pow((0.4f * d - from) / window, 4.0f)},
        {0.08f, true, false, 1.0f + 2.0f * Progress(0.08f * d, d)},
        {0.9f, true, false, 1.0f + 2.0f * sine(std::pow(std::sin(0.9f * std::numbers::pi_v<float> / 2.0f), 1.2f))},
    };
    for (const Case& c : cases) {
        Transition flight(StraightPath(900.0f), false, {0.0f, 0.0f}, {900.0f, 0.0f}, 0.0f, 0.0f, d, 0.66f, c.quartic);
        flight.SetScaleStart(1.0f);
        flight.SetScaleEnd(3.0f);
        flight.SetSyncScale(c.sync);
        FlyFor(flight, c.fraction * d);
        EXPECT_NEAR(flight.Scale(), c.expected, 1e-4f) << c.fraction << " sync " << c.sync << " quartic " << c.quartic;
    }
}

TEST(Transition, FadesInForwardsOutBackwardsAndOnlyWithAFadeDuration) {
    const FPath path = StraightPath(900.0f);
    Transition in(path, false, {0.0f, 0.0f}, {900.0f, 0.0f}, 0.25f, 0.25f, 2.0f, 0.66f, false);
    Transition out(path, true, {900.0f, 0.0f}, {0.0f, 0.0f}, 0.25f, 0.25f, 2.0f, 0.66f, false);
    Transition none = Flight(path, false, {0.0f, 0.0f}, {900.0f, 0.0f});
    EXPECT_FLOAT_EQ(in.Fade(), 0.0f);
    EXPECT_FLOAT_EQ(out.Fade(), 1.0f);
    EXPECT_FLOAT_EQ(none.Fade(), 1.0f);

    // Before its offset (a quarter of the way) nothing fades; halfway through the fade is done.
    FlyFor(in, 0.4f);
    FlyFor(out, 0.4f);
    EXPECT_FLOAT_EQ(in.Fade(), 0.0f);
    EXPECT_FLOAT_EQ(out.Fade(), 1.0f);
    in.Update(0.35f); // 0.75 s: 0.375 of the way, half the fade
    out.Update(0.35f);
    const float c = 1.0f - std::cos(0.5f * std::numbers::pi_v<float> / 2.0f);
    EXPECT_NEAR(in.Fade(), c, 1e-4f);
    EXPECT_NEAR(out.Fade(), 1.0f - c, 1e-4f);
    in.Update(0.5f);
    out.Update(0.5f);
    EXPECT_FLOAT_EQ(in.Fade(), 1.0f);
    EXPECT_FLOAT_EQ(out.Fade(), 0.0f);
    // The end keeps the fade it had.
    out.Update(5.0f);
    EXPECT_TRUE(out.IsComplete());
    EXPECT_FLOAT_EQ(out.Fade(), 0.0f);
}

TEST(Transition, AFlightOfNoTimeEndsAtItsFirstUpdateAndTakesTheFramesTimeStep) {
    // As the pause screen flies with transitions skipped: duration 0, no delay.
    Transition flight = Flight(ArchPath(), false, {0.0f, 0.0f}, {50.0f, 60.0f});
    flight.SetDelay(0.0f);
    flight.SetDuration(0.0f);
    flight.SetScaleDuration(0.0f);
    flight.SetRotationEnd(45.0f);
    flight.SetScaleEnd(0.5f);
    EXPECT_TRUE(flight.IsComplete());
    flight.Update(TimeInterval(1.0f / 60.0f, TimeScale::Single));
    EXPECT_EQ(flight.Position(), Vector2(50.0f, 60.0f));
    EXPECT_FLOAT_EQ(flight.Rotation(), 45.0f);
    EXPECT_FLOAT_EQ(flight.Scale(), 0.5f);

    // The real delta counts, not the paused game's.
    Transition paused = Flight(StraightPath(900.0f), false, {0.0f, 0.0f}, {900.0f, 0.0f});
    paused.SetDelay(0.0f);
    paused.Update(TimeInterval(0.5f, TimeScale::Double, true));
    EXPECT_FLOAT_EQ(paused.Time(), 0.5f);
}

TEST(Transition, AShortPathIsAssertedAndStillFlown) {
    LogCapture log;
    FPath single(false);
    single.AddPoint({5.0f, 5.0f});
    Transition flight = Flight(single, false, {0.0f, 0.0f}, {90.0f, 0.0f}, -1.0f);
    EXPECT_TRUE(log->Contains("Transition: a flight's path needs more than 3 points, not 1"));
    EXPECT_NEAR(flight.CurveLength(), 90.0f, 1e-3f);
    EXPECT_NEAR(flight.Duration(), 0.1f, 1e-5f);
    FlyFor(flight, 1.0f);
    EXPECT_EQ(flight.Position(), Vector2(90.0f, 0.0f));
}
