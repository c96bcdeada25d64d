#pragma once
// The achievement challenge a game plays, as the upgrade drag asks it before a drop and tells it after one. The
// achievements implement it and give it to their game (Game::SetAchievementChallenge); a game without one plays
// no challenge, and every drop passes. Main thread only.

#include "content/AssetType.h"
#include "engine/Vector2.h"

class Line;

class IAchievementChallenge {
public:
    virtual ~IAchievementChallenge() = default;

    // False, with the reason shown at the drop, when adding the upgrade would break the challenge's limits.
    // `parentId`: the target line's slot index for a locomotive, the target train's id for a carriage.
    virtual bool PassesIfAssetAdded(AssetType type, int parentId, Vector2 dropPosition) = 0;
    // False, with the reason shown at the drop, when a moved train would bring that many carriages onto the line
    // past the challenge's carriage limit.
    virtual bool PassesIfCarriagesAddedToLine(const Line& line, int carriages, Vector2 dropPosition) = 0;
    // A drop has ended (applied or not): the carriage or locomotive limit is counted again.
    virtual void OnAssetApplied(AssetType type) = 0;
};
