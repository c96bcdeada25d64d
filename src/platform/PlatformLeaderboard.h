#pragma once
// A score board as the platform services see it: which table it is, and the operations by which a platform's
// leaderboard service fills it back (rows, the ranked-player count, the end of a download). The online
// features' board model implements it; the platform folder, which stands below them, knows boards only
// through this. Main thread only.

#include "engine/EnumTable.h"
#include "engine/LifeToken.h"

#include <optional>
#include <string>
#include <vector>

enum class LeaderboardEntryType : int { GLOBAL = 0, LOCAL = 1, FRIEND = 2 };

template <> struct EnumInfo<LeaderboardEntryType> {
    static constexpr bool isFlags = false;
    static constexpr EnumEntry<LeaderboardEntryType> entries[] = {{LeaderboardEntryType::GLOBAL, "GLOBAL"},
                                                                  {LeaderboardEntryType::LOCAL, "LOCAL"},
                                                                  {LeaderboardEntryType::FRIEND, "FRIEND"}};
};

// One downloaded row: the service's name of the player, whose row it is, the score and the rank.
struct PlatformLeaderboardRow {
    std::string name;
    LeaderboardEntryType type = LeaderboardEntryType::GLOBAL;
    int score = 0;
    int rank = 0;

    bool operator==(const PlatformLeaderboardRow&) const = default;
};

// A row as a store reports it: the four values and what some stores add (the player's id on the store, the
// challenge the score was posted for).
struct PlatformLeaderboardStoreRow {
    PlatformLeaderboardRow row;
    std::optional<std::string> playerId;
    std::optional<std::string> dailyChallengeId;
};

class PlatformLeaderboard {
public:
    virtual ~PlatformLeaderboard() = default;

    // The table's id on the platform service.
    virtual const std::string& Id() const = 0;
    // The day's challenge id ("daily_yyyy-MM-dd") of a daily board; none for a city board.
    virtual const std::optional<std::string>& DailyChallengeId() const = 0;
    bool IsDailyChallenge() const { return DailyChallengeId().has_value(); }

    virtual int EntryCount() const = 0;
    // Removes every row.
    virtual void Clear() = 0;
    // Takes a downloaded row; the board puts it in its display order.
    virtual void AddEntry(PlatformLeaderboardRow row) = 0;
    // The number of ranked players the service reports.
    virtual void SetCount(int count) = 0;
    // The end of a download: success or failure.
    virtual void OnLoad(bool success) = 0;

    // ---- What the store platforms read and write besides (defaults for boards that only the publisher's
    // service fills) ----
    // The city of a city board; none for a daily board.
    virtual const std::optional<std::string>& CityId() const {
        static const std::optional<std::string> none;
        return none;
    }
    // The challenge's date as yyyyMMdd; 0 for a city board.
    virtual int DailyChallengeIntegerId() const { return 0; }
    // Whether the rows should be fetched (never loaded, out of date or failed, or the board's own download is
    // asking now).
    virtual bool NeedsPopulating() const { return true; }
    // The rows in board order, with the store's player ids.
    virtual std::vector<PlatformLeaderboardStoreRow> StoreRows() const { return {}; }
    virtual void AddStoreEntry(PlatformLeaderboardStoreRow row) { AddEntry(std::move(row.row)); }
    // Removes the first LOCAL row, if any.
    virtual void ClearLocalScore() {}

    // Seen dead once the board is gone: a request still under way for it then touches nothing.
    LifeWatch Watch() const { return life.Watch(); }

private:
    LifeToken life;
};
