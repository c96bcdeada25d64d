#pragma once
// The route-search overlay: the ids of every train (at its front) and station, and the route network's hops as
// grey lines from each station to the stations it reaches, labelled with the trains that make them. Picking out
// one passenger's route is not built yet (nothing in the game picks a passenger for it). Main thread only.

#include <vector>

class City;

class DevPathfindView {
public:
    static DevPathfindView& Instance();

    void SetCity(City* value) { city = value; }
    City* GetCity() const { return city; }
    void StartDebugging();
    void StopDebugging();
    void Update() {}
    void NextPathfind() {}
    void PreviousPathfind() {}

    const std::vector<int>& ConnectionMarkers() const { return connectionMarkers; }
    const std::vector<int>& StationMarkers() const { return stationMarkers; }
    const std::vector<int>& TrainMarkers() const { return trainMarkers; }

private:
    void DrawConnections();

    City* city = nullptr; // the game's; cleared when it goes
    std::vector<int> menuMarkers;
    std::vector<int> trainMarkers;
    std::vector<int> stationMarkers;
    std::vector<int> connectionMarkers;
};
