#pragma once
// One pending passenger appearance at a station: the shape the passenger wants, the hour it is announced to the
// music and the clock time it shows up (on the pulse grid). Its passenger is made on first request, taking the
// city's next passenger id only then. Main thread only.

#include "content/StationType.h"

#include <memory>

class City;
class Peep;

class PeepSpawn {
public:
    // `hour`: an absolute game hour (day x 24 + hour of the day); hours past 23 fall on later days.
    PeepSpawn(const City& city, StationType peepType, int hour);
    PeepSpawn(PeepSpawn&&) noexcept;
    PeepSpawn& operator=(PeepSpawn&&) noexcept;
    ~PeepSpawn();

    StationType PeepType() const { return peepType; }
    void SetPeepType(StationType value) { peepType = value; }
    // Clock seconds: hour x 0.8333333.
    float AudioScheduleTime() const { return audioScheduleTime; }
    // Clock seconds, music-aligned.
    float Time() const { return time; }

    // The same passenger on every call (owned here until taken).
    Peep& GetPeep(City& city);
    bool HasPeep() const { return peep != nullptr; }
    // Hands the passenger over (made first when needed); the spawn is spent afterwards.
    std::unique_ptr<Peep> TakePeep(City& city);

    bool IsScheduled = false;
    bool IsForced = false;
    bool IsComplaintForced = false;
    // Appeared or dropped: its station's list keeps it, marked, until the list is closed up.
    bool IsSpent = false;

private:
    StationType peepType;
    float audioScheduleTime;
    float time;
    std::unique_ptr<Peep> peep;
};
