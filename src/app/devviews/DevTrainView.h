#pragma once
// The connection overlay of one train: its menu, and the train being examined (no estimates are drawn yet).
// Main thread only.

#include "engine/LifeToken.h"

#include <vector>

class Train;

class DevTrainView {
public:
    static DevTrainView& Instance();

    void StartDebugging();
    void StopDebugging();
    void Update();
    void DrawConnections();

    // Null once the train has gone.
    Train* GetTrain() const { return trainWatch ? train : nullptr; }
    // None removes the connection markers.
    void SetTrain(Train* value);

private:
    Train* train = nullptr; // a train of the running game, valid while trainWatch is alive
    LifeWatch trainWatch;
    std::vector<int> menuMarkers;
    std::vector<int> connectionMarkers;
};
