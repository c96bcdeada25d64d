#pragma once
// What the store platforms need from the folders above the platform: the profile's achievement records and their
// definitions (ids, store ids), the shared synchronisations of achievements and scores, the player's haptics
// switch, player preferences and the clock. `Main` fills them; a hook left empty leaves its step out (a sync
// not installed is not run, a store id not known is the empty text). Main thread only.

#include "platform/Platform.h"
#include "text/StringId.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class Preferences;

// A store's connect and disconnect control for a panel (the interface toolkit, which stands above, builds it).
struct StoreConnectionWidget {
    bool optionStyle = false;                // the options screen's style; else the leaderboard's
    StringId text = StringId::LEADERBOARD_CONNECT_REQUEST;
    std::optional<StringId> preferredText;   // used instead when the current locale has it
    std::string service;                     // the SERVICE parameter, put in the locale's illative; empty: none
    std::function<void()> onConnect;
    std::function<void()> onDisconnect;
};

struct StoreServices {
    // Adds the control to a panel; empty: no control (the board just shows that it is not signed in).
    std::function<void(Panel&, const StoreConnectionWidget&)> addConnectionWidget;

    // The id of a profile's achievement record, of a definition, and a definition's id on a store ("play",
    // "appgallery"); the empty text where unknown.
    std::function<std::string(const Achievement&)> achievementId;
    std::function<std::string(const AchievementDefinition&)> definitionId;
    std::function<std::string(const AchievementDefinition&, std::string_view platformId)> definitionStoreId;
    // A record's definition's id on a store (the record's definition found by its id).
    std::function<std::string(const Achievement&, std::string_view platformId)> achievementStoreId;
    // The achievement database's check of a store's ids.
    std::function<void(std::string_view platformId)> checkPlatformIsSupported;

    // After sign-in: achievements brought into line with the store, the profile's missing best scores asked
    // for, and a finished board's local and remote best reconciled.
    std::function<void()> syncAchievements;
    std::function<void()> syncHighScores;
    std::function<Platform::PlayerScoreSyncResult(PlatformLeaderboard&, bool trustLocalScore)> syncPlayerScore;
    // The daily challenge's load, asked again when the network comes back.
    std::function<void()> loadDailyChallenge;

    // The profile's haptics switch; empty: allowed.
    std::function<bool()> hapticsEnabled;
    // Seconds of real time since start-up; empty: the engine's.
    std::function<double()> realtime;
    // The frame count (for the once-a-second waiting lines); empty: the engine's.
    std::function<long long()> frameCount;
    // The player preferences the stores keep their sign-in choices in; null: the engine's.
    Preferences* preferences = nullptr;

    std::string AchievementId(const Achievement& a) const { return achievementId ? achievementId(a) : std::string(); }
    std::string DefinitionId(const AchievementDefinition& d) const {
        return definitionId ? definitionId(d) : std::string();
    }
    std::string DefinitionStoreId(const AchievementDefinition& d, std::string_view platform) const {
        return definitionStoreId ? definitionStoreId(d, platform) : std::string();
    }
    std::string AchievementStoreId(const Achievement& a, std::string_view platform) const {
        return achievementStoreId ? achievementStoreId(a, platform) : std::string();
    }
    bool HapticsEnabled() const { return !hapticsEnabled || hapticsEnabled(); }
    double Now() const;
    long long FrameCount() const;
    Preferences& Prefs() const;
};
