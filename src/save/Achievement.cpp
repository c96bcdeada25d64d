/*
 * Keeps the completion flags of one achievement, merges them with another record's and converts
 * them to and from JSON. The overall flag, the mode flags and the all-modes flag are independent:
 * setting one never derives another. Ids pass through an optional map on the way out and back, so
 * the stored id may differ from the one in memory.
 */
#include "save/Achievement.h"

#include "base/JSONTree.h"
void Achievement::SetComplete(bool ignoreHidden) {
    isComplete = true;
    // With ignoreHidden a hidden record stays hidden, so IsComplete(false) still answers false
    // after this call.
    if (!ignoreHidden) {
        isHiddenLocally = false;
    }
}

bool Achievement::IsModeComplete(GameMode mode) const {
    switch (mode) {
    case GameMode::CLASSIC:
        return isClassicComplete;
    case GameMode::ZEN:
        return isZenComplete;
    case GameMode::EXTREME:
        return isExtremeComplete;
    case GameMode::SANDBOX:
        return isSandboxComplete;
    case GameMode::FAQ:
        return isAllModeComplete;
    default:
        return false;
    }
}

// FAQ sets the all-modes flag without touching the four mode flags, and a mode that has no flag is
// ignored.
void Achievement::SetModeComplete(GameMode mode, bool value) {
    switch (mode) {
    case GameMode::CLASSIC:
        isClassicComplete = value;
        break;
    case GameMode::ZEN:
        isZenComplete = value;
        break;
    case GameMode::EXTREME:
        isExtremeComplete = value;
        break;
    case GameMode::SANDBOX:
        isSandboxComplete = value;
        break;
    case GameMode::FAQ:
        isAllModeComplete = value;
        break;
    default:
        break;
    }
}

// Completion only ever grows here: a flag the other record lacks is not cleared. If this has
// classic and the other has classic and zen, zen is set and the result is true; merging the same
// record again gives false. The ids are not compared, so the caller must pair the records.
bool Achievement::MergeCompletion(const Achievement& other) {
    bool changed = false;
    auto take = [&changed](bool& ours, bool theirs) {
        if (theirs && !ours) {
            ours = true;
            changed = true;
        }
    };
    take(isComplete, other.isComplete);
    take(isClassicComplete, other.isClassicComplete);
    take(isZenComplete, other.isZenComplete);
    take(isExtremeComplete, other.isExtremeComplete);
    take(isSandboxComplete, other.isSandboxComplete);
    take(isAllModeComplete, other.isAllModeComplete);
    return changed;
}

JSON::Tree Achievement::ToJSON(const IdMap& idToStored) const {
    JSON::Tree tree = JSON::Tree::object();
    // Calling an empty std::function throws, hence the test before the map is used.
    tree["id"] = idToStored ? idToStored(id) : id;
    tree["complete"] = isComplete;
    tree["hidden"] = isHiddenLocally;
    tree["platform"] = isAwardedOnPlatform;
    tree["classicComplete"] = isClassicComplete;
    tree["extremeComplete"] = isExtremeComplete;
    tree["sandboxComplete"] = isSandboxComplete;
    tree["zenComplete"] = isZenComplete;
    tree["allModeComplete"] = isAllModeComplete;
    return tree;
}

std::optional<Achievement> Achievement::FromJSON(const JSON::Dictionary& json, const IdMap& storedToId) {
    std::optional<std::string> stored = json.GetString("id");
    if (!stored) {
        return std::nullopt;
    }
    // The id is fixed at construction and has no setter, so it must be mapped before the record is
    // made.
    Achievement record(storedToId ? storedToId(*stored) : *stored);
    record.isComplete = json.GetBool("complete");
    record.isHiddenLocally = json.GetBool("hidden");
    record.isAwardedOnPlatform = json.GetBool("platform");
    record.isClassicComplete = json.GetBool("classicComplete");
    record.isExtremeComplete = json.GetBool("extremeComplete");
    record.isSandboxComplete = json.GetBool("sandboxComplete");
    record.isZenComplete = json.GetBool("zenComplete");
    record.isAllModeComplete = json.GetBool("allModeComplete");
    return record;
}
