#pragma once
// Where a finished game's score goes beyond the player's profile: the city's score boards and the daily
// challenge's. The online features implement these and install them; while none is installed nothing is
// uploaded, no board holds a score of the player and there is no current daily challenge (the seams give
// nothing, and report nothing as done). One a thread, as the game's other seams: a headless game on its own
// thread reads its own. Main thread only otherwise.

#include "content/CityDefinition.h"
#include "simulation/DailyScoreBoard.h"

#include <cstdint>
#include <optional>
#include <string>

// A city's score boards.
class IScoreBoards {
public:
    virtual ~IScoreBoards() = default;
    // Hands the score of a game in `city` that lasted `dayCount` days to the city's `board`; `force` replaces a
    // better one.
    virtual void UploadScore(const CityDefinition& city, const CityDefinition::Leaderboard& board, int score,
                             int dayCount, bool force) = 0;
};

// The daily challenge as a game sees it.
class IDailyChallengeScores {
public:
    virtual ~IDailyChallengeScores() = default;
    // The current challenge's board; nothing while there is none.
    virtual std::optional<DailyScoreBoard> CurrentLeaderboard() const = 0;
    // Unix seconds (UTC) at which the current challenge ends; -1 while there is none.
    virtual std::int64_t Expiry() const = 0;
    virtual bool HasBeenPlayedLocally() const = 0;
    // Whether this device already holds a score of the player on the board.
    virtual bool HasLocalScore(const DailyScoreBoard& board) const = 0;
    // `force`: the device's first attempt at the challenge, sent even when the board holds a better score.
    virtual void SubmitScore(int score, int dayCount, const DailyScoreBoard& board, bool force) = 0;
};

namespace GameScores {
// Not owned; null uninstalls (tests put the previous ones back).
void InstallBoards(IScoreBoards* boards);
void InstallDailyChallenge(IDailyChallengeScores* daily);
IScoreBoards* InstalledBoards();
IDailyChallengeScores* InstalledDailyChallenge();
// The installed ones, else the ones that give nothing.
IScoreBoards& Boards();
IDailyChallengeScores& DailyChallenge();
} // namespace GameScores
