#pragma once
// One train of a line at its least: its cars (locomotive first), its seat reservations and what boarding asks
// of it. Movement, timing estimates and stops belong to the network; where the train stands and which station
// it makes for next are set by the movement.

#include "content/AssetType.h"
#include "network/LineDirection.h"
#include "network/Railcar.h"

#include <memory>
#include <vector>

class Line;
class Peep;
class Station;

class Train {
public:
    Train(Line* line, int id);
    ~Train();

    int Id() const { return id; }
    Line* GetLine() const { return line; }
    // Null for a train without locomotive (defunct).
    Locomotive* GetLocomotive() const { return locomotive; }
    bool IsDefunct() const { return !locomotive || locomotive->State() == RailcarState::MOTHBALLED; }
    // The first car added is the locomotive.
    Railcar& AddRailcar(int railcarId, int capacity);
    int RailcarCount() const { return static_cast<int>(railcars.size()); }
    Railcar* GetRailcar(int index) const { return railcars.at(static_cast<std::size_t>(index)).get(); }

    // The station it stands at; null while it moves.
    Station* Stop() const { return stop; }
    void SetStop(Station* value) { stop = value; }
    // Where its next stop is (set by the movement); null when it has none.
    Station* NextEmbarkingStation() const { return nextEmbarkingStation; }
    void SetNextEmbarkingStation(Station* value) { nextEmbarkingStation = value; }

    // Where the train is and how it runs, as its record keeps them (the movement owns their meaning; they are
    // kept so that a saved train comes back as it was).
    int LinkId() const { return linkId; }
    ::LineDirection LinkDirection() const { return linkDirection; }
    float LinkDistance() const { return linkDistance; }
    float Speed() const { return speed; }
    bool PendingDeletion() const { return pendingDeletion; }
    ::AssetType LocomotiveKind() const { return locomotiveKind; }
    void SetPlacement(int link, ::LineDirection direction, float distance) {
        linkId = link;
        linkDirection = direction;
        linkDistance = distance;
    }
    void SetSpeed(float value) { speed = value; }
    void SetPendingDeletion(bool value) { pendingDeletion = value; }
    void SetLocomotiveKind(::AssetType value) { locomotiveKind = value; }

    bool ContainsPeep(const Peep& peep) const;
    int PeepCount() const;
    // Riders whose route leaves the train within one station while moving, at this stop while standing.
    int NumDisembarkingPassengersAtNextStation() const;
    int ScheduledFreePeepCapacity() const;

    // The reservations, less the given passenger's own (all of them with none).
    int NumReservations(const Peep* peep) const;
    void MakeReservation(Peep& peep);
    void CancelReservation(const Peep& peep);

private:
    Line* line; // owns the train
    int id;
    std::vector<std::unique_ptr<Railcar>> railcars;
    Locomotive* locomotive = nullptr; // railcars[0] when there is one
    Station* stop = nullptr;
    Station* nextEmbarkingStation = nullptr;
    std::vector<const Peep*> reservations;
    int linkId = -1;
    ::LineDirection linkDirection = ::LineDirection::FORWARDS;
    float linkDistance = 0.0f;
    float speed = 0.0f;
    bool pendingDeletion = false;
    ::AssetType locomotiveKind = ::AssetType::Locomotive;
};
