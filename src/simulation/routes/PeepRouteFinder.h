#pragma once
// What the boarding decision needs of the passenger route search: bringing the route graph up to date and
// finding one passenger's route. The route search implements IPeepRouteFinder and is installed once by the
// application (tests install their own and put the previous one back). Without one no route is ever found, so
// waiting passengers board nothing. Main thread only.

#include "simulation/routes/AStarSearchResult.h"

class City;
class Peep;
class Station;
class Train;

// The part of a search that boarding uses: whether it reached a goal and its first hop (the second node).
struct PeepRouteSearch {
    bool reachedGoal = false;
    Station* hopStation = nullptr;
    Train* hopTrain = nullptr; // null when the first hop is no train
    int hopPickupDepth = 0;
    AStarSearchResult result;
};

class IPeepRouteFinder {
public:
    virtual ~IPeepRouteFinder() = default;
    virtual void UpdateConnectivity(City& city) = 0;
    virtual PeepRouteSearch FindPath(Station& currentStation, Peep& peep, Train* train, Train* currentTrain) = 0;
};

namespace PeepRouteFinder {
// Not owned; null: no routes.
void Install(IPeepRouteFinder* finder);
IPeepRouteFinder* Installed();
} // namespace PeepRouteFinder
