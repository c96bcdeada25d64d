#pragma once
// The saved game: the root record of the tree that holds a game in progress (its city, replay, score,
// statistics and the state of the automatic zoom). The same bytes are kept in savegame.dat, in the cloud and in
// the comment block of an exported replay image.
//
// Layout: version (int32, 23), length (int64: bytes from the first byte of the version to the last of the
// record), timestamp (string: decimal packed UTC ticks), device id (string), device model (string), motive
// (int32), mode (int32), daily challenge expiry (int32 Unix seconds, -1 for none), first attempt (bool),
// CityArchive, MovieArchive, score (int32), peak rolling score (int32), timed scores (count, float each), next
// milestone (int32), pending asset count (int32), last week awards processed (int32, from version 21 on), next
// map id (string), reached end zoom (bool), six zoom floats (start, end, start time, end time, early and late
// coefficients), total assets (count, int32 each by AssetType), StatisticsArchive, restricted-asset minimum and
// maximum (7 x 5 int32 each, no count), harmony index (int32), bass index (int32), challenge achievement id
// (string), RunningStateArchive (from version 22 on; version 23 adds to it).

#include "content/AssetType.h"
#include "content/GameMode.h"
#include "save/CityArchive.h"
#include "save/IStorable.h"
#include "save/MovieArchive.h"
#include "save/RunningStateArchive.h"
#include "save/StatisticsArchive.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class BinaryReader;
class BinaryWriter;

// Why a game was saved. The values are stored.
enum class GameArchiveMotive : std::int32_t { Autosave = 0, DiagnosticsReport = 1, PlayerQuit = 2, AppDeactivated = 3 };

template <> struct EnumInfo<GameArchiveMotive> {
    static constexpr bool isFlags = false;
    static constexpr EnumEntry<GameArchiveMotive> entries[] = {
        {GameArchiveMotive::Autosave, "Autosave"},
        {GameArchiveMotive::DiagnosticsReport, "DiagnosticsReport"},
        {GameArchiveMotive::PlayerQuit, "PlayerQuit"},
        {GameArchiveMotive::AppDeactivated, "AppDeactivated"}};
};

class GameArchive final : public IStorable {
public:
    static constexpr int Version = 23;
    static constexpr int OldestSupportedVersion = 20;

    // Rows: RestrictionType (Carriage, Crossing, Hub, Line, Locomotive, Loop, Station); columns: RestrictionScope
    // (Global, Line, Train, Square, Crossing).
    static constexpr int RestrictionTypeCount = 7;
    static constexpr int RestrictionScopeCount = 5;
    using RestrictedAssetTable = std::array<std::array<std::int32_t, RestrictionScopeCount>, RestrictionTypeCount>;
    // A minimum not yet recorded.
    static constexpr std::int32_t NoMinimum = 2147483647;

    // The rolling score counts recent deliveries only; a record may hold more, within reason.
    static constexpr int MaxTimedScores = 1 << 16;
    // Upgrades of one kind a game may have been granted; a game is given a few dozen at most, and resuming
    // adds them one by one.
    static constexpr int MaxAssetsOfAType = 4096;
    // Upgrade choices a game may owe: one a week or a milestone, each offer answering them all at once. A record
    // owing more, or owing so many that answering them would take a kind past MaxAssetsOfAType, is refused.
    static constexpr int MaxPendingAssets = 64;
    // The expiry written for a game that is no daily challenge.
    static constexpr std::int64_t NoDailyChallenge = -1;

    // The current universal time, this device's id and model; everything else zero, false or absent.
    GameArchive();

    // IStorable. The flag is set by cloud storage on records it loads and is not stored.
    ProfileTime::Ticks UtcTimestamp() const override { return utcTimestamp; }
    void SetUtcTimestamp(ProfileTime::Ticks value) override { utcTimestamp = value; }
    bool IsAuthoritative() const override { return isAuthoritative; }
    void SetIsAuthoritative(bool value) override { isAuthoritative = value; }

