#pragma once
// The daily-challenge service: once a day every player gets the same city, game mode and random seed, and the
// week's scores are held on seven daily leaderboards. The day's challenge document comes from the publisher's
// challenge-data host once the web API's handshake has finished; while the web API is disabled the document is
// generated on the device from the UTC date alone (GenerateLocalChallenge), so that every device computes the
// same challenge for the same day. Created on first use; registered with the locale database. Main thread only.
//
// The web API counts as disabled (and the challenge is generated) when the application has none, when its API is
// disabled, or when no challenge-data host is set (QUELMIR_CHALLENGE_HOST). The fetch is a plain GET with a
// connect and a total time-out and a bounded reply, polled by `Update`; a fetch that ends in any error leaves the
// challenge unavailable. The whole document is checked before anything of it is used.
//
// The service is also the daily challenge a game sees (IDailyChallengeScores): its current board, its expiry and
// whether the player has played it, and the score of a finished daily game.

#include "base/JSON.h"
#include "content/GameMode.h"
#include "engine/HttpClient.h"
#include "online/leaderboards/Leaderboard.h"
#include "simulation/GameScores.h"
#include "engine/EnumTable.h"
#include "engine/Signal.h"
#include "text/ILocalized.h"
#include "text/LocaleTypes.h"
#include "text/LocalizedString.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CityDefinition;
class Randomator;
class RemoteApi;

enum class DailyChallengeState : int {
    PollingWebsite = 0,
    PollingLeaderboard = 1,
    WaitingOnPlatform = 2,
    Unavailable = 3,
    UnknownCity = 4,
    AlreadyPlayed = 5,
    NotYetPlayed = 6
};

template <> struct EnumInfo<DailyChallengeState> {
    static constexpr bool isFlags = false;
    static constexpr EnumEntry<DailyChallengeState> entries[] = {
        {DailyChallengeState::PollingWebsite, "PollingWebsite"},
        {DailyChallengeState::PollingLeaderboard, "PollingLeaderboard"},
        {DailyChallengeState::WaitingOnPlatform, "WaitingOnPlatform"},
        {DailyChallengeState::Unavailable, "Unavailable"},
        {DailyChallengeState::UnknownCity, "UnknownCity"},
        {DailyChallengeState::AlreadyPlayed, "AlreadyPlayed"},
        {DailyChallengeState::NotYetPlayed, "NotYetPlayed"}};
};

class DailyChallenge : public ILocalized, public IDailyChallengeScores {
public:
    static constexpr int LeaderboardCount = 7;
    // Seconds in which Update does not reload after a document repeated the previous seed.
    static constexpr float RepeatSeedRefreshTimeout = 1800.0f;

    static constexpr const char* ChallengeRequest = "/Leaderboard/ChallengeData/getChallengeData";
    static HttpClient::Options DefaultFetchOptions() { return HttpClient::Options{4000, 10000, 64 * 1024}; }

    static DailyChallenge& Instance();

    // The application's web API (owned by the application), connected at start-up and disconnected when the
    // application ends. A load without one, or with a disabled one, generates the challenge locally.
    void SetRemoteApi(const RemoteApi* value) { api = value; }
    const RemoteApi* GetRemoteApi() const { return api; }
    // The publisher's challenge-data host with its scheme ("http://127.0.0.1:8082"); empty: none, the challenge
    // is generated on the device. The application sets QUELMIR_CHALLENGE_HOST's.
    void SetChallengeHost(std::string baseAddress, HttpClient::Options options = DefaultFetchOptions());
    const std::string& ChallengeHost() const { return challengeHost; }
    // QUELMIR_CHALLENGE_HOST with its scheme (plain HTTP when it names none); empty when unset.
    static std::string ConfiguredChallengeHost();
    // Whether the challenge comes from the host: an enabled web API and a challenge-data host.
    bool IsWebApiEnabled() const;
    bool IsGettingChallenge() const { return isGettingChallenge; }
    // Unix seconds now (UTC); the system clock unless a test sets another.
    void SetClock(std::function<std::int64_t()> value);
    std::int64_t Now() const { return clock(); }

    void LoadChallenge();
    void Update(float elapsedTime);
    // Parses the text and processes it; false (logged with the text) when it is no valid document.
    bool ProcessChallengeString(std::string_view challengeJson, std::uint32_t oldSeed);
    // Takes a valid document: day, seed, mode, expiry, city, names and the week's boards; sets the state. False
    // (state Unavailable, nothing replaced) when the document is invalid.
    bool ProcessChallengeJson(const std::optional<JSON::Dictionary>& json, std::uint32_t oldSeed);
    // The root has "day", "seed", "city" (an object with "id" and an object "name"), "mode", "expiry", and a
    // "leaderboard" array of exactly seven strings.
    static bool ValidateJSON(const std::optional<JSON::Dictionary>& json);

