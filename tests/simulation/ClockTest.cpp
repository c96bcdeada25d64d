/*
 * Checks how a clock derives hour, day, week and weekday from one running time, in which a day
 * lasts 20 units and a week 140. The week also depends on state: skipping to the end of a week
 * adds to an offset that is taken off the count, and pausing freezes it. Further tests cover the
 * tension built on week and weekday, the hourly sounds, and the time scales and intervals that
 * drive the clock.
 */
#include "simulation/Clock.h"
#include "simulation/common/SimulationAudio.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/common/TimeScale.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Installs itself as the global audio for its lifetime and puts the former one back at the end, so
// nested recorders must go in reverse order. The former one is read in the initialiser list,
// before Install replaces it.
class RecordingAudio : public ISimulationAudio {
public:
    RecordingAudio() : previous(SimulationAudio::Installed()) { SimulationAudio::Install(this); }
    ~RecordingAudio() override { SimulationAudio::Install(previous); }
    double DspTime() const override { return 12.5; }
    void ScheduleEvent(const SimulationAudioEvent& event) override { events.push_back(event.type); }
    std::vector<AudioEventType> events;

private:
    ISimulationAudio* previous;
};

// The clock is created at the city's start and then moved, so a later Reset returns to the start
// time and not to the time given here.
Clock At(float time) {
    Clock clock(Clock::CityStartTime);
    clock.SetTime(time);
    return clock;
}

} // namespace

TEST(Clock, StartsAtFiveOnMondayOfWeekZero) {
    // Five o'clock is 5 / 24 of a 20-unit day, so the start time is about 4.167.
    Clock clock(Clock::CityStartTime);
    EXPECT_NEAR(clock.Hour(), 5.0f, 1e-5f);
    EXPECT_EQ(clock.Day(), 0);
    EXPECT_EQ(clock.Week(), 0);
    EXPECT_EQ(clock.DayType(), DayType::MONDAY);
    EXPECT_FLOAT_EQ(clock.DayLength(), 20.0f);
}

TEST(Clock, HourDayAndWeekFollowTheTime) {
    struct Case {
        float time;
        int day;
        int week;
        int closestWeek;
        float hour;
        DayType dayType;
    };
    // For 290: 290 / 20 = 14.5, so day 14 at 12 o'clock, and 14 / 7 = 2 gives week 2 on a Monday.
    // The closest week rounds to a whole day before dividing by 7.
    const Case cases[] = {
        {139.9f, 6, 0, 1, 23.88f, DayType::SUNDAY}, // 139.9 / 20 rounds to day 7
        {140.0f, 7, 1, 1, 0.0f, DayType::MONDAY},
        {70.0f, 3, 0, 0, 12.0f, DayType::THURSDAY},
        {290.0f, 14, 2, 2, 12.0f, DayType::MONDAY},
    };
    for (const Case& c : cases) {
        Clock clock = At(c.time);
        EXPECT_EQ(clock.Day(), c.day) << c.time;
        EXPECT_EQ(clock.Week(), c.week) << c.time;
        EXPECT_EQ(clock.ClosestWeek(), c.closestWeek) << c.time;
        EXPECT_NEAR(clock.Hour(), c.hour, 1e-3f) << c.time;
        EXPECT_EQ(clock.DayType(), c.dayType) << c.time;
    }
    EXPECT_EQ(Clock::GetClosestDayFromTime(50.0f), 2); // 2.5 goes to the even 2
    EXPECT_EQ(Clock::GetClosestDayFromTime(70.0f), 4); // 3.5 goes to the even 4
    // The argument is in time units, not hours: (45 + 5) / 20 * 24 = 60.
    EXPECT_NEAR(At(45.0f).GetAbsoluteHour(5.0f), 60.0f, 1e-4f);
}

TEST(Clock, SkipToEndOfWeekLandsInTheLastDayWindowAndKeepsTheWeekCount) {
    struct Case {
        float day;
        float hour;
        int expectedDay;
        int expectedWeek; // the week before the skip: the skipped days do not count as one
    };
    // The skip moves by whole days and keeps the hour. At 17 o'clock it lands on a Sunday, at 19
    // on a Saturday: day 5 at 19 is there already and stays, while day 6 at 19 has passed the
    // window and goes on to day 12, the next Saturday.
    const Case cases[] = {{0, 5, 6, 0},  {5, 19, 5, 0},  {6, 19, 12, 0},  {3, 17, 6, 0},
                          {6, 17, 6, 0}, {24, 5, 27, 3}, {27, 19, 33, 3}, {35, 12, 41, 5}};
    for (const Case& c : cases) {
        float start = c.day * 20.0f + c.hour / 24.0f * 20.0f;
        Clock clock = At(start);
        ASSERT_EQ(clock.Week(), c.expectedWeek) << c.day << " " << c.hour;
        clock.SkipToEndOfWeek();
        EXPECT_EQ(clock.Day(), c.expectedDay) << c.day << " " << c.hour;
        EXPECT_NEAR(clock.Hour(), c.hour, 1e-3f);
        EXPECT_EQ(clock.Week(), c.expectedWeek) << c.day << " " << c.hour;
        EXPECT_GE(clock.Time(), start);
        EXPECT_NEAR(clock.ZoomTime(), start, 1e-3f); // the automatic zoom does not jump
    }
    // From there the weeks count on, and a second skip adds to the first one's offset.
    Clock clock = At(6 * 20.0f + 19.0f / 24.0f * 20.0f);
    clock.SkipToEndOfWeek();
    // Day 12 plus 7 is day 19, in calendar week 2; less the offset of 1 that leaves week 1.
    clock.SetTime(clock.Time() + 20.0f * 7);
    EXPECT_EQ(clock.Week(), 1);
    clock.SetTime(clock.Time() + 20.0f * 1); // day 20, the last of its week
    clock.SkipToEndOfWeek();
    EXPECT_EQ(clock.Day(), 26);
    EXPECT_EQ(clock.Week(), 1);
    EXPECT_EQ(clock.WeekOffset(), 2);
    // 28 / 7 = 4, less the offset of 2, is week 2.
    clock.SetTime(clock.Time() + 20.0f * 2); // day 28 starts the next week
    EXPECT_EQ(clock.Week(), 2);
    clock.Reset();
    EXPECT_EQ(clock.WeekOffset(), 0);
    EXPECT_FLOAT_EQ(clock.Time(), Clock::CityStartTime);
    EXPECT_FLOAT_EQ(clock.TimeSkipped(), 0.0f);
}

