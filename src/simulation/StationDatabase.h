#pragma once
// The built-in passenger schedule of every station shape: which passengers a station of that shape sends off,
// from which hour, on which days and how many. The table lives in code; it is filled once and read-only after
// (games on several threads read the single instance; a Load while they do is asserted, SharedReadOnly).

#include "content/StationType.h"
#include "simulation/StationSchedule.h"

#include <map>

class StationDatabase {
public:
    // Made and filled on first use.
    static StationDatabase& Instance();

    StationDatabase() = default;
    // Fills the schedules of the ten shapes (again, replacing what was there); always true.
    bool Load();

    // The schedule of a single shape. A type without a schedule (NONE, a set of shapes) has none: the call is
    // asserted, logged, and answers an empty schedule.
    const StationSchedule& GetStationSchedule(StationType type) const;
    bool HasStationSchedule(StationType type) const { return schedules.count(type) != 0; }

private:
    bool Fill();

    std::map<StationType, StationSchedule> schedules;
};
