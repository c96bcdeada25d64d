#pragma once
// The device's model of one score table of the platform's leaderboard service: which table it is (a daily
// challenge's board or a city's), how far its download has come, the rows downloaded so far in display order,
// the table's score histogram and a change signal. The model never talks to a server itself: downloads and
// uploads go through the platform object, which fills the board back (AddEntry, SetCount, OnLoad).
//
// A board listens to the platform's connection signal for as long as it lives, and lets go of it when it goes
// (a board replaced by a newer one is not called by the platform any more). Main thread only.

#include "content/GameMode.h"
#include "engine/EnumTable.h"
#include "engine/Signal.h"
#include "platform/PlatformLeaderboard.h"
#include "text/DateTime.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CityDefinition;
class Histogram;
class Platform;

enum class LeaderboardState : int { NotReady = 0, Waiting = 1, Loading = 2, Ready = 3, OutOfDate = 4, Error = 5 };

template <> struct EnumInfo<LeaderboardState> {
    static constexpr bool isFlags = false;
    static constexpr EnumEntry<LeaderboardState> entries[] = {
        {LeaderboardState::NotReady, "NotReady"},   {LeaderboardState::Waiting, "Waiting"},
        {LeaderboardState::Loading, "Loading"},     {LeaderboardState::Ready, "Ready"},
        {LeaderboardState::OutOfDate, "OutOfDate"}, {LeaderboardState::Error, "Error"}};
};

// The views of a board; a board supports a set, the panel shows one at a time.
enum class LeaderboardFilter : int { None = 0, Histogram = 1, PlayerCentred = 2, Friends = 4, Global = 8 };

template <> struct EnumInfo<LeaderboardFilter> {
    static constexpr bool isFlags = true;
    static constexpr EnumEntry<LeaderboardFilter> entries[] = {{LeaderboardFilter::None, "None"},
                                                               {LeaderboardFilter::Histogram, "Histogram"},
                                                               {LeaderboardFilter::PlayerCentred, "PlayerCentred"},
                                                               {LeaderboardFilter::Friends, "Friends"},
                                                               {LeaderboardFilter::Global, "Global"}};
};

