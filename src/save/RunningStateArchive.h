#pragma once
// What a running game holds beyond its city record, so that a resumed game goes on as the uninterrupted one: each
// station's service, each passenger's journey (its wait, the stations it visited, its trips so far), each train's
// stop and boarding times, the seats reserved on it and the passengers boarding or leaving each of its cars.
// Written after the saved game's other blocks from version 22 on; a record of an older version has none, and a
// resumed game then starts these afresh as before. From version 23 on it also holds each station's centrality
// and what each passenger's last route search found.
//
// Layout: stations (count; id int32, service float, from version 23 on centrality float each), passengers (count; PassengerState each), trains (count;
// TrainState each). PassengerState: id, transfers, stops, complaint count (int32 each), wait start, total wait,
// distance travelled (floats), impatient, complaint forced (bools), visited stations (count, station id int32
// each, -1 for one not known), from version 23 on: route reaches its goal (bool), stations until the destination
// and until leaving the train (int32 each, -1 for not known). TrainState: id (int32), at stop, had reservations, doors opening (bools), stop
// time, depart time, release time (floats), embarkation status (int32, 0..2), last passenger pulse scheduled
// (int32), next stop, last checked stop (link id int32, -1 for none, and stop index int32, 0 or 1, each), last
// visited station id (int32, -1 for none), reservations (count, passenger id int32 each, in the train's order),
// cars (count; CarState each). CarState: id (int32), release time (float), boarding and leaving passengers
// (count each; passenger id int32 and clock time float each, in the car's order).

#include <cstdint>
#include <optional>
#include <vector>

class BinaryReader;
class BinaryWriter;

class RunningStateArchive {
public:
    // Bounds of what a record may hold, far above what a game reaches.
    static constexpr int MaxStations = 128;
    static constexpr int MaxPassengers = 1 << 18;
    static constexpr int MaxVisitedStations = 4096;
    static constexpr int MaxTrains = 4096;
    static constexpr int MaxCars = 256;
    static constexpr int MaxListedPassengers = 4096;

    struct StationState {
        int id = 0;
        float service = 1.0f;
        // Worked out from the city centre where it stood when the station opened; -1 where the record does not
        // hold it (before version 23), which leaves the resumed station's own.
        float centrality = -1.0f;
        bool operator==(const StationState&) const = default;
    };
    struct PassengerState {
        int id = 0;
        int transfers = 0;
        int stops = 0;
        int complaintCount = 0;
        float startWaitTime = -1.0f;
        float totalWaitTime = 0.0f;
        float distanceTravelled = 0.0f;
        bool isImpatient = false;
        bool isComplaintForced = false;
        std::vector<int> visitedStations; // ids; -1 for one not known
        // What its last route search found: whether it reaches its goal and the stations to go until it gets
        // there and until it leaves its train (-1: not known). The route's own states are searched again.
        bool routeReachesGoal = false;
        int stationsUntilDestination = -1;
        int stationsUntilDisembark = -1;
        bool operator==(const PassengerState&) const = default;
    };
    struct StopRef {
        int linkId = -1; // -1: none
        int index = 0;
        bool operator==(const StopRef&) const = default;
    };
    struct Scheduled {
        int passengerId = 0;
        float time = 0.0f;
        bool operator==(const Scheduled&) const = default;
    };
    struct CarState {
        int id = 0;
        float releaseTime = -1.0f;
        std::vector<Scheduled> embarks;
        std::vector<Scheduled> disembarks;
        bool operator==(const CarState&) const = default;
    };
    struct TrainState {
        int id = 0;
        bool atStop = false;
        bool hadReservations = false;
        bool areDoorsOpening = false;
        float stopTime = 0.0f;
        float departTime = -1.0f;
        float releaseTime = -1.0f;
        int embarkationStatus = 0;
        int lastPeepPulseScheduled = -1;
        StopRef nextStop;
        StopRef lastCheckedStop;
        int lastVisitedStationId = -1;
        std::vector<int> reservations; // passenger ids
        std::vector<CarState> cars;
        bool operator==(const TrainState&) const = default;
    };

    std::vector<StationState> stations;
    std::vector<PassengerState> passengers;
    std::vector<TrainState> trains;

    // The layout of this build's saved game (its version).
    static constexpr int LatestLayout = 23;

    // In `layout` (22 or 23: what version 22 does not hold is left out); false, and nothing written, for another.
    bool ToStream(BinaryWriter& writer, int layout = LatestLayout) const;
    // The block of a saved game of version `layout` (22 or 23; a version-22 block reads with the fields it lacks
    // at their defaults). Nothing (and a failed reader) for a short record, a count out of bounds, a time,
    // service or centrality that is no number, a passenger's station count below -1, an id outside 0..2^30 (-1
    // where none is allowed), an unknown embarkation status or stop index, or one station, passenger or train
    // named twice.
    static std::optional<RunningStateArchive> FromStream(BinaryReader& reader, int layout = LatestLayout);

    bool operator==(const RunningStateArchive&) const = default;
};
