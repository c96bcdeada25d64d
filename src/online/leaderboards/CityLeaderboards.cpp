/*
 * Keeps a lazily filled map from city id and mode to a score board, hands out plain pointers into
 * it, and passes finished scores on to the board they belong to.
 */
#include "online/leaderboards/CityLeaderboards.h"

#include "base/Debug.h"
#include "content/CityDefinition.h"
#include "online/leaderboards/Leaderboard.h"
#include "platform/Platform.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace {

std::map<std::pair<std::string, GameMode>, std::unique_ptr<Leaderboard>>& Boards() {
    static std::map<std::pair<std::string, GameMode>, std::unique_ptr<Leaderboard>> boards;
    return boards;
}

} // namespace

Leaderboard* CityLeaderboards::Get(const CityDefinition& city, GameMode mode) {
    // Tested before the map is touched, so a city without a board leaves no empty entry behind.
    if (!city.GetLeaderboard(mode)) {
        return nullptr;
    }
    // Looking up a new key inserts a null pointer, and the reference lets the board be stored
    // straight into that entry.
    std::unique_ptr<Leaderboard>& board = Boards()[{city.Id(), mode}];
    if (!board) {
        board = std::make_unique<Leaderboard>(city, mode);
    }
    return board.get();
}

// Destroys the boards, so pointers obtained from Get must not be used afterwards.
void CityLeaderboards::Clear() {
    Boards().clear();
}

void CityLeaderboards::Uploads::UploadScore(const CityDefinition& city, const CityDefinition::Leaderboard& board,
                                            int score, int dayCount, bool force) {
    if (!Platform::HasInstance()) {
        Veldra::Debug::LogWarning("Leaderboard: No platform to take the score {0} for {1}.", score, board.id);
        return;
    }
    Leaderboard* leaderboard = Get(city, board.mode);
    if (leaderboard == nullptr) {
        return;
    }
    if (!leaderboard->UploadScore(score, dayCount, force)) {
        Veldra::Debug::Log("Leaderboard: The platform did not take the score {0} in {1} days for {2}.", score,
                           dayCount, leaderboard->Id());
    }
}
