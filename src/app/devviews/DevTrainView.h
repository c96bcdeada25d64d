#pragma once
// The connection overlay of one train: its menu, and the train being examined (no estimates are drawn yet).
// Main thread only.

#include <vector>

class Train;

class DevTrainView {
public:
    static DevTrainView& Instance();

    void StartDebugging();
    void StopDebugging();
    void Update();
    void DrawConnections();

    Train* GetTrain() const { return train; }
    // None removes the connection markers.
    void SetTrain(Train* value);

private:
    Train* train = nullptr; // a train of the running game
    std::vector<int> menuMarkers;
    std::vector<int> connectionMarkers;
};
