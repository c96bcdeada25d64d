#pragma once
// What a running game holds beyond its city record, so that a resumed game goes on as the uninterrupted one: each
// station's service, each passenger's journey (its wait, the stations it visited, its trips so far), each train's
// stop and boarding times, the seats reserved on it and the passengers boarding or leaving each of its cars.
// Written after the saved game's other blocks from version 22 on; a record of an older version has none, and a
// resumed game then starts these afresh as before.
//
// Layout: stations (count; id int32, service float each), passengers (count; PassengerState each), trains (count;
// TrainState each). PassengerState: id, transfers, stops, complaint count (int32 each), wait start, total wait,
// distance travelled (floats), impatient, complaint forced (bools), visited stations (count, station id int32
// each, -1 for one not known). TrainState: id (int32), at stop, had reservations, doors opening (bools), stop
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

    bool ToStream(BinaryWriter& writer) const;
    // Nothing (and a failed reader) for a short record, a count out of bounds, a time or service that is no
    // number, an id outside 0..2^30 (-1 where none is allowed), an unknown embarkation status or stop index, or
    // one station, passenger or train named twice.
    static std::optional<RunningStateArchive> FromStream(BinaryReader& reader);

    bool operator==(const RunningStateArchive&) const = default;
};
