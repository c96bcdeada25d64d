/*
 * Keeps a single running count of clock seconds and works out the hour, day and week from it by
 * division, so `time` and `weekOffset` are the state that must stay consistent. Pausing freezes
 * only the week numbers; Update goes on adding time. ScheduleAudioEvents compares the hour with
 * the last one handled to decide whether an event is due.
 */
#include "simulation/Clock.h"

#include "simulation/common/SimulationAudio.h"
#include "simulation/common/TimeInterval.h"

#include <algorithm>
#include <cmath>

Clock::Clock(float start)
    : startTime(start),
      time(start), dayTypes{::DayType::MONDAY, ::DayType::TUESDAY,  ::DayType::WEDNESDAY, ::DayType::THURSDAY,
                            ::DayType::FRIDAY, ::DayType::SATURDAY, ::DayType::SUNDAY} {}

// The paused flag and the audio switch keep their values; a clock that is still paused then
// reports week 0 from the cleared frozen counts.
void Clock::Reset() {
    time = startTime;
    timeSkipped = 0.0f;
    weekOffset = 0;
    pauseWeek = 0;
    pauseClosestWeek = 0;
    lastHourScheduled = -1;
    hasScheduledStartAudioEvent = false;
}

void Clock::Update(const TimeInterval& interval) {
    time += interval.ScaledDelta();
}

float Clock::GetHour(float offset) const {
    return std::fmod(time + offset, DAY_LENGTH) / DAY_LENGTH * HOURS_PER_DAY;
}

float Clock::GetAbsoluteHour(float offset) const {
    return (time + offset) / DAY_LENGTH * HOURS_PER_DAY;
}

int Clock::GetDayFromTime(float t) {
    return static_cast<int>(t / DAY_LENGTH);
}

int Clock::GetClosestDayFromTime(float t) {
    return static_cast<int>(std::nearbyint(t / DAY_LENGTH));
}

int Clock::Week() const {
    return isPaused ? pauseWeek : GetWeekFromTime(time);
}

int Clock::GetWeekFromTime(float t) const {
    return GetDayFromTime(t) / 7 - weekOffset;
}

int Clock::ClosestWeek() const {
    return isPaused ? pauseClosestWeek : GetClosestWeekFromTime(time);
}

int Clock::GetClosestWeekFromTime(float t) const {
    return GetClosestDayFromTime(t) / 7 - weekOffset;
}

void Clock::SetIsPaused(bool value) {
    if (value == isPaused) {
        return;
    }
    // Both counts are read while isPaused is still false, because the getters return the frozen
    // values once it is set.
    if (value) {
        pauseWeek = Week();
        pauseClosestWeek = ClosestWeek();
    }
    isPaused = value;
}

void Clock::ScheduleAudioEvents(float latency, ISimulationAudio* audio) {
    if (!isSchedulingAudioEvents) {
        return;
    }
    // The hour wraps from 23 to 0, so the test is for a change and not for a greater hour. If
    // several hours pass between calls, only the latest is announced.
    int hour = static_cast<int>(GetHour(latency));
    if (hour == lastHourScheduled) {
        return;
    }
    SimulationAudioEvent event;
    event.dspTime = audio ? audio->DspTime() : 0.0;
    event.clockTime = time;
    event.clock = this;
    event.type = AudioEventType::ClockEveryHour;
    if (audio) {
        audio->ScheduleEvent(event);
    }
    if (!hasScheduledStartAudioEvent) {
        hasScheduledStartAudioEvent = true;
        event.type = AudioEventType::ClockStart;
        if (audio) {
            audio->ScheduleEvent(event);
        }
    }
    lastHourScheduled = hour;
}

void Clock::SkipToEndOfWeek() {
    // Wednesday (2) at 10:00 gives (13 - 2) % 7 = 4, Sunday 10:00; at 20:00 it gives (12 - 2) % 7
    // = 3, Saturday 20:00.
    int days = (12 + (Hour() < 18.0f ? 1 : 0) - PositiveMod7(Day())) % 7;
    const int weeksBefore = GetDayFromTime(time) / 7;
    time += static_cast<float>(days) * DAY_LENGTH;
    timeSkipped += static_cast<float>(days) * DAY_LENGTH;
    // The skipped days do not count as a week: the week count goes on from where it stood, so that a skip late in
    // a game neither takes its weekly rules back to week 0 nor lets the count run backwards.
    weekOffset += GetDayFromTime(time) / 7 - weeksBefore;
}

void Clock::DebugGoBackwardsTwoDays() {
    time -= 2.0f * DAY_LENGTH;
    timeSkipped -= 2.0f * DAY_LENGTH;
    weekOffset = GetDayFromTime(time) / 7;
}

// Week 3, Wednesday, scale 1: 1 + 0.6 + 0.12 = 1.72.
float Clock::Tension(float scale) const {
    float t = TENSION_PER_WEEK * static_cast<float>(std::min(Week(), TENSION_MAX_WEEK));
    if ((DayType() & ::DayType::WEEKDAY) != ::DayType{}) {
        t += TENSION_PER_WEEKDAY * static_cast<float>(PositiveMod7(Day()));
    }
    return 1.0f + t * scale;
}
