#pragma once
// A passenger's remembered route, as the route search leaves it: whether it reaches a station of the
// passenger's shape and how many stations it rides before leaving its current train. The route search fills
// it; passengers and trains only keep and read it.

class AStarSearchResult {
public:
    bool ReachedGoal() const { return reachedGoal; }
    void SetReachedGoal(bool value) { reachedGoal = value; }
    // Stations still to pass before the passenger leaves the train it rides (0: it leaves at the next stop).
    int StationsUntilDisembarkCount() const { return stationsUntilDisembarkCount; }
    void SetStationsUntilDisembarkCount(int value) { stationsUntilDisembarkCount = value; }

private:
    bool reachedGoal = false;
    int stationsUntilDisembarkCount = 0;
};
