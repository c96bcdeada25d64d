/*
 * Writes and reads the running game's block of a save as untagged lists of stations, passengers
 * and trains, each train holding its reservations and cars. ToStream and FromStream go through the
 * fields in the same order, so a change to one needs the same change in the other and in the entry
 * sizes below. While reading, a failed check only marks the reader; the Ok() tests after entries
 * and at the end turn that into an empty result, so a partly filled archive is never returned.
 */
#include "save/RunningStateArchive.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "save/RecordChecks.h"

#include <algorithm>

namespace {

// Smallest sizes of an entry of each list, its own lists empty (the stations' and passengers' of layout 22, then
// what layout 23 adds to them).
constexpr std::size_t StationBytes = 8;
constexpr std::size_t StationBytesAdded = 4;
constexpr std::size_t PassengerBytes = 4 * 4 + 3 * 4 + 2 + 4;
constexpr std::size_t PassengerBytesAdded = 1 + 2 * 4;
// One byte for each of the three bools, eight for each of the two stops, and the last two fours
// are the counts of reservations and cars: 55 bytes in all.
constexpr std::size_t TrainBytes = 4 + 3 + 3 * 4 + 4 + 4 + 2 * 8 + 4 + 4 + 4;
constexpr std::size_t CarBytes = 4 + 4 + 4 + 4;
constexpr std::size_t ScheduledBytes = 8;

// Returns the id even when it is out of range; the failed reader is the only sign of it, so
// callers must test Ok() before relying on what they read. `low` is -1 where no object may be
// named and 0 elsewhere.
int ReadId(BinaryReader& reader, int low) {
    const std::int32_t id = reader.ReadInt32();
    RecordChecks::InRange(reader, id, low, RecordChecks::MaxCounterId);
    return id;
}

void WriteStop(BinaryWriter& writer, const RunningStateArchive::StopRef& stop) {
    writer.WriteInt32(stop.linkId);
    writer.WriteInt32(stop.index);
}

RunningStateArchive::StopRef ReadStop(BinaryReader& reader) {
    RunningStateArchive::StopRef stop;
    stop.linkId = ReadId(reader, -1);
    stop.index = reader.ReadInt32();
    RecordChecks::InRange(reader, stop.index, 0, 1);
    return stop;
}

void WriteScheduled(BinaryWriter& writer, const std::vector<RunningStateArchive::Scheduled>& list) {
    writer.WriteInt32(static_cast<std::int32_t>(list.size()));
    for (const RunningStateArchive::Scheduled& entry : list) {
        writer.WriteInt32(entry.passengerId);
        writer.WriteSingle(entry.time);
    }
}

// Stops at the first bad entry with the rest of the list still at its defaults. The caller tests
// Ok() after reading both lists of a car and drops the archive.
void ReadScheduled(BinaryReader& reader, std::vector<RunningStateArchive::Scheduled>& list) {
    const int count = reader.ReadCount(RunningStateArchive::MaxListedPassengers, ScheduledBytes);
    list.resize(static_cast<std::size_t>(count));
    for (RunningStateArchive::Scheduled& entry : list) {
        entry.passengerId = ReadId(reader, 0);
        entry.time = RecordChecks::ReadFinite(reader);
        if (!reader.Ok()) {
            return;
        }
    }
}

} // namespace

