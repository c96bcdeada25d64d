#pragma once
// The profile's record of one achievement: completion overall and per mode, whether it is hidden on this device
// and whether the platform has awarded it.

#include "base/JSON.h"
#include "content/GameMode.h"

#include <functional>
#include <optional>
#include <string>

class Achievement {
public:
    explicit Achievement(std::string recordId) : id(std::move(recordId)) {}

    const std::string& Id() const { return id; }

    // Complete; unless `ignoreHidden`, also not hidden on this device.
    bool IsComplete(bool ignoreHidden) const { return isComplete && (ignoreHidden || !isHiddenLocally); }
    // Sets the completion; unless `ignoreHidden` the record is shown again.
    void SetComplete(bool ignoreHidden);

    bool IsCompleteFlag() const { return isComplete; }
    // The overall flag alone (the edition's panel judges some kinds afresh at every refresh).
    void SetIsCompleteFlag(bool value) { isComplete = value; }
    bool IsHiddenLocally() const { return isHiddenLocally; }
    void SetIsHiddenLocally(bool value) { isHiddenLocally = value; }
    bool IsAwardedOnPlatform() const { return isAwardedOnPlatform; }
    void SetIsAwardedOnPlatform(bool value) { isAwardedOnPlatform = value; }
    // By mode; FAQ stands for all modes together (the achievement panel's fifth table), PLAYABLE_COUNT for none.
    bool IsModeComplete(GameMode mode) const;
    void SetModeComplete(GameMode mode, bool value);
    bool IsAllModeComplete() const { return isAllModeComplete; }
    void SetIsAllModeComplete(bool value) { isAllModeComplete = value; }

    // Sets each completion flag (overall, the four modes, all modes) that `other` has and this lacks; true when
    // any was set. The hidden and platform flags are this device's own and are left alone.
    bool MergeCompletion(const Achievement& other);

    // Maps an id read from a file to the id the game uses, and back for writing; identity when not installed.
    using IdMap = std::function<std::string(const std::string&)>;

    // "id", "complete", "hidden", "platform", "classicComplete", "extremeComplete", "sandboxComplete",
    // "zenComplete", "allModeComplete", in that order.
    JSON::Tree ToJSON(const IdMap& idToStored) const;
    // None without a string "id"; a flag that is no boolean reads as false.
    static std::optional<Achievement> FromJSON(const JSON::Dictionary& json, const IdMap& storedToId);

private:
    std::string id;
    bool isComplete = false;
    bool isHiddenLocally = false;
    bool isAwardedOnPlatform = false;
    bool isClassicComplete = false;
    bool isZenComplete = false;
    bool isExtremeComplete = false;
    bool isSandboxComplete = false;
    bool isAllModeComplete = false;
};