    const std::string& DeviceId() const { return deviceId; }
    void SetDeviceId(std::string value) { deviceId = std::move(value); }
    const std::string& DeviceModel() const { return deviceModel; }
    void SetDeviceModel(std::string value) { deviceModel = std::move(value); }
    GameArchiveMotive Motive() const { return motive; }
    void SetMotive(GameArchiveMotive value) { motive = value; }
    GameMode Mode() const { return mode; }
    void SetMode(GameMode value) { mode = value; }
    // Unix seconds, or NoDailyChallenge. Stored as 32 bits: a later moment is written as the latest one 32 bits
    // hold (the challenge still expires after every moment a stored record can name).
    std::int64_t DailyChallengeExpiry() const { return dailyChallengeExpiry; }
    void SetDailyChallengeExpiry(std::int64_t value) { dailyChallengeExpiry = value; }
    bool IsFirstDailyChallengeAttempt() const { return isFirstDailyChallengeAttempt; }
    void SetIsFirstDailyChallengeAttempt(bool value) { isFirstDailyChallengeAttempt = value; }

    // Absent until set; a record without them is not written.
    const CityArchive* City() const { return city.get(); }
    void SetCity(std::unique_ptr<CityArchive> value) { city = std::move(value); }
    const MovieArchive* Movie() const { return movie.get(); }
    void SetMovie(std::unique_ptr<MovieArchive> value) { movie = std::move(value); }
    const StatisticsArchive* Statistics() const { return statistics ? &*statistics : nullptr; }
    void SetStatistics(std::optional<StatisticsArchive> value) { statistics = std::move(value); }

    int Score() const { return score; }
    void SetScore(int value) { score = value; }
    int PeakRollingScore() const { return peakRollingScore; }
    void SetPeakRollingScore(int value) { peakRollingScore = value; }
    // Clock seconds of the deliveries the rolling score counts, oldest first.
    const std::vector<float>& TimedScores() const { return timedScores; }
    void SetTimedScores(std::vector<float> value) { timedScores = std::move(value); }
    int NextMilestone() const { return nextMilestone; }
    void SetNextMilestone(int value) { nextMilestone = value; }
    int PendingAssetCount() const { return pendingAssetCount; }
    void SetPendingAssetCount(int value) { pendingAssetCount = value; }
    // 0 in records older than version 21.
    int LastWeekAwardsProcessed() const { return lastWeekAwardsProcessed; }
    void SetLastWeekAwardsProcessed(int value) { lastWeekAwardsProcessed = value; }
    const std::string& NextMapId() const { return nextMapId; }
    void SetNextMapId(std::string value) { nextMapId = std::move(value); }

    bool ReachedEndZoom() const { return reachedEndZoom; }
    void SetReachedEndZoom(bool value) { reachedEndZoom = value; }
    float ZoomStart() const { return zoomStart; }
    void SetZoomStart(float value) { zoomStart = value; }
    // 0 or less: the city's end zoom is used on restoring.
    float ZoomEnd() const { return zoomEnd; }
    void SetZoomEnd(float value) { zoomEnd = value; }
    float ZoomStartTime() const { return zoomStartTime; }
    void SetZoomStartTime(float value) { zoomStartTime = value; }
    float ZoomEndTime() const { return zoomEndTime; }
    void SetZoomEndTime(float value) { zoomEndTime = value; }
    float ZoomEarlyCoefficient() const { return zoomEarlyCoefficient; }
    void SetZoomEarlyCoefficient(float value) { zoomEarlyCoefficient = value; }
    float ZoomLateCoefficient() const { return zoomLateCoefficient; }
    void SetZoomLateCoefficient(float value) { zoomLateCoefficient = value; }

    // Upgrades granted so far, indexed by AssetType value (None to Bridge); absent until set.
    const std::optional<std::vector<std::int32_t>>& TotalAssets() const { return totalAssets; }
    void SetTotalAssets(std::optional<std::vector<std::int32_t>> value) { totalAssets = std::move(value); }

    const RestrictedAssetTable& RestrictedAssetMinimum() const { return restrictedAssetMinimum; }
    void SetRestrictedAssetMinimum(const RestrictedAssetTable& value) { restrictedAssetMinimum = value; }
    const RestrictedAssetTable& RestrictedAssetMaximum() const { return restrictedAssetMaximum; }
    void SetRestrictedAssetMaximum(const RestrictedAssetTable& value) { restrictedAssetMaximum = value; }
    // Every minimum NoMinimum, every maximum 0: what a game starts with.
    static RestrictedAssetTable FreshMinimum();

