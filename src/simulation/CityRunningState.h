#pragma once
// What a city keeps for a saved game beyond its record (see RunningStateArchive): made from a running city, and
// taken back on a city just restored from its record. What names a station, passenger, train or car the city does
// not hold is left out (and logged).

#include "save/RunningStateArchive.h"

class City;

RunningStateArchive CreateRunningState(const City& city);
void RestoreRunningState(City& city, const RunningStateArchive& state);
