#pragma once
// One day's board of the daily challenge as the service holds it: the publisher's table id, the day's challenge
// id ("daily_yyyy-MM-dd"), how far its download has come and the rows the platform filled in. Downloads and
// uploads go through the platform object, which fills the board back (Clear, AddEntry, SetCount, OnLoad). A
// download asked for while the platform's leaderboards are not available waits and starts by itself when they
// become available. Main thread only.

#include "engine/EnumTable.h"
#include "engine/Signal.h"
#include "platform/PlatformLeaderboard.h"

#include <optional>
#include <string>
#include <vector>

class Platform;

enum class DailyBoardState : int { NotReady = 0, Waiting = 1, Loading = 2, Ready = 3, OutOfDate = 4, Error = 5 };

template <> struct EnumInfo<DailyBoardState> {
    static constexpr bool isFlags = false;
    static constexpr EnumEntry<DailyBoardState> entries[] = {
        {DailyBoardState::NotReady, "NotReady"}, {DailyBoardState::Waiting, "Waiting"},
        {DailyBoardState::Loading, "Loading"},   {DailyBoardState::Ready, "Ready"},
        {DailyBoardState::OutOfDate, "OutOfDate"}, {DailyBoardState::Error, "Error"}};
};

class DailyBoard final : public PlatformLeaderboard {
public:
    DailyBoard(std::string platformId, std::string dailyChallengeId);
    ~DailyBoard() override;
    DailyBoard(const DailyBoard&) = delete;
    DailyBoard& operator=(const DailyBoard&) = delete;

    const std::string& Id() const override { return id; }
    const std::optional<std::string>& DailyChallengeId() const override { return challengeId; }
    const std::string& ChallengeId() const { return *challengeId; }

    int EntryCount() const override { return static_cast<int>(rows.size()); }
    const std::vector<PlatformLeaderboardRow>& Rows() const { return rows; }
    void Clear() override { rows.clear(); }
    // A LOCAL row replaces the first LOCAL row unless only the old one is ranked; rows are kept by score
    // (highest first), ranked before unranked within a score.
    void AddEntry(PlatformLeaderboardRow row) override;
    void SetCount(int value) override { count = value; }
    int Count() const { return count; }
    // Ready on success; Error (count -1) on failure; the change is signalled either way.
    void OnLoad(bool success) override;

    DailyBoardState State() const { return state; }
    // Starts a download from NotReady, OutOfDate or Error: Loading when the platform's leaderboards are
    // available (its answer returned), else Waiting (false). Any other state: true, nothing changes.
    bool DownloadScores(bool lowPriority);
    // A Ready board becomes OutOfDate; the platform's answer.
    bool UploadScore(int score, int dayCount, bool force);
    // The first LOCAL row, or null.
    const PlatformLeaderboardRow* GetLocalEntry() const;
    // Puts a score the device knows on the board as its LOCAL row when the row is missing or lower (the week
    // screen shows a stored result so); no signal.
    void AddLocalScore(int localScore, const std::string& name);

    Signal<DailyBoard&> SignalChange;

private:
    void OnPlatformConnectionChange(Platform& platform);

    std::string id;
    std::optional<std::string> challengeId;
    std::vector<PlatformLeaderboardRow> rows;
    int count = 0;
    DailyBoardState state = DailyBoardState::NotReady;
    bool isWaitingRequestLowPriority = false;
    Connection platformConnection;
};
