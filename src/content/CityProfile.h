#pragma once
// The player's progress on one city: a statistics record per game mode played, and the modes in which the city
// has just been unlocked and not yet shown as such.

#include "content/CityStatistics.h"
#include "content/GameMode.h"
#include "content/MergeResult.h"
#include "base/JSON.h"

#include <map>
#include <vector>

class CityProfile {
public:
    // Bounds the "new" list a profile file may give.
    static constexpr int MaxNewlyUnlocked = 64;

    CityProfile() = default;

    // The mode's record, made empty on first request.
    CityStatistics& GetStatistics(GameMode mode) { return statistics[mode]; }
    bool HasStatistics(GameMode mode) const { return statistics.count(mode) != 0; }
    const std::map<GameMode, CityStatistics>& AllStatistics() const { return statistics; }
    // Every stored record back to zeros; the records stay.
    void ResetStatistics();

    void SetNewlyUnlocked(GameMode mode, bool unlocked);
    bool IsNewlyUnlocked(GameMode mode) const;
    const std::vector<GameMode>& NewlyUnlocked() const { return newlyUnlocked; }

    // Merges each of `other`'s records into ours and appends its newly unlocked modes that we lack.
    MergeResult Merge(const CityProfile& other);

    // {"statistics": {mode name: record, ...} (only with records), "new": [mode names]}.
    JSON::Tree ToJSON() const;
    // Members of "statistics" named by a mode and holding an object are read; an element of "new" that is no
    // mode name raises ContentError.
    static CityProfile FromJSON(const JSON::Dictionary& jsonCityProfile);

private:
    std::map<GameMode, CityStatistics> statistics;
    std::vector<GameMode> newlyUnlocked;
};
