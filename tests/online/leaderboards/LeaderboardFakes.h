#pragma once
// A platform object for the leaderboard tests: its leaderboard capabilities and state are set by the test, and
// it records what the boards ask of it. A download can be answered at once, or left for the test to answer.

#include "online/leaderboards/Leaderboard.h"
#include "platform/Platform.h"

#include <functional>
#include <string>
#include <vector>

class ScriptedLeaderboardPlatform : public Platform {
public:
    ScriptedLeaderboardPlatform() {
        SetId("android");
        SetHistogramPlatformId("arcade");
    }

    bool HasSocialLeaderboard() const override { return social; }
    bool HasPersistentLeaderboard() const override { return persistent; }
    bool HasDailyLeaderboard() const override { return daily; }
    bool HasSurroundingDailyLeaderboard() const override { return surrounding; }
    bool HasHistogram() const override { return histogram; }
    bool SuppressOfflineErrors() const override { return suppressOfflineErrors; }
    bool IsLeaderboardDownloading(const PlatformLeaderboard& board) const override {
        return downloading == &board;
    }
    bool DownloadScores(PlatformLeaderboard& board, bool lowPriority) override {
        downloads.push_back({board.Id(), lowPriority});
        if (onDownload) {
            onDownload(board);
        }
        return downloadAnswer;
    }
    bool UploadScore(PlatformLeaderboard& board, int score, int, bool) override {
        uploads.push_back({board.Id(), score});
        return uploadAnswer;
    }

    // The Android platform's answers: no friends, no all-time boards, daily boards with their surroundings.
    void LikeAndroid() {
        social = false;
        persistent = false;
        daily = true;
        surrounding = true;
        histogram = true;
    }

    struct Download {
        std::string board;
        bool lowPriority = false;
        bool operator==(const Download&) const = default;
    };
    struct Upload {
        std::string board;
        int score = 0;
        bool operator==(const Upload&) const = default;
    };

    bool social = true;
    bool persistent = true;
    bool daily = true;
    bool surrounding = true;
    bool histogram = true;
    bool suppressOfflineErrors = false;
    bool downloadAnswer = true;
    bool uploadAnswer = true;
    const PlatformLeaderboard* downloading = nullptr;
    std::function<void(PlatformLeaderboard&)> onDownload;
    std::vector<Download> downloads;
    std::vector<Upload> uploads;
};

// A row of a test board: name, type, score, rank and, where given, the service's player id.
inline LeaderboardEntry Row(std::string name, int score, std::int64_t rank,
                            LeaderboardEntryType type = LeaderboardEntryType::GLOBAL,
                            std::optional<std::string> id = std::nullopt) {
    LeaderboardEntry entry(std::move(name), type, score, rank);
    entry.Id = std::move(id);
    return entry;
}
