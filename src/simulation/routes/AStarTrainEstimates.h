#pragma once
// What a train's estimate walk writes for the route search beside its connections' own estimates: the frame of
// the last walk and the train's cycle. The train keeps it; the search reads it in place for every hop it reads
// (through AStarHops), without a call. Main thread only.

struct AStarTrainEstimates {
    int frame = -1;             // the engine frame of the last walk; -1 before any
    float cycleTime = -1.0f;    // clock seconds of one round of the train's active hops; -1 without a cycle
    int cycleStationCount = -1; // stops in one cycle; -1 without a cycle
};
