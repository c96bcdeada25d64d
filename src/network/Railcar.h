#pragma once
// One car of a train and its riders, held in a random-slot passenger container of the car's capacity. This is
// the network's railcar at its least: riders, scheduled boardings and alightings, state and record; movement
// and drawing belong to the network.

#include "network/RailcarState.h"
#include "simulation/PeepContainer.h"

#include <memory>
#include <optional>
#include <vector>

class Peep;
class RailcarArchive;
class Train;

class Railcar {
public:
    // `separation`: the distance between passenger rows in the car.
    Railcar(Train* train, int id, int capacity, float separation = 13.0f);
    virtual ~Railcar();

    int Id() const { return id; }
    Train* GetTrain() const { return train; }
    RailcarState State() const { return state; }
    void SetState(RailcarState value) { state = value; }
    int Capacity() const { return peeps.Capacity(); }
    int PeepCount() const { return peeps.Count(); }
    Peep* GetPeep(int index) const { return peeps.GetPeep(index); }
    PeepContainer& Peeps() { return peeps; }
    const PeepContainer& Peeps() const { return peeps; }

    // Takes a boarding passenger: drops it from the scheduled boardings and puts it at `index` (-1: none).
    void AddPeep(std::unique_ptr<Peep> peep, int index);
    // Queues a boarding and cancels the passenger's seat reservation; a passenger already queued is warned of.
    void SchedulePeepEmbark(Peep& peep);
    void SchedulePeepDisembark(Peep& peep);
    int ScheduledEmbarkCount() const { return static_cast<int>(scheduledEmbarks.size()); }
    int ScheduledDisembarkCount() const { return static_cast<int>(scheduledDisembarks.size()); }
    // Free places after the scheduled boardings and alightings.
    int ScheduledFreeCapacity() const;
    // A passenger that is going away is dropped from both queues.
    void ForgetPeep(const Peep& peep);

    RailcarArchive CreateArchive() const;

private:
    Train* train; // owns this car
    int id;
    RailcarState state = RailcarState::ACTIVE;
    PeepContainer peeps;
    std::vector<Peep*> scheduledEmbarks;
    std::vector<Peep*> scheduledDisembarks;
};

// The car at the head of a train.
class Locomotive : public Railcar {
public:
    using Railcar::Railcar;
};
