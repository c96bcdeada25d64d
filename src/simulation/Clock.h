#pragma once
// Game time in clock seconds: a day is 20 s, an hour 0.8333333 s (one audio pulse at normal speed), a week 7
// days from Monday. The city's clock starts at 05:00 of day 0. The week count can be frozen (a scenario) and is
// offset after a skip to the end of a week; the tension derived from it makes passenger spawning grow.

#include "content/DayType.h"

#include <array>

class ISimulationAudio;

class TimeInterval;

class Clock {
public:
    static constexpr float DAY_LENGTH = 20.0f;
    static constexpr float HOURS_PER_DAY = 24.0f;
    // 05:00 of day 0.
    static constexpr float CityStartTime = 4.1666665f;
    static constexpr float TENSION_PER_WEEK = 0.2f;
    static constexpr float TENSION_PER_WEEKDAY = 0.06f;
    static constexpr int TENSION_MAX_WEEK = 24;

    explicit Clock(float startTime);

    void Reset();
    // Adds the interval's scaled delta.
    void Update(const TimeInterval& time);

    float Time() const { return time; }
    void SetTime(float value) { time = value; }
    float DayLength() const { return DAY_LENGTH; }
    // Excludes what SkipToEndOfWeek and the developer's rewind jumped over.
    float ZoomTime() const { return time - timeSkipped; }
    float TimeSkipped() const { return timeSkipped; }

    // Hour of the day, 0 up to 24.
    float Hour() const { return GetHour(0.0f); }
    float GetHour(float offset) const;
    // Hours since 00:00 of day 0.
    float GetAbsoluteHour(float offset) const;

    int Day() const { return GetDayFromTime(time); }
    static int GetDayFromTime(float t);
    // t / 20 to the nearest integer, halves to even.
    static int GetClosestDayFromTime(float t);
    int DayOfTheWeek() const { return Day() % 7; }
    ::DayType DayType() const { return dayTypes[static_cast<std::size_t>(PositiveMod7(Day()))]; }

    int Week() const;
    int GetWeekFromTime(float t) const;
    int ClosestWeek() const;
    int GetClosestWeekFromTime(float t) const;
    int WeekOffset() const { return weekOffset; }

    bool IsPaused() const { return isPaused; }
    // Pausing freezes the week count at its current value; unpausing lets it jump to the running value.
    void SetIsPaused(bool value);

    bool IsSchedulingAudioEvents() const { return isSchedulingAudioEvents; }
    void SetIsSchedulingAudioEvents(bool value) { isSchedulingAudioEvents = value; }
    // Raises the hourly sound (and the start sound once) for the hour at time + latency.
    // Sent to `audio` (the city's seam; null: none is sent, the hours still count as scheduled).
    void ScheduleAudioEvents(float latency, ISimulationAudio* audio);

    // Jumps forward to the same hour of a day between 18:00 of the sixth day and 18:00 of the last day of the
    // week; the week count stays as it was, so a skip within a game's first week leaves it at 0.
    void SkipToEndOfWeek();
    void DebugGoBackwardsTwoDays();

    // 1 + scale x (0.2 x min(week, 24) + 0.06 x weekday index on a weekday).
    float Tension(float scale) const;

private:
    static int PositiveMod7(int day) { return ((day % 7) + 7) % 7; }

    float startTime;
    float time;
    float timeSkipped = 0.0f;
    std::array<::DayType, 7> dayTypes;
    bool isPaused = false;
    int pauseWeek = 0;
    int pauseClosestWeek = 0;
    int weekOffset = 0;
    bool isSchedulingAudioEvents = false;
    bool hasScheduledStartAudioEvent = false;
    int lastHourScheduled = -1;
};