bool RunningStateArchive::ToStream(BinaryWriter& writer, int layout) const {
    // Tested before the first write, so a refused layout leaves the writer untouched.
    if (layout != 22 && layout != LatestLayout) {
        return false;
    }
    const bool hasRoutes = layout >= 23;
    writer.WriteInt32(static_cast<std::int32_t>(stations.size()));
    for (const StationState& station : stations) {
        writer.WriteInt32(station.id);
        writer.WriteSingle(station.service);
        if (hasRoutes) {
            writer.WriteSingle(station.centrality);
        }
    }
    writer.WriteInt32(static_cast<std::int32_t>(passengers.size()));
    for (const PassengerState& peep : passengers) {
        writer.WriteInt32(peep.id);
        writer.WriteInt32(peep.transfers);
        writer.WriteInt32(peep.stops);
        writer.WriteInt32(peep.complaintCount);
        writer.WriteSingle(peep.startWaitTime);
        writer.WriteSingle(peep.totalWaitTime);
        writer.WriteSingle(peep.distanceTravelled);
        writer.WriteBool(peep.isImpatient);
        writer.WriteBool(peep.isComplaintForced);
        writer.WriteInt32(static_cast<std::int32_t>(peep.visitedStations.size()));
        for (int id : peep.visitedStations) {
            writer.WriteInt32(id);
        }
        // These three follow the visited stations, where FromStream looks for them; in layout 22
        // the last visited id is followed directly by the next passenger.
        if (hasRoutes) {
            writer.WriteBool(peep.routeReachesGoal);
            writer.WriteInt32(peep.stationsUntilDestination);
            writer.WriteInt32(peep.stationsUntilDisembark);
        }
    }
    writer.WriteInt32(static_cast<std::int32_t>(trains.size()));
    for (const TrainState& train : trains) {
        writer.WriteInt32(train.id);
        writer.WriteBool(train.atStop);
        writer.WriteBool(train.hadReservations);
        writer.WriteBool(train.areDoorsOpening);
        writer.WriteSingle(train.stopTime);
        writer.WriteSingle(train.departTime);
        writer.WriteSingle(train.releaseTime);
        writer.WriteInt32(train.embarkationStatus);
        writer.WriteInt32(train.lastPeepPulseScheduled);
        WriteStop(writer, train.nextStop);
        WriteStop(writer, train.lastCheckedStop);
        writer.WriteInt32(train.lastVisitedStationId);
        writer.WriteInt32(static_cast<std::int32_t>(train.reservations.size()));
        for (int id : train.reservations) {
            writer.WriteInt32(id);
        }
        writer.WriteInt32(static_cast<std::int32_t>(train.cars.size()));
        for (const CarState& car : train.cars) {
            writer.WriteInt32(car.id);
            writer.WriteSingle(car.releaseTime);
            WriteScheduled(writer, car.embarks);
            WriteScheduled(writer, car.disembarks);
        }
    }
    return true;
}

