#pragma once
// A score board that keeps what the store platforms hand it (rows with their store ids, counts, loads), the
// steps of a store platform's update driven by a clock the test moves, and a record of the synchronisations
// the platforms ask for.

#include "platform/PlatformLeaderboard.h"
#include "platform/stores/StoreServices.h"
#include "save/Achievement.h"

#include <optional>
#include <string>
#include <vector>

class StoreBoard final : public PlatformLeaderboard {
public:
    explicit StoreBoard(std::string boardId, std::optional<std::string> challengeId = std::nullopt,
                        int challengeInteger = 0)
        : id(std::move(boardId)), dailyChallengeId(std::move(challengeId)), integerId(challengeInteger) {}

    const std::string& Id() const override { return id; }
    const std::optional<std::string>& DailyChallengeId() const override { return dailyChallengeId; }
    const std::optional<std::string>& CityId() const override { return cityId; }
    int DailyChallengeIntegerId() const override { return integerId; }
    bool NeedsPopulating() const override { return needsPopulating; }
    int EntryCount() const override { return static_cast<int>(rows.size()); }
    void Clear() override {
        rows.clear();
        ++clears;
    }
    void AddEntry(PlatformLeaderboardRow row) override { rows.push_back({std::move(row), std::nullopt, std::nullopt}); }
    void AddStoreEntry(PlatformLeaderboardStoreRow row) override { rows.push_back(std::move(row)); }
    std::vector<PlatformLeaderboardStoreRow> StoreRows() const override { return rows; }
    void SetCount(int value) override { count = value; }
    void OnLoad(bool success) override { loads.push_back(success); }

    // The rows' four values alone.
    std::vector<PlatformLeaderboardRow> Plain() const {
        std::vector<PlatformLeaderboardRow> plain;
        for (const PlatformLeaderboardStoreRow& r : rows) {
            plain.push_back(r.row);
        }
        return plain;
    }

    std::string id;
    std::optional<std::string> dailyChallengeId;
    std::optional<std::string> cityId;
    int integerId = 0;
    bool needsPopulating = true;
    std::vector<PlatformLeaderboardStoreRow> rows;
    int count = -2;
    int clears = 0;
    std::vector<bool> loads;
};

// Store services over a clock the test moves; every sync is recorded ("achievements", "high scores",
// "player score <board> <trust>").
struct RecordedStoreServices {
    double now = 100.0;
    long long frame = 1;
    std::vector<std::string> syncs;
    bool haptics = true;

    StoreServices Make(Preferences* preferences = nullptr) {
        StoreServices services;
        services.realtime = [this] { return now; };
        services.frameCount = [this] { return frame; };
        services.hapticsEnabled = [this] { return haptics; };
        services.syncAchievements = [this] { syncs.push_back("achievements"); };
        services.syncHighScores = [this] { syncs.push_back("high scores"); };
        services.syncPlayerScore = [this](PlatformLeaderboard& board, bool trust) {
            syncs.push_back("player score " + board.Id() + (trust ? " trusted" : " untrusted"));
            return Platform::PlayerScoreSyncResult::AlreadySynced;
        };
        services.preferences = preferences;
        services.achievementId = [](const Achievement& a) { return a.Id(); };
        services.achievementStoreId = [](const Achievement& a, std::string_view platform) {
            return std::string(platform) + ":" + a.Id();
        };
        return services;
    }
};
