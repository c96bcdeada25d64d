#pragma once
// The route-search overlay: the ids of every train (at its front) and station, and the route network's hops as
// grey lines from each station to the stations it reaches, labelled with the trains that make them. While it is
// on, a tap picks out one passenger (the game's touch lookup finds only passengers then): it is painted green
// until tapped again, another is picked, or it goes. Its route itself is not drawn (DrawPathfind draws nothing).
// Main thread only.

#include "content/CircadianColor.h"

#include <vector>

class City;
class Peep;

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

    // The passenger shown again: let it go and draw the hops again. Another: let the shown one go (or, with none
    // shown, take the hops away), then follow this one, logged, painted DEBUG_PEEP_HIGHLIGHT.
    void DebugPeep(Peep& value);
    // The followed passenger gets its colour back and is forgotten; the route markers go.
    void RemoveDebugging();
    // Takes the route markers away; no route is drawn.
    void DrawPathfind();
    // A passenger is destroyed: when it is the one followed, RemoveDebugging.
    void HandlePeepDestroyed(const Peep& value);
    const Peep* GetPeep() const { return peep; }

    const std::vector<int>& ConnectionMarkers() const { return connectionMarkers; }
    const std::vector<int>& StationMarkers() const { return stationMarkers; }
    const std::vector<int>& TrainMarkers() const { return trainMarkers; }

private:
    void DrawConnections();

    City* city = nullptr; // the game's; cleared when it goes
    Peep* peep = nullptr; // told when it is destroyed (HandlePeepDestroyed)
    CircadianColor peepColor;
    std::vector<int> menuMarkers;
    std::vector<int> trainMarkers;
    std::vector<int> stationMarkers;
    std::vector<int> connectionMarkers;
    std::vector<int> cityDebugMarkers;
    std::vector<int> overlayDebugMarkers;
};
