#pragma once
// The game's overcrowding breach control. When a station's overcrowding timer starts, the network is judged:
// while the stations' mean fill, in steps of CAPACITY_PER_STATION_BREACH, exceeds the number already over
// capacity, the fullest-but-not-over stations are pushed one over capacity (each through a line no earlier
// breach used where it can) and as many appearances are stifled at their neighbours. Holds no state of its own.
// Main thread only.

class ICityGame;
class Station;
class TimeInterval;

class SpawnController {
public:
    explicit SpawnController(ICityGame& owner) : game(&owner) {}

    // How many further stations a network of these fills would breach (0 when none); `overfull` stations
    // already stand over capacity. Exposed for the breach rule's tests.
    static int BreachCount(float fillSum, int activeStations, int overfull);

    // `station` just started to overcrowd (the game calls this only while it is not over).
    void HandleStationOverflow(Station& station);
    void Update(const TimeInterval&) {}

private:
    [[maybe_unused]] ICityGame* game; // owns the controller
};
