// The game's score seams, and what a game hands them: the result of a finished game.

#include "simulation/GameScores.h"

#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/Game.h"

namespace {

// No online features: nothing is uploaded.
class NoScoreBoards final : public IScoreBoards {
public:
    void UploadScore(const CityDefinition&, const CityDefinition::Leaderboard&, int, int, bool) override {}
};

// No daily challenge: no board, no expiry, nothing played, nothing submitted.
class NoDailyChallenge final : public IDailyChallengeScores {
public:
    std::optional<DailyScoreBoard> CurrentLeaderboard() const override { return std::nullopt; }
    std::int64_t Expiry() const override { return -1; }
    bool HasBeenPlayedLocally() const override { return false; }
    bool HasLocalScore(const DailyScoreBoard&) const override { return false; }
    void SubmitScore(int, int, const DailyScoreBoard&, bool) override {}
};

thread_local IScoreBoards* installedBoards = nullptr;
thread_local IDailyChallengeScores* installedDaily = nullptr;

// A challenge whose board is older than this behind the current one has ended: its score is dropped.
constexpr std::int64_t ChallengeSubmitWindow = 86400;

} // namespace

namespace GameScores {

void InstallBoards(IScoreBoards* boards) {
    installedBoards = boards;
}

void InstallDailyChallenge(IDailyChallengeScores* daily) {
    installedDaily = daily;
}

IScoreBoards* InstalledBoards() {
    return installedBoards;
}

IDailyChallengeScores* InstalledDailyChallenge() {
    return installedDaily;
}

IScoreBoards& Boards() {
    static NoScoreBoards none;
    return installedBoards ? *installedBoards : none;
}

IDailyChallengeScores& DailyChallenge() {
    static NoDailyChallenge none;
    return installedDaily ? *installedDaily : none;
}

} // namespace GameScores

void Game::TakeDailyChallenge() {
    if (!dailyChallengeState.isDailyChallenge) {
        dailyChallengeState.dailyChallengeExpiry = -1;
        dailyChallengeState.isFirstDailyChallengeAttempt = false;
        return;
    }
    const IDailyChallengeScores& daily = GameScores::DailyChallenge();
    dailyChallengeState.dailyChallengeLeaderboard = daily.CurrentLeaderboard();
    dailyChallengeState.dailyChallengeExpiry = daily.Expiry();
    dailyChallengeState.isFirstDailyChallengeAttempt = !daily.HasBeenPlayedLocally();
}

void Game::SubmitScore() {
    const Clock& clock = city->Clock();
    const int score = scoreController->Score();
    Profile::Instance().RecordGame(city->Definition().Id(), mode, score, scoreController->PeakRollingScore(),
                                   clock.Day(), static_cast<int>(totalTime));
    if (const CityDefinition::Leaderboard* board = city->Definition().GetLeaderboard(mode)) {
        GameScores::Boards().UploadScore(city->Definition(), *board, score, clock.Day(), false);
    }
    if (!dailyChallengeState.isDailyChallenge) {
        return;
    }
    IDailyChallengeScores& daily = GameScores::DailyChallenge();
    if (!dailyChallengeState.dailyChallengeLeaderboard) {
        // A resumed challenge knows its board only while it is still the current one.
        if (daily.Expiry() != dailyChallengeState.dailyChallengeExpiry) {
            return;
        }
        dailyChallengeState.dailyChallengeLeaderboard = daily.CurrentLeaderboard();
        if (!dailyChallengeState.dailyChallengeLeaderboard) {
            return;
        }
    }
    if (daily.Expiry() - dailyChallengeState.dailyChallengeExpiry > ChallengeSubmitWindow) {
        return;
    }
    daily.SubmitScore(score, clock.Day(), *dailyChallengeState.dailyChallengeLeaderboard,
                      dailyChallengeState.isFirstDailyChallengeAttempt);
}
