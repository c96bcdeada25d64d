#pragma once
// One player sub-profile of the anti-addiction scheme: a real-name registration and play-time limits kept by the
// platform, several of them on one device. Kept in the device-local profile file.

#include "base/JSON.h"
#include "content/AssetType.h"
#include "save/ProfileTime.h"

#include <memory>
#include <optional>
#include <string>

class AaProfileData {
public:
    // Number of entries of the interface's profile colour table.
    static constexpr int ProfileColorCount = 6;

    // The id loses every '-'. Icon and colour are drawn from the engine's random source.
    explicit AaProfileData(std::string_view id);

    const std::string& Id() const { return id; }
    const std::optional<std::string>& RealNameId() const { return realNameId; }
    void SetRealNameId(std::optional<std::string> value) { realNameId = std::move(value); }
    ProfileTime::Ticks LastPlayedUtcTimestamp() const { return lastPlayedUtcTimestamp; }
    void SetLastPlayedUtcTimestamp(ProfileTime::Ticks value) { lastPlayedUtcTimestamp = value; }
    // Any value of the enumeration, None and Count included (the screens draw something for each).
    AssetType ProfileIcon() const { return profileIcon; }
    void SetProfileIcon(AssetType value) { profileIcon = value; }
    // Index into the profile colour table, 0 to ProfileColorCount - 1.
    int ProfileColorIndex() const { return profileColorIndex; }
    void SetProfileColorIndex(int value) { profileColorIndex = value; }
    bool IsSaved() const { return isSaved; }
    void SetIsSaved(bool value) { isSaved = value; }
    bool IsEditing() const { return isEditing; }
    void SetIsEditing(bool value) { isEditing = value; }

    void UpdateLastPlayedTimestamp() { lastPlayedUtcTimestamp = ProfileTime::UtcNow(); }

    // "id", "realNameId", "lastPlayed", "profileIcon", "profileColorIndex", in that order.
    JSON::Tree ToJSON() const;
    // None without a string "id". Read entries are saved.
    static std::shared_ptr<AaProfileData> FromJSON(const JSON::Dictionary& json);

private:
    std::string id;
    std::optional<std::string> realNameId;
    ProfileTime::Ticks lastPlayedUtcTimestamp = ProfileTime::Earliest;
    AssetType profileIcon;
    int profileColorIndex;
    bool isSaved = false;
    bool isEditing = false;
};
