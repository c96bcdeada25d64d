#pragma once
// What the passenger route search reads of the city it searches: its stations, passengers, trains, links and
// lines, and the trains' timetable. The search stands below them and knows them only by name; the city side
// answers these questions (simulation/CityRouteGraph.cpp). Plain functions rather than an interface of virtual
// calls: the search asks some of them for every state it expands and every hop it reads, and the city is the
// only graph it ever searches (a test or tool varies the trains' timing through ITrainTimetable instead).
// Main thread only.

#include "content/StationType.h"

#include <string>

class AStarConnection;
class AStarHops;
class AStarSearchResult;
struct AStarTrainEstimates;
class City;
class ITrainTimetable;
class Line;
class Link;
class Peep;
class Station;
class Train;

namespace RouteGraph {

// ---- The city ----
// Clock seconds of the city's clock.
float ClockTime(const City& city);
// The route network's rebuild: its frame stamp and count, and whether it waits for a rebuild.
int ConnectivityFrame(const City& city);
long long ConnectivityRebuildCount(const City& city);
bool IsConnectivityDirty(const City& city);
// Rebuilds the city's route network (the stations' connections) over `timetable`'s trains.
void UpdateConnectivity(City& city, ITrainTimetable& timetable);

// ---- Stations ----
City& CityOf(const Station& station);
int StationId(const Station& station);
StationType Shape(const Station& station);
// The station's outbound connections as the search walks them.
const AStarHops& HopsFrom(const Station& station);
// Towards the shape of index `goalType`; -1 when the city has no open station of that shape.
float Heuristic(const Station& station, int goalType);

// ---- Passengers ----
StationType Shape(const Peep& peep);
int ShapeIndex(const Peep& peep);
const AStarSearchResult& PathOf(const Peep& peep);
// Whether the passenger holds its place on a train: a reservation, or a seat on the train it is boarding.
bool HoldsItsPlace(const Peep& peep);

// ---- Trains ----
int TrainId(const Train& train);
// The line of the link the train is on; null when it is on none.
const Line* LineOf(const Train& train);
// The station the train stands at; null between stations.
const Station* StopOf(const Train& train);
// The next station at which the train will load.
const Station* NextEmbarkingStation(const Train& train);
// Places free once the train's scheduled riders are aboard, and the reservations on it (not counting `peep`'s).
int FreePlaces(const Train& train);
int Reservations(const Train& train, const Peep* peep);
// Riders leaving the train at its next station.
int LeavingAtNextStation(const Train& train);
// A network train's own estimates: written at most once per frame, and kept where the search reads them.
void UpdateEstimates(Train& train);
const AStarTrainEstimates& EstimatesOf(const Train& train);
std::string Describe(const Train& train);

// ---- Links and lines ----
const Line* LineOf(const Link& link);
bool IsMothballed(const Link& link);
// The line's index; -1 for none.
int LineIndex(const Line* line);
std::string Describe(const Link& link);

// ---- The trains' timetable ----
// The network's own trains.
ITrainTimetable& NetworkTrains();
// The link `train` is on as `timetable` tells it; null when none.
const Link* RiddenLink(const ITrainTimetable& timetable, const Train& train);
// The hop by which `train`, as `timetable` places it, arrives at `station`; null when none.
AStarConnection* ArrivingHop(const ITrainTimetable& timetable, const Train& train, const Station& station);
void UpdateEstimates(ITrainTimetable& timetable, Train& train);
float CycleTime(const ITrainTimetable& timetable, const Train& train);
int CycleStationCount(const ITrainTimetable& timetable, const Train& train);

} // namespace RouteGraph