    // The document of the challenge of the UTC day of `unixSeconds`, in the format the host sends.
    static JSON::Dictionary GenerateLocalChallenge(std::int64_t unixSeconds);
    // The city ids the local generator picks from, in its order.
    static const std::vector<std::string>& LocalChallengeCityIds();
    // A developer's check of the generator: the city of each of 10,000 consecutive days from the current UTC
    // time, counted, logged as "Daily challenge city frequencies:" and one line per city in the order of first
    // appearance, "{id}: {count} ({percent of the most frequent city's count, rounded}%)". Nothing calls it.
    void CheckCityDistribution() const;
    struct CityFrequency {
        std::string cityId;
        int count = 0;
        bool operator==(const CityFrequency&) const = default;
    };
    static constexpr int CityDistributionDays = 10000;
    // The counts behind it, from the day of `fromUnixSeconds` on, with the lines logged.
    static std::vector<CityFrequency> CheckCityDistribution(std::int64_t fromUnixSeconds, int dayCount);

    DailyChallengeState State() const { return state; }
    int DayIndex() const { return dayIndex; }
    std::uint32_t Seed() const { return seed; }
    GameMode Mode() const { return mode; }
    const std::string& CityId() const { return cityId; }
    // Unix seconds (UTC) at which the challenge ends; -1 while none.
    std::int64_t Expiry() const override { return expiry; }
    bool IsChallengeLoaded() const { return isChallengeLoaded; }
    bool IsWaitingToLoadChallenge() const { return isWaitingToLoadChallenge; }
    float RefreshTimeout() const { return refreshTimeout; }
    // The board at a position of the week; none before the first document.
    Leaderboard* GetLeaderboard(int dayIndex) const;
    Leaderboard* GetCurrentLeaderboard() const { return GetLeaderboard(dayIndex); }
    // The week's board of a challenge id, or null.
    Leaderboard* FindLeaderboard(const std::string& dailyChallengeId) const;
    const std::map<std::string, std::string>& LocalizedCityNames() const { return localizedCityNames; }

    // The city database's entry for CityId, looked up on every read; null when this installation lacks it.
    const CityDefinition* City() const;
    // The document's name of the city in the current locale, else in the fallback locale, else empty.
    LocalizedString CityName() const;
    // -1 without an expiry, else the seconds to it.
    std::int64_t SecondsLeft() const;
    // "daily_" followed by the current UTC date.
    std::string TodaysLeaderboardId() const { return ChallengeIdFor(Now()); }
    bool HasBeenPlayedLocally() const override;
    bool CanPlay() const;
    // "daily_" followed by the UTC date of `unixSeconds` as yyyy-MM-dd.
    static std::string ChallengeIdFor(std::int64_t unixSeconds);

    // Stores the result in the profile, uploads it to the board when the platform's state allows, and awards the
    // daily achievements; a replay of a challenge already played on this device is dropped unless forced.
    void SubmitScore(int score, int dayCount, Leaderboard* leaderboard, bool forceSubmitScore);
    // Awards "dailychallengeoneweek" when the boards of Monday to Friday all hold a score of the player.
    void CheckAchievements();
    // The random generator of a new daily game, seeded with Seed; it lives as long as the service, so the game
    // and its city may keep it (one daily game at a time).
    Randomator& NewGameRandomator();

    // What a game sees.
    std::optional<DailyScoreBoard> CurrentLeaderboard() const override;
    bool HasLocalScore(const DailyScoreBoard& board) const override;
    void SubmitScore(int score, int dayCount, const DailyScoreBoard& board, bool force) override;

    // A new start of the week reloads the challenge while the service is connected to the application's web API.
    void HandleLocaleChanged(const Locale& newLocale) override;

    Signal<DailyChallenge&> SignalChange;
    // Raised just before a new document's boards replace the week's: whoever holds one of them lets go of it here.
    Signal<DailyChallenge&> SignalLeaderboardsReplacing;

    // Back to a fresh service (tests).
    void Reset();

private:
    DailyChallenge();
    ~DailyChallenge() override;
    void SetState(DailyChallengeState value);
    void PollLeaderboard();
    void StartFetch();
    void FinishFetch();
    void OnLeaderboardChange(Leaderboard& board);
    void OnCurrentLeaderboardChange(Leaderboard& board);

    const RemoteApi* api = nullptr;
    std::function<std::int64_t()> clock;
    DailyChallengeState state = DailyChallengeState::PollingWebsite;
    int dayIndex = -1;
    std::uint32_t seed = 0;
    std::int64_t expiry = -1;
    float refreshTimeout = -1.0f;
    bool isChallengeLoaded = false;
    std::array<std::unique_ptr<Leaderboard>, LeaderboardCount> leaderboards;
    std::array<Connection, LeaderboardCount> boardConnections;
    Leaderboard* activeLeaderboard = nullptr;
    Connection activeConnection;
    // Boards whose missing row of ours has been sent again once: a board that still lacks it is not sent it again.
    std::array<bool, LeaderboardCount> resubmitted{};
    std::string cityId;
    GameMode mode = GameMode::CLASSIC;
    std::map<std::string, std::string> localizedCityNames;
    StartOfWeek startOfWeek = StartOfWeek::SUNDAY;
    bool isWaitingToLoadChallenge = false;
    bool isGettingChallenge = false;
    std::string challengeHost;
    HttpClient::Options fetchOptions = DefaultFetchOptions();
    std::unique_ptr<HttpClient> http; // made by the first fetch
    std::shared_ptr<HttpRequest> fetch;
    std::uint32_t fetchOldSeed = 0;
    // Every daily game's generator of this run: a game kept by the menu may still hold its own.
    std::vector<std::unique_ptr<Randomator>> gameRandomators;
};
