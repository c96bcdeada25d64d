// The timings that route finding prices a train's connections with. Not built yet: the boarding work replaces
// this file. Until then a train offers no cycle (both -1), which route finding reads as "cannot be used then".

#include "network/Train.h"

void Train::UpdateConnectionEstimates() {
    // Boarding work: the estimates of the train's connections, once per frame.
}

float Train::TimeToCoverDistance(float) const {
    // Boarding work.
    return -1.0f;
}

float Train::EstimatedTimeAtStation(Station*, int) const {
    // Boarding work.
    return -1.0f;
}
