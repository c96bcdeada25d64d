#pragma once
// The cities' score boards: one for each city and mode that has a board (classic and extreme, where the city
// names a leaderboard), made on first ask and kept for the run, so that every screen shows the same board with
// the rows and histogram it has already fetched. Main thread only.

#include "content/GameMode.h"

class CityDefinition;
class Leaderboard;

namespace CityLeaderboards {

// The board of `city` in `mode`; null when the city has none for that mode.
Leaderboard* Get(const CityDefinition& city, GameMode mode);
// Forgets every board (the application's end; tests).
void Clear();

} // namespace CityLeaderboards
