// The game's side of the achievement challenge it plays: the upgrade drag's questions before a drop and its
// notices after one. Without a challenge every drop passes.

#include "simulation/Game.h"

#include "simulation/IGameTips.h"

void Game::SetAchievementChallenge(std::unique_ptr<IAchievementChallenge> value) {
    achievementChallenge = std::move(value);
}

bool Game::CurrentAchievementPassesIfAssetAdded(AssetType type, int parentId, Vector2 dropPosition) {
    return !achievementChallenge || achievementChallenge->PassesIfAssetAdded(type, parentId, dropPosition);
}

bool Game::CurrentAchievementPassesIfCarriagesAddedToLine(const Line& line, int carriages, Vector2 dropPosition) {
    return !achievementChallenge || achievementChallenge->PassesIfCarriagesAddedToLine(line, carriages, dropPosition);
}

void Game::HandleAssetApplied(bool isNewAsset) {
    if (tips) {
        tips->HandleAssetApplied(isNewAsset);
    }
}

void Game::OnAssetApplied(AssetType type) {
    if (achievementChallenge) {
        achievementChallenge->OnAssetApplied(type);
    }
}
