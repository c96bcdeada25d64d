#include "online/leaderboards/CityLeaderboards.h"

#include "content/CityDefinition.h"
#include "online/leaderboards/Leaderboard.h"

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
    if (!city.GetLeaderboard(mode)) {
        return nullptr;
    }
    std::unique_ptr<Leaderboard>& board = Boards()[{city.Id(), mode}];
    if (!board) {
        board = std::make_unique<Leaderboard>(city, mode);
    }
    return board.get();
}

void CityLeaderboards::Clear() {
    Boards().clear();
}