TEST(Clock, PausingFreezesTheWeekCount) {
    Clock clock = At(150.0f);
    clock.SetIsPaused(true);
    clock.SetTime(300.0f);
    EXPECT_EQ(clock.Week(), 1);
    // The week is frozen but the weekday follows the new time: 300 / 20 is day 15, so 1 + 0.2 * 1
    // + 0.06 * 1 = 1.26.
    EXPECT_NEAR(clock.Tension(1.0f), 1.26f, 1e-5f); // frozen week 1 on day 15, a Tuesday
    clock.SetIsPaused(false);
    EXPECT_EQ(clock.Week(), 2);
}

TEST(Clock, TensionGrowsOverWeeksAndWeekdays) {
    // Week 30 on a Thursday: the week is capped at 24.
    Clock thursday = At((30 * 7 + 3) * 20.0f + 1.0f);
    // 0.2 for each week and 0.06 for each weekday after Monday: 1 + 0.2 * 24 + 0.06 * 3 = 5.98.
    EXPECT_NEAR(thursday.Tension(1.0f), 5.98f, 1e-4f);
    EXPECT_NEAR(At(4 * 20.0f + 1.0f).Tension(1.0f), 1.24f, 1e-5f);   // Friday of week 0
    EXPECT_NEAR(At(5 * 20.0f + 1.0f).Tension(1.0f), 1.0f, 1e-6f);    // Saturday adds nothing
    EXPECT_NEAR(At(7 * 20.0f + 1.0f).Tension(0.08f), 1.016f, 1e-5f); // Monday of week 1
}

TEST(Clock, HourlySoundOncePerHourAndTheStartOnce) {
    RecordingAudio audio;
    Clock clock(Clock::CityStartTime);
    clock.ScheduleAudioEvents(0.1f, &audio);
    EXPECT_TRUE(audio.events.empty());
    clock.SetIsSchedulingAudioEvents(true);
    clock.ScheduleAudioEvents(0.1f, &audio);
    // The second call falls in the same hour and must add nothing.
    clock.ScheduleAudioEvents(0.1f, &audio);
    ASSERT_EQ(audio.events.size(), 2u);
    EXPECT_EQ(audio.events[0], AudioEventType::ClockEveryHour);
    EXPECT_EQ(audio.events[1], AudioEventType::ClockStart);
    // One hour is 20 / 24 = 0.8333 units, just enough to reach the next one.
    clock.SetTime(clock.Time() + 0.8333333f);
    clock.ScheduleAudioEvents(0.1f, &audio);
    ASSERT_EQ(audio.events.size(), 3u);
    EXPECT_EQ(audio.events[2], AudioEventType::ClockEveryHour);
}

// Addresses are compared because callers share the instances. The match allows for rounding, as
// 1.0000001 shows, and a scale that fits no other speed, such as 3, ends at DoubleSlow.
TEST(TimeScale, FromScaleMapsOntoTheSharedSpeeds) {
    EXPECT_EQ(&TimeScale::FromScale(1.0f), &TimeScale::Single);
    EXPECT_EQ(&TimeScale::FromScale(0.75f), &TimeScale::SingleSlow);
    EXPECT_EQ(&TimeScale::FromScale(2.0f), &TimeScale::Double);
    EXPECT_EQ(&TimeScale::FromScale(1.5f), &TimeScale::DoubleSlow);
    EXPECT_EQ(&TimeScale::FromScale(3.0f), &TimeScale::DoubleSlow);
    EXPECT_EQ(&TimeScale::FromScale(1.0000001f), &TimeScale::Single);
    EXPECT_FLOAT_EQ(TimeScale::Double.ScaleTime(0.25f), 0.5f);
}

TEST(TimeInterval, PausedIntervalsScaleOnlyTheUnpausedDelta) {
    TimeInterval interval;
    EXPECT_EQ(&interval.Scale(), &TimeScale::Single);
    interval.SetDelta(0.1f);
    interval.SetScale(TimeScale::Double);
    EXPECT_FLOAT_EQ(interval.ScaledDelta(), 0.2f);
    interval.SetIsPaused(true);
    EXPECT_FLOAT_EQ(interval.ScaledDelta(), 0.0f);
    EXPECT_FLOAT_EQ(interval.UnpausedScaledDelta(), 0.2f);
    Clock clock(0.0f);
    // The interval is still paused, so the clock must advance by the scaled delta of 0 and not by
    // the unpaused 0.2.
    clock.Update(interval);
    EXPECT_FLOAT_EQ(clock.Time(), 0.0f);
}
