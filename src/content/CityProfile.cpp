/*
 * Keeps, merges and serialises one city's records per game mode and its list of newly unlocked
 * modes. The list is a vector used as a set: SetNewlyUnlocked and Merge both ask IsNewlyUnlocked
 * before appending, so neither adds a mode twice and the order of arrival is kept. ToJSON and
 * FromJSON handle the same two members, and Merge reports whether anything in this profile
 * changed.
 */
#include "content/CityProfile.h"

#include "base/JSONTree.h"
#include "content/ContentParse.h"

#include <algorithm>

void CityProfile::ResetStatistics() {
    for (auto& entry : statistics) {
        entry.second.ResetStatistics();
    }
}

void CityProfile::SetNewlyUnlocked(GameMode mode, bool unlocked) {
    if (unlocked) {
        if (!IsNewlyUnlocked(mode)) {
            newlyUnlocked.push_back(mode);
        }
    } else {
        // Drops each occurrence and closes the gaps: [A, B, A] without A becomes [B]. A mode that
        // is not listed leaves the list as it was.
        newlyUnlocked.erase(std::remove(newlyUnlocked.begin(), newlyUnlocked.end(), mode), newlyUnlocked.end());
    }
}

bool CityProfile::IsNewlyUnlocked(GameMode mode) const {
    return std::find(newlyUnlocked.begin(), newlyUnlocked.end(), mode) != newlyUnlocked.end();
}

MergeResult CityProfile::Merge(const CityProfile& other) {
    MergeResult result = MergeResult::NoChanges;
    for (const auto& [mode, record] : other.statistics) {
        // GetStatistics creates an empty record for a mode we lack, so the entry appears here even
        // if its merge reports no change.
        if (GetStatistics(mode).Merge(record) == MergeResult::Changes) {
            result = MergeResult::Changes;
        }
    }
    for (GameMode mode : other.newlyUnlocked) {
        if (!IsNewlyUnlocked(mode)) {
            newlyUnlocked.push_back(mode);
            result = MergeResult::Changes;
        }
    }
    return result;
}

JSON::Tree CityProfile::ToJSON() const {
    JSON::Tree tree = JSON::Tree::object();
    if (!statistics.empty()) {
        JSON::Tree records = JSON::Tree::object();
        for (const auto& [mode, record] : statistics) {
            records[EnumName(mode)] = record.ToJSON();
        }
        tree["statistics"] = std::move(records);
    }
    JSON::Tree modes = JSON::Tree::array();
    for (GameMode mode : newlyUnlocked) {
        modes.push_back(EnumName(mode));
    }
    tree["new"] = std::move(modes);
    return tree;
}

CityProfile CityProfile::FromJSON(const JSON::Dictionary& jsonCityProfile) {
    CityProfile profile;
    if (auto records = jsonCityProfile.GetDictionary("statistics")) {
        // Walks the known modes instead of the file's keys, so a record under an unknown name is
        // ignored, and a mode without an object gets no entry.
        for (const auto& entry : EnumInfo<GameMode>::entries) {
            if (auto record = records->GetDictionary(entry.name)) {
                profile.statistics[entry.value] = CityStatistics::FromJSON(*record);
            }
        }
    }
    if (auto modes = jsonCityProfile.GetArray("new")) {
        // Tested before the loop, so an overlong list is refused before a name is parsed: 64
        // entries pass, 65 raise.
        if (modes->Count() > MaxNewlyUnlocked) {
            throw ContentError("CityProfile: Too many newly unlocked modes.");
        }
        for (int i = 0; i < modes->Count(); ++i) {
            auto name = modes->GetString(i);
            if (!name) {
                throw ContentError("CityProfile: A newly unlocked mode is not a text.");
            }
            profile.newlyUnlocked.push_back(ContentParse::EnumExact<GameMode>(*name, "CityProfile"));
        }
    }
    return profile;
}
