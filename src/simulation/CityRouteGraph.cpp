// The city's answers to what the passenger route search reads of it (routes/RouteGraph.h).

#include "simulation/City.h"
#include "simulation/Peep.h"
#include "simulation/Station.h"
#include "simulation/TrainTimetable.h"
#include "simulation/network/Line.h"
#include "simulation/network/Link.h"
#include "simulation/network/LinkStop.h"
#include "simulation/network/Train.h"
#include "simulation/routes/RouteGraph.h"

// These calls only forward to the city, station, passenger or train, so the route search reads the
// simulation through RouteGraph without needing its classes.
float RouteGraph::ClockTime(const City& city) {
    return city.Clock().Time();
}

int RouteGraph::ConnectivityFrame(const City& city) {
    return city.LastConnectivityUpdateFrame();
}

long long RouteGraph::ConnectivityRebuildCount(const City& city) {
    return city.ConnectivityRebuildCount();
}

bool RouteGraph::IsConnectivityDirty(const City& city) {
    return city.IsConnectivityDirty();
}

// Hands the caller's timetable on to the city instead of fetching NetworkTrains() itself, so
// connectivity can be rebuilt against a timetable the caller chooses.
void RouteGraph::UpdateConnectivity(City& city, ITrainTimetable& timetable) {
    city.UpdateConnectivity(timetable);
}

City& RouteGraph::CityOf(const Station& station) {
    return station.GetCity();
}

int RouteGraph::StationId(const Station& station) {
    return station.Id();
}

StationType RouteGraph::Shape(const Station& station) {
    return station.Type();
}

const AStarHops& RouteGraph::HopsFrom(const Station& station) {
    return station.Hops();
}

float RouteGraph::Heuristic(const Station& station, int goalType) {
    return station.GetHeuristic(goalType);
}

StationType RouteGraph::Shape(const Peep& peep) {
    return peep.Type();
}

int RouteGraph::ShapeIndex(const Peep& peep) {
    return static_cast<int>(peep.TypeIndex());
}

const AStarSearchResult& RouteGraph::PathOf(const Peep& peep) {
    return peep.CurrentPath();
}

// A reservation settles the question at once. Without one the passenger must both be embarking to
// a train and already be contained in that train; being on the way to it is not enough.
bool RouteGraph::HoldsItsPlace(const Peep& peep) {
    if (peep.HasReservation()) {
        return true;
    }
    const Train* boarding = peep.EmbarkingToTrain();
    return boarding && boarding->ContainsPeep(peep);
}

int RouteGraph::TrainId(const Train& train) {
    return train.Id();
}

const Line* RouteGraph::LineOf(const Train& train) {
    // The train's line as Train::GetLine gives it, read in place.
    const Link* link = train.Link().GetLink();
    // Null when the train is on no link, which callers must expect. LineIndex accepts that null
    // and turns it into -1.
    return link ? link->GetLine() : nullptr;
}

const Station* RouteGraph::StopOf(const Train& train) {
    return train.Stop();
}

const Station* RouteGraph::NextEmbarkingStation(const Train& train) {
    return train.NextEmbarkingStation();
}

int RouteGraph::FreePlaces(const Train& train) {
    return train.ScheduledFreePeepCapacity();
}

int RouteGraph::Reservations(const Train& train, const Peep* peep) {
    return train.NumReservations(peep);
}

int RouteGraph::LeavingAtNextStation(const Train& train) {
    return train.NumDisembarkingPassengersAtNextStation();
}

// Asks the train itself to refresh its estimates; the overload with a timetable asks that
// timetable instead. EstimatesOf only reads, so a caller that wants fresh values runs an update
// first.
void RouteGraph::UpdateEstimates(Train& train) {
    train.UpdateConnectionEstimates();
}

const AStarTrainEstimates& RouteGraph::EstimatesOf(const Train& train) {
    return train.Estimates();
}

std::string RouteGraph::Describe(const Train& train) {
    return train.ToString();
}

const Line* RouteGraph::LineOf(const Link& link) {
    return link.GetLine();
}

bool RouteGraph::IsMothballed(const Link& link) {
    return link.State() == LinkState::MOTHBALLED;
}

// Returns -1 for no line, so a caller must test the result before using it as an array index.
int RouteGraph::LineIndex(const Line* line) {
    return line ? line->Index() : -1;
}

std::string RouteGraph::Describe(const Link& link) {
    return link.ToString();
}

ITrainTimetable& RouteGraph::NetworkTrains() {
    return TrainTimetable::Trains();
}

// Takes the link from the given timetable, where LineOf asks the train for its own link. Keep the
// two apart: the answers can differ when the timetable is not reading the train's live position.
const Link* RouteGraph::RiddenLink(const ITrainTimetable& timetable, const Train& train) {
    return timetable.CurrentLink(train).GetLink();
}

// Finds the connection that the current ride completes: it takes the station where the ridden link
// starts and looks up that station's connection to `station` by this train. For a train riding
// from A to B and asked about B, that is A's connection to B.
AStarConnection* RouteGraph::ArrivingHop(const ITrainTimetable& timetable, const Train& train, const Station& station) {
    DirectedLink riding = timetable.CurrentLink(train);
    // Start() is dereferenced below, so a train riding no link has to leave here.
    if (riding.IsNull()) {
        return nullptr;
    }
    const Station* from = riding.Start()->GetStation();
    // The stop at the start of the link may belong to no station, and then there is no connection
    // to look up.
    return from ? from->GetConnection(&station, &train) : nullptr;
}

void RouteGraph::UpdateEstimates(ITrainTimetable& timetable, Train& train) {
    timetable.UpdateConnectionEstimates(train);
}

float RouteGraph::CycleTime(const ITrainTimetable& timetable, const Train& train) {
    return timetable.EstimatedCycleTime(train);
}

int RouteGraph::CycleStationCount(const ITrainTimetable& timetable, const Train& train) {
    return timetable.EstimatedCycleStationCount(train);
}
