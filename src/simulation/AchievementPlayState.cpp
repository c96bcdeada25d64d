/*
 * Marks each cell of a new minimum table as unrecorded, since zero could pass for a count.
 */
#include "simulation/AchievementPlayState.h"

#include "save/GameArchive.h"

AchievementPlayState::RestrictedAssetTable AchievementPlayState::FreshRestrictedMinimum() {
    RestrictedAssetTable table;
    for (auto& row : table) {
        row.fill(GameArchive::NoMinimum);
    }
    return table;
}
