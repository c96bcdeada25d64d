#pragma once
// One row of a station shape's daily passenger schedule: from which hour of the day, on which days, how many
// passengers (on average, before scaling) set off for which shape.

#include "content/DayType.h"
#include "content/StationType.h"

class PeepSpawnType {
public:
    constexpr PeepSpawnType(int hourOfDay, DayType days, StationType type, float count)
        : hour(hourOfDay), day(days), peepType(type), numSpawns(count) {}

    constexpr int Hour() const { return hour; } // 0..23
    constexpr DayType Day() const { return day; }
    constexpr StationType Type() const { return peepType; }
    constexpr float NumSpawns() const { return numSpawns; }

private:
    int hour;
    DayType day;
    StationType peepType;
    float numSpawns;
};