    int HarmonyIndex() const { return harmonyIndex; }
    void SetHarmonyIndex(int value) { harmonyIndex = value; }
    int BassIndex() const { return bassIndex; }
    void SetBassIndex(int value) { bassIndex = value; }
    const std::string& ActiveChallengeAchievementId() const { return activeChallengeAchievementId; }
    void SetActiveChallengeAchievementId(std::string value) { activeChallengeAchievementId = std::move(value); }
    // Absent in records older than version 22 (and until set: an empty one is written then).
    const RunningStateArchive* RunningState() const { return runningState ? &*runningState : nullptr; }
    void SetRunningState(std::optional<RunningStateArchive> value) { runningState = std::move(value); }

    // Appends the record to the writer. False (and nothing written) when the city, the replay or the statistics
    // are absent, or when the record would not read back (FromStream on its own city): a record this writes is
    // one the reader takes.
    bool ToStream(BinaryWriter& writer) const;
    // The record at the reader's position; null (with log lines saying why) for a version other than 20 to 23, a
    // bad timestamp, a stored length that differs from what was read, a short record, an unknown motive or mode,
    // a total-asset list longer than the asset kinds or with a count outside 0..MaxAssetsOfAType, more pending
    // upgrade choices than MaxPendingAssets or than a kind has room for, a zoom or delivery time that is no
    // number, a count out of bounds or a malformed nested record. Bytes after the record are left unread.
    static std::unique_ptr<GameArchive> FromStream(BinaryReader& reader);
    static std::unique_ptr<GameArchive> FromStream(BinaryReader& reader, const CityArchive::CityLookup& lookup);

    static void WriteRestrictedAssetArray(BinaryWriter& writer, const RestrictedAssetTable& restrictedAssetCount);
    static RestrictedAssetTable ReadRestrictedAssetArray(BinaryReader& reader);

    // A number no other record of this run carries (a copy takes its own), never stored: what holds on to a
    // saved game only to find it again keeps this rather than the record's address, which a later record may reuse.
    std::uint64_t InstanceId() const { return instance.value; }

private:
    struct InstanceSerial {
        InstanceSerial() : value(Next()) {}
        InstanceSerial(const InstanceSerial&) : value(Next()) {}
        InstanceSerial& operator=(const InstanceSerial&) { return *this; } // an assigned record keeps its own
        static std::uint64_t Next();
        std::uint64_t value;
    };
    InstanceSerial instance;
    ProfileTime::Ticks utcTimestamp;
    bool isAuthoritative = false;
    std::string deviceId;
    std::string deviceModel;
    GameArchiveMotive motive = GameArchiveMotive::Autosave;
    GameMode mode = GameMode::CLASSIC;
    std::int64_t dailyChallengeExpiry = 0;
    bool isFirstDailyChallengeAttempt = false;
    std::unique_ptr<CityArchive> city;
    std::unique_ptr<MovieArchive> movie;
    int score = 0;
    int peakRollingScore = 0;
    std::vector<float> timedScores;
    int nextMilestone = 0;
    int pendingAssetCount = 0;
    int lastWeekAwardsProcessed = 0;
    std::string nextMapId;
    bool reachedEndZoom = false;
    float zoomStart = 0.0f;
    float zoomEnd = 0.0f;
    float zoomStartTime = 0.0f;
    float zoomEndTime = 0.0f;
    float zoomEarlyCoefficient = 0.0f;
    float zoomLateCoefficient = 0.0f;
    std::optional<std::vector<std::int32_t>> totalAssets;
    std::optional<StatisticsArchive> statistics;
    RestrictedAssetTable restrictedAssetMinimum{};
    RestrictedAssetTable restrictedAssetMaximum{};
    int harmonyIndex = 0;
    int bassIndex = 0;
    std::string activeChallengeAchievementId;
    std::optional<RunningStateArchive> runningState;
};
