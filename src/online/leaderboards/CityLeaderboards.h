#pragma once
// The cities' score boards: one for each city and mode that has a board (classic and extreme, where the city
// names a leaderboard), made on first ask and kept for the run, so that every screen shows the same board with
// the rows and histogram it has already fetched. Main thread only.

#include "content/GameMode.h"
#include "simulation/GameScores.h"

class CityDefinition;
class Leaderboard;

namespace CityLeaderboards {

// The board of `city` in `mode`; null when the city has none for that mode.
Leaderboard* Get(const CityDefinition& city, GameMode mode);
// Forgets every board (the application's end; tests).
void Clear();

// Where a finished game's score goes: its city's board for the mode, which hands it to the installed platform
// (the platform decides whether its service takes it; the Android platform takes daily boards only, a platform
// without a leaderboard service none). A refused score is logged once per upload. Nothing is sent while no
// platform is installed. The application installs one (`GameScores::InstallBoards`).
class Uploads final : public IScoreBoards {
public:
    void UploadScore(const CityDefinition& city, const CityDefinition::Leaderboard& board, int score, int dayCount,
                     bool force) override;
};

} // namespace CityLeaderboards
