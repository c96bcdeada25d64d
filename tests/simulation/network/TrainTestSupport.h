#pragma once
// Trains for the tests: a loose one (no line) with its locomotive, and a started one standing at the first
// station of a line.

#include "simulation/City.h"
#include "simulation/network/Line.h"
#include "simulation/network/Link.h"
#include "simulation/network/Railcar.h"
#include "simulation/network/Train.h"

#include <memory>

namespace TrainTest {

// Adds a car to a loose train: the locomotive first, then carriages.
inline Railcar& AddCar(Train& train, int railcarId) {
    if (train.RailcarCount() == 0) {
        return train.AddRailcar(std::make_unique<Locomotive>(&train, railcarId), false, 0.0f);
    }
    return train.AddRailcar(std::make_unique<Railcar>(&train, railcarId), false, 0.0f);
}

// A train of the city's `kind` put on the line's first link (tracks laid), standing at its start station.
inline Train& StartOn(Line& line, AssetType kind = AssetType::Locomotive, int carriages = 0) {
    line.UpdateTrack();
    City& city = line.GetCity();
    Train& train =
        line.AppendTrain(std::make_unique<Train>(city.NextTrainId(), Train::GetLocomotiveDefinition(city, kind)));
    train.SetIndex(line.TrainCount() - 1);
    Link* first = line.FirstLink() ? line.FirstLink() : line.GetItem(0);
    train.Start(TrackPosition(first->FirstTrack(), 0.0f), LineDirection::FORWARDS, false, 0.0f, nullptr);
    for (int i = 0; i < carriages; ++i) {
        train.AddCarriage(false, 0.0f, nullptr);
    }
    return train;
}

} // namespace TrainTest
