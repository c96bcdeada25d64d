#pragma once
// The daily-challenge service: once a day every player gets the same city, game mode and random seed, and the
// week's scores are held on seven daily leaderboards. The day's challenge document comes from the publisher's
// challenge-data host once the web API's handshake has finished; while the web API is disabled the document is
// generated on the device from the UTC date alone (GenerateLocalChallenge), so that every device computes the
// same challenge for the same day. Created on first use; registered with the locale database. Main thread only.
//
// Not yet here: the fetch from the challenge-data host (a load that would fetch ends as a failed fetch), the
// leaderboards' downloads and uploads (a board records its ids; its
// download cannot start, so today's board waits on the platform), score submission and the two achievements.

#include "base/JSON.h"
#include "content/GameMode.h"
#include "engine/EnumTable.h"
#include "engine/Signal.h"
#include "text/ILocalized.h"
#include "text/LocaleTypes.h"
#include "text/LocalizedString.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CityDefinition;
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

class DailyChallenge : public ILocalized {
public:
    static constexpr int LeaderboardCount = 7;
    // Seconds in which Update does not reload after a document repeated the previous seed.
    static constexpr float RepeatSeedRefreshTimeout = 1800.0f;

    // One day's board of the week: the platform's board id and the day's challenge id ("daily_yyyy-MM-dd").
    struct DailyLeaderboard {
        std::string PlatformId;
        std::string DailyChallengeId;
    };

    static DailyChallenge& Instance();

    // The application's web API (owned by the application), connected at start-up and disconnected when the
    // application ends. A load without one, or with a disabled one, generates the challenge locally.
    void SetRemoteApi(const RemoteApi* value) { api = value; }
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

    DailyChallengeState State() const { return state; }
    int DayIndex() const { return dayIndex; }
    std::uint32_t Seed() const { return seed; }
    GameMode Mode() const { return mode; }
    const std::string& CityId() const { return cityId; }
    // Unix seconds (UTC) at which the challenge ends; -1 while none.
    std::int64_t Expiry() const { return expiry; }
    bool IsChallengeLoaded() const { return isChallengeLoaded; }
    bool IsWaitingToLoadChallenge() const { return isWaitingToLoadChallenge; }
    float RefreshTimeout() const { return refreshTimeout; }
    // The board at a position of the week; none before the first document.
    const DailyLeaderboard* GetLeaderboard(int dayIndex) const;
    const DailyLeaderboard* CurrentLeaderboard() const { return GetLeaderboard(dayIndex); }
    const std::map<std::string, std::string>& LocalizedCityNames() const { return localizedCityNames; }

    // The city database's entry for CityId, looked up on every read; null when this installation lacks it.
    const CityDefinition* City() const;
    // The document's name of the city in the current locale, else in the fallback locale, else empty.
    LocalizedString CityName() const;
    // -1 without an expiry, else the seconds to it.
    std::int64_t SecondsLeft() const;
    // "daily_" followed by the current UTC date.
    std::string TodaysLeaderboardId() const { return ChallengeIdFor(Now()); }
    bool HasBeenPlayedLocally() const;
    bool CanPlay() const;
    // "daily_" followed by the UTC date of `unixSeconds` as yyyy-MM-dd.
    static std::string ChallengeIdFor(std::int64_t unixSeconds);

    // A new start of the week reloads the challenge while the service is connected to the application's web API.
    void HandleLocaleChanged(const Locale& newLocale) override;

    Signal<DailyChallenge&> SignalChange;

    // Back to a fresh service (tests).
    void Reset();

private:
    DailyChallenge();
    void SetState(DailyChallengeState value);
    void PollLeaderboard();

    const RemoteApi* api = nullptr;
    std::function<std::int64_t()> clock;
    DailyChallengeState state = DailyChallengeState::PollingWebsite;
    int dayIndex = -1;
    std::uint32_t seed = 0;
    std::int64_t expiry = -1;
    float refreshTimeout = -1.0f;
    bool isChallengeLoaded = false;
    std::array<std::optional<DailyLeaderboard>, LeaderboardCount> leaderboards;
    std::string cityId;
    GameMode mode = GameMode::CLASSIC;
    std::map<std::string, std::string> localizedCityNames;
    StartOfWeek startOfWeek = StartOfWeek::SUNDAY;
    bool isWaitingToLoadChallenge = false;
    bool isGettingChallenge = false;
};