constexpr LeaderboardFilter operator|(LeaderboardFilter a, LeaderboardFilter b) {
    return static_cast<LeaderboardFilter>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasFilter(LeaderboardFilter set, LeaderboardFilter filter) {
    return (static_cast<int>(set) & static_cast<int>(filter)) != 0;
}

// One row of a board.
struct LeaderboardEntry {
    // The player's id on the service (none from services that give none); only used to find duplicates.
    std::optional<std::string> Id;
    std::string Name;
    LeaderboardEntryType Type = LeaderboardEntryType::GLOBAL;
    int Score = 0;
    // 1-based; any negative value is unranked.
    std::int64_t Rank = -1;
    std::optional<DateTime> Date;
    std::optional<std::string> DailyChallengeId;

    LeaderboardEntry() = default;
    LeaderboardEntry(std::string name, LeaderboardEntryType type, int score, std::int64_t rank)
        : Name(std::move(name)), Type(type), Score(score), Rank(rank) {}

    bool IsRanked() const { return Rank >= 0; }
    // "[LeaderboardEntry: Name={0}, Type={1}, Score={2}, Rank={3}, Date={4}, DailyChallengeId={5}]"
    std::string ToString() const;
};

class Leaderboard final : public PlatformLeaderboard {
public:
    static constexpr int MaxFilteredEntries = 11;

    // A daily challenge's board: the platform's table id and the day's id ("daily_yyyy-MM-dd").
    Leaderboard(std::string platformId, std::string dailyChallengeId);
    // A city's board for a mode.
    Leaderboard(const CityDefinition& city, GameMode mode);
    ~Leaderboard() override;
    Leaderboard(const Leaderboard&) = delete;
    Leaderboard& operator=(const Leaderboard&) = delete;

    // ---- What the board is ----
    const std::string& Id() const override { return id; }
    const std::string& Name() const { return name; }
    const std::optional<std::string>& CityId() const override { return cityId; }
    const std::optional<std::string>& DailyChallengeId() const override { return dailyChallengeId; }
    // The challenge's date as yyyyMMdd; 0 when the id did not parse.
    int DailyChallengeIntegerId() const override { return dailyChallengeIntegerId; }
    GameMode Mode() const { return mode; }
    // Ranked players the platform reports; -1 after a failed load.
    int Count() const { return count; }
    void SetCount(int value) override { count = value; }
    // Fields for platform implementations; nothing here reads them.
    std::uint64_t PlatformId = 0;
    bool IsKnownToPlatform = false;

    LeaderboardState State() const { return state; }
    // Also true while the board's own download asks the platform (the board is Loading by then).
    bool NeedsPopulating() const override;
    bool IsDownloading() const;
    Histogram& GetHistogram() const { return *histogram; }
    LeaderboardFilter SupportedFilters() const;
    bool IsWaitingRequestLowPriority() const { return isWaitingRequestLowPriority; }
    // "[Leaderboard: Id={0}, DailyChallengeId={1}, State = {2}]"
    std::string ToString() const;

    // ---- Requests ----
    // A Ready board becomes OutOfDate; the platform's answer.
    bool UploadScore(int score, int dayCount, bool force);
    // Starts a download from NotReady, OutOfDate or Error (true and nothing done otherwise). A normal-priority
    // ask also starts one while a low-priority load is under way, or when the rows came from one: the platform's
    // queue then drops the background downloads of the board.
    bool DownloadScores(bool lowPriority);

    // ---- Rows ----
    int EntryCount() const override { return static_cast<int>(entries.size()); }
    const std::vector<LeaderboardEntry>& Entries() const { return entries; }
    void AddEntry(PlatformLeaderboardRow row) override;
    void AddEntry(LeaderboardEntry entry);
    std::vector<PlatformLeaderboardStoreRow> StoreRows() const override;
    void AddStoreEntry(PlatformLeaderboardStoreRow row) override;
    // Inserts or raises the LOCAL row from a score known on the device.
    void AddLocalScore(int localScore);
    // At most 11 rows of the view, in board order; empty for Histogram, combinations and none.
    std::vector<LeaderboardEntry> GetFilteredEntries(LeaderboardFilter filter) const;
    const LeaderboardEntry& GetEntry(int index) const { return entries.at(static_cast<std::size_t>(index)); }
    const LeaderboardEntry* GetLocalEntry() const;
    bool HasLocalScore() const { return GetLocalEntry() != nullptr; }
    void ClearLocalScore() override;
    bool HasScoreFromPlayerId(const std::optional<std::string>& playerId) const;
    void Clear() override { entries.clear(); }

    // ---- Signals ----
    void OnPlatformConnectionChange(Platform& platform);
    void OnLoad(bool success) override;
    Signal<Leaderboard&> SignalChange;

    // Parses "daily_yyyy-MM-dd" (the first six characters unread) into yyyyMMdd; 0 when it does not parse.
    static int ParseDailyChallengeId(const std::string& dailyChallengeId);

private:
    Leaderboard();
    int FirstLocalIndex() const;

    std::string id;
    std::string name;
    std::optional<std::string> cityId;
    std::optional<std::string> dailyChallengeId;
    int dailyChallengeIntegerId = 0;
    GameMode mode = GameMode::CLASSIC;
    int count = 0;
    LeaderboardState state = LeaderboardState::NotReady;
    std::unique_ptr<Histogram> histogram;
    std::vector<LeaderboardEntry> entries;
    bool isWaitingRequestLowPriority = false;
    bool askingPlatform = false; // inside DownloadScores' call of the platform
    // The last load asked of the platform was a low-priority one (the sign-in sync's): while it runs, and on the
    // rows it brought, a normal-priority ask loads again.
    bool isLoadLowPriority = false;
    ScopedConnection platformConnection;
};
