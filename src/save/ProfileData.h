#pragma once
// The roaming profile record: the player's settings, per-city progress, achievements, daily-challenge results,
// tip flags, chosen upgrades, viewed messages, rating counters and per-device switches. It is the content of
// profile.json and of the profile copy exchanged with cloud storage.
//
// Every setter that changes a value stamps the record with the current universal time; two records merge member
// by member, the later stamp winning the settings and progress being combined. A record keeps the object it was
// read from and writes back, in their order, the members it does not itself understand. Main thread only.

#include "base/JSON.h"
#include "content/AssetType.h"
#include "content/CityProfile.h"
#include "content/GameMode.h"
#include "content/MergeResult.h"
#include "save/Achievement.h"
#include "save/DailyChallengeResult.h"
#include "save/DeviceProfileData.h"
#include "save/IStorable.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class ProfileData : public IStorable {
public:
    static constexpr int DailyChallengeHistorySize = 14;
    // Tip classes read from "tips", in reading order.
    static constexpr std::array<std::string_view, 19> TipClasses = {"BuildLinkTip",
                                                                    "DuplicateStationTip",
                                                                    "ExtendLineTip",
                                                                    "NoCrossingTip",
                                                                    "NoLineTip",
                                                                    "PlaceUpgradeTip",
                                                                    "MiddleEditTip",
                                                                    "ExtremeTip",
                                                                    "EfficiencyTip",
                                                                    "DailyChallengeTip",
                                                                    "SandboxTip",
                                                                    "SandboxEditButtonTip",
                                                                    "SandboxAddStationTip",
                                                                    "SandboxEditStationTip",
                                                                    "SandboxEditLineTip",
                                                                    "FAQTip",
                                                                    "AchievementModeIconTip",
                                                                    "AchievementModeTip",
                                                                    "AmbiguousStationTip"};
    // Upgrades read from "assets", in reading order.
    static constexpr std::array<AssetType, 6> ChosenAssetTypes = {AssetType::Locomotive, AssetType::Shinkansen,
                                                                  AssetType::Line,       AssetType::Carriage,
                                                                  AssetType::Crossing,   AssetType::Interchange};
    // The build's version name written under "version".
    static constexpr const char* VersionName = "dev";

    // What the record asks of services above it; each may be left empty.
    struct Hooks {
        // Achievement ids as stored in files to the ids the game uses, and back.
        Achievement::IdMap achievementIdFromStored;
        Achievement::IdMap achievementIdToStored;
        // The id of today's daily challenge ("daily_yyyy-MM-dd") once it has loaded, else none.
        std::function<std::optional<std::string>()> currentDailyChallengeId;
    };
    static void SetHooks(Hooks value);
    static const Hooks& GetHooks();

    // An empty record: default settings, the locale database's default locale, the earliest time stamp.
    ProfileData();
    // A record read from a parsed profile file; the object becomes its source. Members of the wrong type read as
    // their defaults; a city entry that does not read is skipped with a log line.
    static std::unique_ptr<ProfileData> FromJSON(const JSON::Dictionary& json);
    // A record from the cloud copy (the JSON text as UTF-16 little-endian bytes); none when it does not decode
    // or parse to an object.
    static std::unique_ptr<ProfileData> FromJSON(std::span<const std::uint8_t> utf16);
    // The JSON text as UTF-16 little-endian bytes, no byte-order mark (the cloud copy's form).
    static std::vector<std::uint8_t> ToUtf16(std::string_view utf8);

    // The source members in their order, then the record's own (replacing those of the same name in place).
    JSON::Tree ToDictionary() const;

    MergeResult Merge(const ProfileData& other);

    // IStorable
    ProfileTime::Ticks UtcTimestamp() const override { return utcTimestamp; }
    void SetUtcTimestamp(ProfileTime::Ticks value) override { utcTimestamp = value; }
    bool IsAuthoritative() const override { return isAuthoritative; }
    void SetIsAuthoritative(bool value) override { isAuthoritative = value; }

    const std::optional<std::string>& PlayerId() const { return playerId; }
    void SetPlayerId(std::optional<std::string> value) { playerId = std::move(value); }
    const std::optional<JSON::Dictionary>& SourceDictionary() const { return sourceDictionary; }

    // Settings: each setter stores and marks the record changed only when the value differs.
    GameMode GetGameMode() const { return gameMode; }
    void SetGameMode(GameMode value);
    const std::optional<std::string>& LocaleId() const { return localeId; }
    // With no locale stored, any value (none included) is stored; otherwise none is ignored.
    void SetLocaleId(std::optional<std::string> value);
    bool IsNightModeOn() const { return nightMode; }
    void SetIsNightModeOn(bool value);
    bool IsColorblindModeOn() const { return colorblindMode; }
    void SetIsColorblindModeOn(bool value);
    bool IsSkippingTransitions() const { return skippingTransitions; }
    void SetIsSkippingTransitions(bool value);
    bool IsAudioOn() const { return audio; }
    void SetIsAudioOn(bool value);
    bool IsAudioMinimal() const { return isAudioMinimal; }
    void SetIsAudioMinimal(bool value);
    // The audio system's volume step, 0 to 3.
    int Volume() const { return volume; }
    void SetVolume(int value);
    // The stored flag; the game always treats the panel as locked and always writes true.
    bool IsAssetPanelLocked() const { return assetPanelLocked; }
    void SetIsAssetPanelLocked(bool value);
    bool ShowFriends() const { return showFriends; }
    void SetShowFriends(bool value);
    bool HasPlayedTutorial() const { return hasPlayedTutorial; }
    void SetHasPlayedTutorial(bool value);
    std::uint64_t LastVersionRated() const { return lastVersionRated; }
    void SetLastVersionRated(std::uint64_t value);
    int NumGamesSinceRatingRequest() const { return numGamesSinceRatingRequest; }
    void SetNumGamesSinceRatingRequest(int value);
    int NumGamesThatPassRatingCheck() const { return numGamesThatPassRatingCheck; }
    void SetNumGamesThatPassRatingCheck(int value);
    // This device's haptics switch.
    bool AreHapticsEnabled() { return LocalDeviceData().AreHapticsEnabled(); }
    void SetAreHapticsEnabled(bool value);

    // Tips by class name: required until seen.
    bool IsTipRequired(std::string_view tipClass) const;
    // True when the flag changed.
    bool SetTipRequired(std::string_view tipClass, bool isRequired);
    void ResetTips();

    bool HasAssetBeenChosen(AssetType type) const;
    void SetAssetChosen(AssetType type);
    void ResetChosenAssets();

    // The city's record, made empty (and written from then on) when missing.
    CityProfile& GetCityProfile(const std::string& cityId);
    const std::map<std::string, CityProfile>& Cities() const { return cities; }
    void RecordGame(const std::string& cityId, GameMode mode, int numTrips, int peakAverageTrips, int duration,
                    int playTime);

    void AddDailyChallengeResult(const std::string& leaderboardId, int score, int dayCount);
    const DailyChallengeResult* GetDailyChallengeResult(const std::string& leaderboardId) const;
    const std::map<std::string, DailyChallengeResult>& DailyChallengeResults() const { return dailyChallengeResults; }
    void PruneDailyChallengeResults();

    Achievement* GetAchievement(std::string_view id);
    Achievement& GetOrCreateAchievement(std::string_view id);
    bool IsAchievementCompleted(std::string_view id, bool ignoreHidden);
    const std::vector<Achievement>& Achievements() const { return achievements; }

    bool HasMessageBeenViewed(int id) const;
    void MessageViewed(int id);
    const std::vector<int>& ViewedMessages() const { return viewedMessages; }

    // The device's entry, made (switch on) when missing.
    DeviceProfileData& GetDeviceData(const std::string& deviceId);
    DeviceProfileData& LocalDeviceData() { return GetDeviceData(Device::Id()); }

    // Marks the record changed: a change during a merge makes it report Changes; otherwise it is stamped now.
    void DataChanged();