std::optional<RunningStateArchive> RunningStateArchive::FromStream(BinaryReader& reader, int layout) {
    // A wrong layout does not return here: it fails the reader, and a later Ok() test gives the
    // empty result.
    RecordChecks::Require(reader, layout == 22 || layout == LatestLayout);
    const bool hasRoutes = layout >= 23;
    RunningStateArchive archive;
    std::vector<int> ids;
    const int stationCount = reader.ReadCount(MaxStations, StationBytes + (hasRoutes ? StationBytesAdded : 0));
    archive.stations.resize(static_cast<std::size_t>(stationCount));
    for (StationState& station : archive.stations) {
        station.id = reader.ReadInt32();
        RecordChecks::InRange(reader, station.id, 0, RecordChecks::MaxStationId);
        station.service = RecordChecks::ReadFinite(reader);
        if (hasRoutes) {
            station.centrality = RecordChecks::ReadFinite(reader);
        }
        // Keeps `ids` sorted while adding to it, so station ids 5, 2, 5 fail at the third entry.
        RecordChecks::Require(reader, RecordChecks::InsertNewId(ids, station.id));
        if (!reader.Ok()) {
            return std::nullopt;
        }
    }
    // Ids must be unique only within their own list: without clearing, a passenger 7 beside a
    // station 7 would count as a repeat.
    ids.clear();
    const int passengerCount =
        reader.ReadCount(MaxPassengers, PassengerBytes + (hasRoutes ? PassengerBytesAdded : 0));
    archive.passengers.resize(static_cast<std::size_t>(passengerCount));
    ids.reserve(static_cast<std::size_t>(passengerCount));
    for (PassengerState& peep : archive.passengers) {
        peep.id = ReadId(reader, 0);
        peep.transfers = reader.ReadInt32();
        peep.stops = reader.ReadInt32();
        peep.complaintCount = reader.ReadInt32();
        RecordChecks::Require(reader, peep.transfers >= 0 && peep.stops >= 0 && peep.complaintCount >= 0);
        peep.startWaitTime = RecordChecks::ReadFinite(reader);
        peep.totalWaitTime = RecordChecks::ReadFinite(reader);
        peep.distanceTravelled = RecordChecks::ReadFinite(reader);
        peep.isImpatient = reader.ReadBool();
        peep.isComplaintForced = reader.ReadBool();
        const int visited = reader.ReadCount(MaxVisitedStations, 4);
        peep.visitedStations.resize(static_cast<std::size_t>(visited));
        for (int& id : peep.visitedStations) {
            id = reader.ReadInt32();
            RecordChecks::InRange(reader, id, -1, RecordChecks::MaxStationId);
        }
        if (hasRoutes) {
            peep.routeReachesGoal = reader.ReadBool();
            peep.stationsUntilDestination = reader.ReadInt32();
            peep.stationsUntilDisembark = reader.ReadInt32();
            RecordChecks::Require(reader, peep.stationsUntilDestination >= -1 && peep.stationsUntilDisembark >= -1);
        }
        // Passengers come in the order they were written; their ids are checked for repeats at the end.
        ids.push_back(peep.id);
        if (!reader.Ok()) {
            return std::nullopt;
        }
    }
    // Sorting puts equal ids side by side: 9, 4, 9 becomes 4, 9, 9 and the neighbours match. One
    // sort replaces InsertNewId here, since inserting into a sorted vector could shift many
    // elements for each of up to 262144 passengers. Only the copy in `ids` is sorted; the
    // passengers keep their order.
    std::sort(ids.begin(), ids.end());
    RecordChecks::Require(reader, std::adjacent_find(ids.begin(), ids.end()) == ids.end());
    ids.clear();
    const int trainCount = reader.ReadCount(MaxTrains, TrainBytes);
    // A repeated passenger id has failed the reader without returning, so the train count must not
    // size the list then. With no trains the loop is skipped and the Ok() test after it returns
    // nothing.
    archive.trains.resize(static_cast<std::size_t>(reader.Ok() ? trainCount : 0));
    for (TrainState& train : archive.trains) {
        train.id = ReadId(reader, 0);
        train.atStop = reader.ReadBool();
        train.hadReservations = reader.ReadBool();
        train.areDoorsOpening = reader.ReadBool();
        train.stopTime = RecordChecks::ReadFinite(reader);
        train.departTime = RecordChecks::ReadFinite(reader);
        train.releaseTime = RecordChecks::ReadFinite(reader);
        train.embarkationStatus = reader.ReadInt32();
        RecordChecks::InRange(reader, train.embarkationStatus, 0, 2);
        train.lastPeepPulseScheduled = reader.ReadInt32();
        // The upper bound is the largest int32, so this refuses only values below -1.
        RecordChecks::InRange(reader, train.lastPeepPulseScheduled, -1, INT32_MAX);
        train.nextStop = ReadStop(reader);
        train.lastCheckedStop = ReadStop(reader);
        train.lastVisitedStationId = reader.ReadInt32();
        RecordChecks::InRange(reader, train.lastVisitedStationId, -1, RecordChecks::MaxStationId);
        const int reservations = reader.ReadCount(MaxListedPassengers, 4);
        train.reservations.resize(static_cast<std::size_t>(reservations));
        for (int& id : train.reservations) {
            id = ReadId(reader, 0);
        }
        RecordChecks::Require(reader, RecordChecks::InsertNewId(ids, train.id));
        const int cars = reader.ReadCount(MaxCars, CarBytes);
        train.cars.resize(static_cast<std::size_t>(cars));
        for (CarState& car : train.cars) {
            car.id = ReadId(reader, 0);
            car.releaseTime = RecordChecks::ReadFinite(reader);
            ReadScheduled(reader, car.embarks);
            ReadScheduled(reader, car.disembarks);
            // Tested for each car so that a broken record stops here rather than going through the
            // train's remaining cars.
            if (!reader.Ok()) {
                return std::nullopt;
            }
        }
        if (!reader.Ok()) {
            return std::nullopt;
        }
    }
    // Covers an empty train list, where no test inside the loop runs: a bad train count or a
    // repeated passenger id is caught here.
    if (!reader.Ok()) {
        return std::nullopt;
    }
    return archive;
}
