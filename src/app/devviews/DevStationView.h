#pragma once
// The station-service overlay: every station's service value over it (two decimals, black) and a 100 x 100
// graph near the top-left corner for the station being examined. Main thread only.

#include "engine/LifeToken.h"

#include <memory>
#include <vector>

class City;
class DevViewGraph;
class Station;

class DevStationView {
public:
    static DevStationView& Instance();
    DevStationView();
    ~DevStationView();

    void SetCity(City* value) { city = value; }
    City* GetCity() const { return city; }
    void StartDebugging();
    void StopDebugging();
    // Draws the service values again.
    void Update();
    void DisplayStationService();

    Station* GetStation() const { return stationWatch ? station : nullptr; }
    // Another station is logged and clears the graph's curve; none takes the graph off the screen.
    void SetStation(Station* value);
    DevViewGraph& Graph() { return *stationServiceGraph; }
    const std::vector<int>& StationMarkers() const { return stationMarkers; }

private:
    City* city = nullptr;       // the game's; cleared when it goes
    Station* station = nullptr; // of `city`, valid while stationWatch is alive
    LifeWatch stationWatch;
    std::vector<int> menuMarkers;
    std::vector<int> stationMarkers;
    std::unique_ptr<DevViewGraph> stationServiceGraph;
    bool graphShown = false;
};