private:
    struct FromFile {};
    explicit ProfileData(FromFile);

    // The later of ours and theirs: ours unless `other`'s stamp is later.
    bool TheirsIsLater(const ProfileData& other) const { return utcTimestamp < other.utcTimestamp; }
    template <typename T> void SetIfDifferent(T& field, const T& value);

    std::optional<JSON::Dictionary> sourceDictionary;
    GameMode gameMode = GameMode::CLASSIC;
    std::optional<std::string> localeId;
    bool nightMode = false;
    bool colorblindMode = false;
    bool skippingTransitions = false;
    bool audio = true;
    bool isAudioMinimal = false;
    int volume = 1;
    bool assetPanelLocked = false;
    bool showFriends = false;
    bool hasPlayedTutorial = false;
    std::uint64_t lastVersionRated = 0;
    int numGamesSinceRatingRequest = 0;
    int numGamesThatPassRatingCheck = 0;
    std::vector<int> viewedMessages;
    std::map<std::string, bool, std::less<>> tips; // true: seen
    std::map<AssetType, bool> chosenAssets;
    std::map<std::string, CityProfile> cities;
    std::map<std::string, DailyChallengeResult> dailyChallengeResults;
    std::vector<Achievement> achievements;
    std::map<std::string, DeviceProfileData> deviceSpecificData;
    bool isMerging = false;
    MergeResult mergeResult = MergeResult::NoChanges;
    ProfileTime::Ticks utcTimestamp = ProfileTime::Earliest;
    bool isAuthoritative = false;
    std::optional<std::string> playerId;
};
