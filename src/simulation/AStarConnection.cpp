/*
 * Numbers connections from a counter shared by them all, starting at 1, and stores timing
 * estimates. SetEstimate replaces the four values together, so they describe the same moment.
 */
#include "simulation/AStarConnection.h"

int AStarConnection::nextId = 1;

AStarConnection::AStarConnection(Station* startStation, Station* endStation, ::Link* onLink, ::Train* onTrain)
    : id(nextId++), start(startStation), end(endStation), link(onLink), train(onTrain) {}

void AStarConnection::SetEstimate(int arrivalOrder, float arrivalTime, float durationAtStartStation,
                                  float durationOnLink) {
    estimatedArrivalOrder = arrivalOrder;
    estimatedArrivalTime = arrivalTime;
    estimatedDurationAtStartStation = durationAtStartStation;
    estimatedDurationOnLink = durationOnLink;
}
