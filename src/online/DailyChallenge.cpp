/*
 * Supplies the game of the day from a document that is either generated from the UTC date or
 * fetched over HTTP. LoadChallenge picks the source, and both sources end in ProcessChallengeJson,
 * which checks the document, stores seed, city, mode and expiry, and rebuilds the week's
 * leaderboards. The boards then report back through change signals, and their entries are
 * reconciled with the results in the Profile to settle the state that listeners see. Update has to
 * be called regularly, because it completes fetches, retries a load that waits for the handshake
 * and replaces an expired challenge.
 */
#include "online/DailyChallenge.h"

#include "base/BuildFlags.h"
#include "base/Debug.h"
#include "base/Format.h"
#include "base/JSONTree.h"
#include "content/CityDatabase.h"
#include "online/RemoteApi.h"
#include "platform/Platform.h"
#include "save/Profile.h"
#include "simulation/Randomator.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <climits>
#include <cstdlib>
#include <string_view>

namespace {

constexpr std::int64_t SecondsPerDay = 86400;

// Rounds towards minus infinity, where C++ division rounds towards zero, so moments before 1970
// fall in the right day: -1 / 86400 gives q = 0 with remainder -1, and the result is -1. The
// divisor must not be 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// For a positive divisor the result lies in 0 .. b - 1 even when a is negative: FloorMod(-1, 7) is
// -1 - (-1 * 7) = 6. The weekday arithmetic relies on this.
std::int64_t FloorMod(std::int64_t a, std::int64_t b) {
    return a - FloorDiv(a, b) * b;
}

struct CivilDate {
    int year;
    int month; // 1..12
    int day;   // 1..31
};

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t DaysFromCivil(int y, int m, int d) {
    // Years are counted from 1 March, so January and February belong to the year before and a leap
    // day comes last, where it shifts no other month.
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = FloorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    // (153 * month + 2) / 5 is the number of days before a month counted from March = 0: April (1)
    // gives 155 / 5 = 31, January (10) gives 1532 / 5 = 306.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A 400-year era has 146097 days, and 719468 is the distance from 0000-03-01 to 1970-01-01.
    // For 1970-01-01 itself: era 4, yoe 369, doy 306, doe 135080, and 584388 + 135080 - 719468 =
    // 0.
    return era * 146097 + doe - 719468;
}

CivilDate CivilFromDays(std::int64_t days) {
    // Exact inverse of DaysFromCivil: moves the origin back to 0000-03-01, then peels off era,
    // year and month. A change to one function needs the matching change in the other.
    days += 719468;
    const std::int64_t era = FloorDiv(days, 146097);
    const std::int64_t doe = days - era * 146097;
    // Takes out the leap days before dividing by 365. For days = 0, doe is 135080, and (135080 -
    // 92 + 3 - 0) / 365 = 369.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February were counted with the previous year, so they get the year back: yoe 369
    // in era 4 with month 1 gives 369 + 1600 + 1 = 1970.
    const int y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
    return {y, m, d};
}

// Month and day are padded to two digits, so day 0 is "daily_1970-01-01". Profile results are
// looked up by this id, so a change of format would orphan the stored results.
std::string DailyId(std::int64_t days) {
    const CivilDate date = CivilFromDays(days);
    return Veldra::FormatV("daily_{0}-{1:D2}-{2:D2}", date.year, date.month, date.day);
}

// The game's seeded generator: each step replaces the state by (state x 1103515245 + 12345) with the top bit
// cleared and returns it (0 .. 2147483647); the first state is the seed itself.
class SeededSequence {
public:
    explicit SeededSequence(std::uint32_t seedValue) : state(seedValue) {}
    std::uint32_t Generate() {
        // Unsigned arithmetic wraps modulo 2^32 by definition, and the mask then keeps 31 bits, so
        // each platform gets the same numbers. State 1 gives 1103515245 + 12345 = 1103527590.
        state = (state * 1103515245u + 12345u) & 0x7fffffffu;
        return state;
    }

private:
    std::uint32_t state;
};

// An integer member as 64 bits; 0 when absent or not an integer.
std::optional<std::int64_t> Integer64(const JSON::Dictionary& json, std::string_view key) {
    const JSON::Tree* node = json.Item(key).Raw();
    if (node == nullptr || !node->is_number_integer()) {
        return std::int64_t{0};
    }
    // An unsigned value above INT64_MAX would turn negative in the conversion below and could then
    // pass for an ordinary number, so it is reported as unusable instead of as 0.
    if (node->is_number_unsigned() && node->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
        return std::nullopt;
    }
    return node->get<std::int64_t>();
}

// Seven strings, or none.
std::optional<std::array<std::string, DailyChallenge::LeaderboardCount>> SevenStrings(const JSON::Dictionary& json,
                                                                                      std::string_view key) {
    std::optional<JSON::Array> array = json.GetArray(key);
    // A shorter or longer list is refused whole, because the index in the list is the day of the
    // week.
    if (!array || array->Count() != DailyChallenge::LeaderboardCount) {
        return std::nullopt;
    }
    std::array<std::string, DailyChallenge::LeaderboardCount> out;
    for (int i = 0; i < DailyChallenge::LeaderboardCount; ++i) {
        std::optional<std::string> text = array->GetString(i);
        if (!text) {
            return std::nullopt;
        }
        out[static_cast<std::size_t>(i)] = std::move(*text);
    }
    return out;
}

JSON::Tree StringArray(const std::vector<std::string>& items) {
    JSON::Tree array = JSON::Tree::array();
    for (const std::string& item : items) {
        array.push_back(item);
    }
    return array;
}

// The day's id of a board of the week (daily boards always have one).
const std::string& IdOf(const Leaderboard& board) {
    // The static gives the returned reference something to refer to after the call when the board
    // has no id.
    static const std::string none;
    return board.DailyChallengeId() ? *board.DailyChallengeId() : none;
}

std::int64_t SystemNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

DailyChallenge::DailyChallenge() : clock(SystemNow) {
    LocaleDatabase::Instance().AddLocalizedObject(*this);
}

DailyChallenge::~DailyChallenge() = default;

Randomator& DailyChallenge::NewGameRandomator() {
    // The container owns each generator through a unique_ptr, so the returned reference stays
    // valid when more are added. All generators made for one challenge start from the same seed,
    // and Reset leaves them alone.
    gameRandomators.push_back(std::make_unique<Randomator>(seed));
    return *gameRandomators.back();
}

DailyChallenge& DailyChallenge::Instance() {
    static DailyChallenge challenge;
    return challenge;
}

void DailyChallenge::SetClock(std::function<std::int64_t()> value) {
    // An empty function restores the system clock, so clock can be called without a check.
    clock = value ? std::move(value) : std::function<std::int64_t()>(SystemNow);
}

std::string DailyChallenge::ChallengeIdFor(std::int64_t unixSeconds) {
    // Days change at midnight UTC, whatever the local time zone. Second 86399 is still 1970-01-01
    // and second 86400 is 1970-01-02.
    return DailyId(FloorDiv(unixSeconds, SecondsPerDay));
}

const std::vector<std::string>& DailyChallenge::LocalChallengeCityIds() {
    // The order is part of the result: the generator picks an index modulo the 29 entries, so
    // adding, removing or moving a city changes which city a given date gets.
    static const std::vector<std::string> ids = {
        "london",    "auckland",     "barcelona", "berlin",       "cairo",     "chicago", "chongqing", "guangzhou",
        "hongkong",  "istanbul",     "lagos",     "melbourne",    "montreal",  "mumbai",  "nyc",       "nyc1972",
        "osaka",     "paris",        "paris1937", "sanfrancisco", "santiago",  "seoul",   "shanghai",  "singapore",
        "stockholm", "stpetersburg", "saopaulo",  "washingtondc", "london1960"};
    return ids;
}

// Builds the document from the date alone, in the shape ProcessChallengeJson reads, so devices
// with the same city list agree on the day's seed, city and mode without a server. The root holds
// the week that begins on Monday, and the "sunday" member holds the other arrangement.
JSON::Dictionary DailyChallenge::GenerateLocalChallenge(std::int64_t unixSeconds) {
    const std::vector<std::string>& cityIds = LocalChallengeCityIds();
    const std::int64_t days = FloorDiv(unixSeconds, SecondsPerDay);
    const CivilDate date = CivilFromDays(days);
    const int w = static_cast<int>(FloorMod(days + 3, 7)); // 1970-01-01 was a Thursday; Monday 0 ... Sunday 6
    const auto dayOfYear = static_cast<std::uint32_t>(days - DaysFromCivil(date.year, 1, 1) + 1);

    // The date is the whole input: 2 January 2024 starts the sequence at 2024 * 1 = 2024, and its
    // first draw, the game's seed, is 131874305. The draws for seed, city and mode must stay in
    // this order, as each one depends on those before it.
    SeededSequence random(static_cast<std::uint32_t>(date.year) * (dayOfYear - 1));
    const std::uint32_t seedValue = random.Generate();
    // The expiry is the first second of the next UTC day: a time of 90000 lies in day 1 and
    // expires at 172800.
    const std::int64_t expiry = (days + 1) * SecondsPerDay;

    std::vector<std::string> m1, m2, s1, s2;
    for (int k = 0; k < LeaderboardCount; ++k) {
        // Today lands at index w. On a Thursday w is 3, so the list runs from three days ago
        // (Monday) to three days ahead (Sunday).
        m1.push_back(DailyId(days + (k - w)));
    }
    // Copied before the mobile branch may overwrite the board ids, so the challenge ids keep their
    // dates on every platform.
    m2 = m1;
    // The same day in a week that begins on Sunday: Thursday goes from 3 to 4, and Sunday from 6
    // round to 0.
    const int s = (w + 1) % 7; // Sunday 0 ... Saturday 6
    for (int k = 0; k < LeaderboardCount; ++k) {
        s1.push_back(DailyId(days + (k - s)));
    }
    s2 = s1;

    const std::string& city = cityIds[random.Generate() % cityIds.size()];
    JSON::Tree names = JSON::Tree::object();
    // A city that the database lacks leaves the names empty. The document is still built, and
    // ProcessChallengeJson reports the city as unknown.
    if (const CityDefinition* definition = CityDatabase::Instance().Item(city)) {
        const LocaleDatabase& locales = LocaleDatabase::Instance();
        for (int i = 0; i < locales.LocaleCount(); ++i) {
            std::shared_ptr<const Locale> locale = locales.GetLocale(i);
            if (locale && locales.IsLocaleSelectable(locale->Id())) {
                names[locale->Id()] = locale->GetString(definition->NameId()).Text();
            }
        }
    }
    const int modeValue =
        (random.Generate() & 3u) == 0 ? static_cast<int>(GameMode::EXTREME) : static_cast<int>(GameMode::CLASSIC);

    if (std::string_view(BuildFlags::PlatformGroup) == "mobile") {
        // Board ids cycle between two sets of seven in alternate weeks (weeks that begin on Sunday).
        static constexpr const char* MondayWeek[] = {"monday", "tuesday",  "wednesday", "thursday",
                                                     "friday", "saturday", "sunday"};
        static constexpr const char* SundayWeek[] = {"sunday",   "monday", "tuesday", "wednesday",
                                                     "thursday", "friday", "saturday"};
        // Day 3 was a Sunday, so the quotient grows by one each Sunday and its parity is the
        // week's set. Today's board gets the same id in both lists: on day 4, a Monday, a is 0 and
        // b is 1, so m1[0] and s1[1] are both "monday_0".
        const int a = static_cast<int>(FloorMod(FloorDiv(days - 3, 7), 2));
        const int b = w == 6 ? a : 1 - a;
        for (int k = 0; k < LeaderboardCount; ++k) {
            m1[static_cast<std::size_t>(k)] = Veldra::FormatV("{0}_{1}", MondayWeek[k], a);
            s1[static_cast<std::size_t>(k)] = Veldra::FormatV("{0}_{1}", SundayWeek[k], k == 0 ? b : 1 - b);
        }
    }

    JSON::Tree document = JSON::Tree::object();
    document["day"] = static_cast<std::int64_t>(w);
    document["seed"] = static_cast<std::int64_t>(seedValue);
    document["expiry"] = expiry;
    document["leaderboard"] = StringArray(m1);
    document["challengeIds"] = StringArray(m2);
    JSON::Tree sunday = JSON::Tree::object();
    sunday["day"] = static_cast<std::int64_t>(s);
    sunday["leaderboard"] = StringArray(s1);
    sunday["challengeIds"] = StringArray(s2);
    document["sunday"] = std::move(sunday);
    JSON::Tree cityObject = JSON::Tree::object();
    cityObject["id"] = city;
    cityObject["name"] = std::move(names);
    document["city"] = std::move(cityObject);
    document["mode"] = static_cast<std::int64_t>(modeValue);
    return JSON::Dictionary::FromTree(std::move(document));
}

void DailyChallenge::CheckCityDistribution() const {
    CheckCityDistribution(Now(), CityDistributionDays);
}

// Counts how often each city comes up over dayCount consecutive days, in order of first
// appearance. With no days the list is empty, and the division by the highest count below is not
// reached.
std::vector<DailyChallenge::CityFrequency> DailyChallenge::CheckCityDistribution(std::int64_t fromUnixSeconds,
                                                                                 int dayCount) {
    std::vector<CityFrequency> frequencies;
    int highest = 0;
    for (int i = 0; i < dayCount; ++i) {
        const JSON::Dictionary document = GenerateLocalChallenge(fromUnixSeconds + std::int64_t{i} * SecondsPerDay);
        const std::string id = document.GetDictionary("city").value_or(JSON::Dictionary()).GetString("id").value_or("");
        auto found = std::find_if(frequencies.begin(), frequencies.end(),
                                  [&id](const CityFrequency& f) { return f.cityId == id; });
        if (found == frequencies.end()) {
            frequencies.push_back(CityFrequency{id, 0});
            found = frequencies.end() - 1;
        }
        highest = std::max(highest, ++found->count);
    }
    Veldra::Debug::Log("Daily challenge city frequencies:");
    for (const CityFrequency& f : frequencies) {
        // The percentage is relative to the most frequent city, not to the number of days: counts
        // of 20 and 15 are logged as 100% and 75%.
        const long percent = std::lround(static_cast<double>(f.count) * 100.0 / static_cast<double>(highest));
        Veldra::Debug::Log("{0}: {1} ({2}%)", f.cityId, f.count, static_cast<std::int64_t>(percent));
    }
    return frequencies;
}

// Listeners are told only of real changes, and after the new state is stored, so one that asks
// this object sees the new value. The log line is written for repeats too.
void DailyChallenge::SetState(DailyChallengeState value) {
    Veldra::Debug::Log("DailyChallenge: State = {0}", value);
    if (state == value) {
        return;
    }
    state = value;
    SignalChange.Raise(*this);
}

std::string DailyChallenge::ConfiguredChallengeHost() {
    const char* configured = std::getenv("QUELMIR_CHALLENGE_HOST");
    if (configured == nullptr || *configured == '\0') {
        return {};
    }
    std::string value = configured;
    // A value without a scheme is taken as plain http. An empty result means no host is
    // configured, and an empty host makes LoadChallenge use the generated challenge.
    return value.find("://") != std::string::npos ? value : "http://" + value;
}

void DailyChallenge::SetChallengeHost(std::string baseAddress, HttpClient::Options options) {
    challengeHost = std::move(baseAddress);
    fetchOptions = options;
}

bool DailyChallenge::IsWebApiEnabled() const {
    return api != nullptr && api->IsEnabled() && !challengeHost.empty();
}

void DailyChallenge::LoadChallenge() {
    // Without a usable service the challenge is made on the spot and the call finishes
    // synchronously. The old seed is given as 0, so reloading the same day here is not held back
    // as a repeat.
    if (!IsWebApiEnabled()) {
        ProcessChallengeJson(GenerateLocalChallenge(Now()), 0);
        return;
    }
    if (!api->IsHandshakeComplete()) {
        // The fetch has to wait for the handshake. The flag makes Update call again until it is
        // complete, and it is cleared below once the load goes ahead.
        isWaitingToLoadChallenge = true;
        return;
    }
    isWaitingToLoadChallenge = false;
    if (!api->Url()) {
        SetState(DailyChallengeState::Unavailable);
        return;
    }
    Veldra::Debug::Log("DailyChallenge: LoadChallenge(), isGettingChallenge = {0}.", isGettingChallenge);
    // Only one fetch runs at a time; the running one will deliver the document.
    if (isGettingChallenge) {
        return;
    }
    isGettingChallenge = true;
    // -1 means no known expiry. It stops Update from asking for another load while this one is
    // under way, and it stays so after a failed fetch, which Update therefore does not repeat by
    // itself.
    expiry = -1;
    refreshTimeout = -1.0f;
    StartFetch();
}

void DailyChallenge::StartFetch() {
    // The seed is kept before it is cleared, because ProcessChallengeJson needs it to tell whether
    // the service has sent the same challenge again.
    fetchOldSeed = seed;
    // The old challenge is withdrawn before the state changes, so listeners to SetState already
    // find CurrentLeaderboard empty.
    isChallengeLoaded = false;
    dayIndex = -1;
    seed = 0;
    expiry = -1;
    SetState(DailyChallengeState::PollingWebsite);
    const std::string url = HttpClient::Endpoint(challengeHost, ChallengeRequest);
    if (!http) {
        http = std::make_unique<HttpClient>();
    }
    fetch = http->Get(url, fetchOptions);
    Veldra::Debug::Log("DailyChallenge: Querying daily challenge from {0}.", url);
    if (fetch->IsDone()) {
        FinishFetch(); // refused at once (an address that is not http or https)
    }
}

void DailyChallenge::FinishFetch() {
    // The request is taken out of the member first, so that Update cannot finish it a second time,
    // while the local pointer keeps its text alive during processing.
    std::shared_ptr<HttpRequest> done = std::move(fetch);
    fetch.reset();
    if (done->GetState() != HttpRequest::State::Done) {
        Veldra::Debug::Log("DailyChallenge: Error when fetching daily challenge. Error: {0}", done->Error());
        SetState(DailyChallengeState::Unavailable);
    } else if (!done->Text().empty()) {
        ProcessChallengeString(done->Text(), fetchOldSeed);
    } else {
        Veldra::Debug::Log("DailyChallenge: Error when fetching daily challenge. Error: {0}", done->Error());
        SetState(DailyChallengeState::Unavailable);
    }
    // Cleared last: a listener that calls LoadChallenge while the document is being processed does
    // not start a second fetch.
    isGettingChallenge = false;
}

// Checks only that the parts are present and have the right shape, so that ProcessChallengeJson
// can dereference "city" and its "name". Number ranges, and the "challengeIds" of the chosen week,
// are checked there.
bool DailyChallenge::ValidateJSON(const std::optional<JSON::Dictionary>& json) {
    if (!json) {
        return false;
    }
    for (std::string_view key : {"day", "seed", "city", "mode", "expiry", "leaderboard"}) {
        if (!json->ContainsKey(key)) {
            return false;
        }
    }
    std::optional<JSON::Dictionary> city = json->GetDictionary("city");
    if (!city || !city->ContainsKey("id") || !city->GetDictionary("name")) {
        return false;
    }
    return SevenStrings(*json, "leaderboard").has_value();
}

bool DailyChallenge::ProcessChallengeString(std::string_view challengeJson, std::uint32_t oldSeed) {
    std::optional<JSON::Dictionary> json = JSON::ToDictionary(JSON::LoadFromString(challengeJson));
    if (!ProcessChallengeJson(json, oldSeed)) {
        Veldra::Debug::Log("DailyChallenge: Unable to validate JSON.\n{0}", std::string(challengeJson));
        return false;
    }
    return true;
}

// Turns a document into the current challenge. The order matters: check, store the values, let go
// of the old boards, create the new ones, then settle the state from the Profile or the platform.
bool DailyChallenge::ProcessChallengeJson(const std::optional<JSON::Dictionary>& json, std::uint32_t oldSeed) {
    if (!ValidateJSON(json)) {
        SetState(DailyChallengeState::Unavailable);
        return false;
    }
    const JSON::Dictionary& root = *json;
    // Day index and boards come from the member for the locale's first day of the week. If that
    // member is absent, or there is no locale, the root serves, as it does for Monday in a
    // generated document. Seed, mode, expiry and city are read from the root either way.
    JSON::Dictionary chosen = root;
    if (const std::shared_ptr<const Locale>& locale = LocaleDatabase::Instance().CurrentLocale()) {
        const char* week = locale->StartOfWeek() == StartOfWeek::SUNDAY ? "sunday" : "monday";
        if (std::optional<JSON::Dictionary> member = root.GetDictionary(week)) {
            chosen = *member;
        }
    }

    // Everything is checked before anything changes: a document that the service cannot use replaces nothing.
    const std::optional<std::int64_t> day = Integer64(chosen, "day");
    const std::optional<std::int64_t> seedValue = Integer64(root, "seed");
    const std::optional<std::int64_t> modeValue = Integer64(root, "mode");
    const std::optional<std::int64_t> expiryValue = Integer64(root, "expiry");
    auto boardIds = SevenStrings(chosen, "leaderboard");
    auto challengeIds = SevenStrings(chosen, "challengeIds");
    // These limits are what the casts below depend on: day becomes an array index, seed must fit
    // 32 signed bits, and mode must be a playable GameMode.
    const bool usable = day && *day >= 0 && *day < LeaderboardCount && seedValue && *seedValue >= INT32_MIN &&
                        *seedValue <= INT32_MAX && modeValue && *modeValue >= 0 &&
                        *modeValue < static_cast<std::int64_t>(GameMode::PLAYABLE_COUNT) && expiryValue &&
                        *expiryValue >= 0 && *expiryValue <= INT32_MAX && boardIds && challengeIds;
    if (!usable) {
        Veldra::Debug::LogWarning("DailyChallenge: The challenge document holds a value out of range.");
        SetState(DailyChallengeState::Unavailable);
        return false;
    }

    dayIndex = static_cast<int>(*day);
    // The document carries the seed as a signed number and the game uses its unsigned bit pattern,
    // so -1 becomes 4294967295.
    seed = static_cast<std::uint32_t>(static_cast<std::int32_t>(*seedValue));
    mode = static_cast<GameMode>(*modeValue);
    expiry = *expiryValue;
    isChallengeLoaded = true;
    const std::int64_t now = Now();
    Veldra::Debug::Log("DailyChallenge: DayIndex: {0}. Expiry: {1} (current timestamp: {2}, {3} seconds remaining).",
                       dayIndex, static_cast<long long>(expiry), static_cast<long long>(now),
                       static_cast<long long>(expiry - now));
    // The service can still be handing out the expired challenge. Update would then ask again on
    // each call, so the next attempt is put off by the timeout.
    if (oldSeed == seed) {
        Veldra::Debug::Log("DailyChallenge: Detected repeat seed, preventing rapid challenge refresh.");
        refreshTimeout = RepeatSeedRefreshTimeout;
    }

    const JSON::Dictionary city = *root.GetDictionary("city");
    cityId = city.GetString("id").value_or(std::string());
    Veldra::Debug::Log("DailyChallenge: Loading city {0} on seed {1}.", cityId, static_cast<long long>(seed));
    localizedCityNames.clear();
    city.GetDictionary("name")->ForEach([this](std::string_view localeId, const JSON::Value& name) {
        if (std::optional<std::string> text = JSON::ToString(name)) {
            localizedCityNames[std::string(localeId)] = std::move(*text);
        }
    });

    // activeLeaderboard points into the boards that are about to be destroyed, so it is dropped
    // first.
    if (activeLeaderboard != nullptr) {
        activeConnection.Disconnect();
        activeLeaderboard = nullptr;
    }
    // Raised while the old boards still exist, so that others holding pointers to them can let go
    // in time.
    SignalLeaderboardsReplacing.Raise(*this);
    for (int i = 0; i < LeaderboardCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        boardConnections[at].Disconnect();
        leaderboards[at] = std::make_unique<Leaderboard>((*boardIds)[at], (*challengeIds)[at]);
        // Each new board may be sent the device's stored score once again.
        resubmitted[at] = false;
        boardConnections[at] =
            leaderboards[at]->SignalChange.Connect([this](Leaderboard& board) { OnLeaderboardChange(board); });
    }

    // A missing city blocks play, so it is settled before any board is polled. Without platform
    // leaderboards the Profile alone tells whether today was played.
    if (City() == nullptr) {
        SetState(DailyChallengeState::UnknownCity);
    } else if (!Platform::HasInstance() ||
               Platform::Instance().LeaderboardState() == PlatformLeaderboardState::NotSupported) {
        SetState(Profile::Instance().GetDailyChallengeResult(TodaysLeaderboardId()) != nullptr
                     ? DailyChallengeState::AlreadyPlayed
                     : DailyChallengeState::NotYetPlayed);
    } else {
        PollLeaderboard();
    }
    return true;
}

// Needs a loaded challenge, so that dayIndex names an existing board, and a Platform instance.
// ProcessChallengeJson makes sure of both before calling.
void DailyChallenge::PollLeaderboard() {
    Veldra::Debug::Log("DailyChallenge: PollLeaderboard()");
    SetState(DailyChallengeState::PollingLeaderboard);
    activeLeaderboard = GetLeaderboard(dayIndex);
    // Connected before the download starts, so that a change raised during the call is not missed.
    // Today's board now has two handlers: this one sets the state, and OnLeaderboardChange
    // reconciles scores.
    activeConnection =
        activeLeaderboard->SignalChange.Connect([this](Leaderboard& board) { OnCurrentLeaderboardChange(board); });
    // A refused download ends the attempt only if the platform has no leaderboards available;
    // otherwise the state shows that the platform is being waited for.
    if (!activeLeaderboard->DownloadScores(false)) {
        SetState(Platform::Instance().LeaderboardState() == PlatformLeaderboardState::NotAvailable
                     ? DailyChallengeState::Unavailable
                     : DailyChallengeState::WaitingOnPlatform);
    }
}

// Brings a board and the Profile into line once the board is ready. A score missing on the board
// may be sent again, and where both have one but they differ, the board's score wins.
void DailyChallenge::OnLeaderboardChange(Leaderboard& board) {
    if (board.State() != LeaderboardState::Ready) {
        return;
    }
    Profile& profile = Profile::Instance();
    const DailyChallengeResult* result = profile.GetDailyChallengeResult(IdOf(board));
    const LeaderboardEntry* local = board.GetLocalEntry();
    if (result != nullptr && local == nullptr) {
        // The board lacks a score this device has. Only today's board is sent it, and once: a past day's score is
        // not posted again as today's, and a board that keeps lacking it is not sent it on every load.
        for (int i = 0; i < LeaderboardCount; ++i) {
            const auto at = static_cast<std::size_t>(i);
            if (leaderboards[at].get() == &board && i == dayIndex && !resubmitted[at] &&
                IdOf(board) == TodaysLeaderboardId()) {
                // Set before submitting, so that a change signal raised by the upload cannot come
                // back here and submit again.
                resubmitted[at] = true;
                // SubmitScore writes to the Profile that result points into, so the values are
                // copied first. The submission is forced, because the stored result would
                // otherwise count as already played.
                const DailyChallengeResult kept = *result;
                SubmitScore(kept.Score, kept.DayCount, &board, true);
            }
        }
    } else if (local != nullptr && (result == nullptr || result->Score != local->Score)) {
        profile.AddDailyChallengeResult(IdOf(board), local->Score, 0);
        profile.Save();
    }
    CheckAchievements();
}

void DailyChallenge::OnCurrentLeaderboardChange(Leaderboard& board) {
    switch (board.State()) {
    case LeaderboardState::Loading:
        SetState(DailyChallengeState::PollingLeaderboard);
        return;
    case LeaderboardState::Ready: {
        Profile& profile = Profile::Instance();
        const DailyChallengeResult* result = profile.GetDailyChallengeResult(IdOf(board));
        if (const LeaderboardEntry* local = board.GetLocalEntry()) {
            // Only a differing result is corrected here. A score that the Profile lacks altogether
            // is stored by OnLeaderboardChange, which listens to this board too.
            if (result != nullptr && result->Score != local->Score) {
                profile.AddDailyChallengeResult(IdOf(board), local->Score, 0);
                profile.Save();
            }
            SetState(DailyChallengeState::AlreadyPlayed);
        } else {
            SetState(result != nullptr ? DailyChallengeState::AlreadyPlayed : DailyChallengeState::NotYetPlayed);
        }
        return;
    }
    default:
        break;
    }
    // The board could not be read. With the web service on this shows as waiting or unavailable,
    // but a locally generated challenge stays playable and falls back on the Profile.
    if (IsWebApiEnabled()) {
        const bool waiting = board.State() == LeaderboardState::Waiting &&
                             Platform::Instance().LeaderboardState() != PlatformLeaderboardState::NotAvailable;
        SetState(waiting ? DailyChallengeState::WaitingOnPlatform : DailyChallengeState::Unavailable);
    } else {
        SetState(Profile::Instance().GetDailyChallengeResult(TodaysLeaderboardId()) != nullptr
                     ? DailyChallengeState::AlreadyPlayed
                     : DailyChallengeState::NotYetPlayed);
    }
}

// Records a finished game. Without force the first result for a challenge stands and later ones
// are ignored. A null leaderboard means today's challenge without a board: the state and
// achievements still change, but no result is stored.
void DailyChallenge::SubmitScore(int score, int dayCount, Leaderboard* leaderboard, bool forceSubmitScore) {
    Profile& profile = Profile::Instance();
    // A replay is judged by its own day: yesterday's challenge finished after midnight is not today's.
    const bool isToday = leaderboard == nullptr || IdOf(*leaderboard) == TodaysLeaderboardId();
    const bool played =
        isToday ? HasBeenPlayedLocally() : profile.GetDailyChallengeResult(IdOf(*leaderboard)) != nullptr;
    if (played && !forceSubmitScore) {
        return;
    }
    if (leaderboard != nullptr) {
        const PlatformLeaderboardState platformState =
            Platform::HasInstance() ? Platform::Instance().LeaderboardState() : PlatformLeaderboardState::NotSupported;
        // The upload is tried in these three platform states only. The Profile gets the result in
        // any case, so OnLeaderboardChange can offer it again when the board turns out to lack it.
        if (platformState == PlatformLeaderboardState::WaitingOnInitialization ||
            platformState == PlatformLeaderboardState::NotAvailable ||
            platformState == PlatformLeaderboardState::Available) {
            leaderboard->UploadScore(score, dayCount, false);
        }
        profile.AddDailyChallengeResult(IdOf(*leaderboard), score, dayCount);
    }
    if (isToday) {
        // The result is stored before this change is announced, so a listener that looks in the
        // Profile finds it.
        SetState(DailyChallengeState::AlreadyPlayed);
    }
    if (score > 0) {
        profile.CompleteAchievement("dailychallengeoneday", true, false);
        CheckAchievements();
    }
    profile.Save();
}

void DailyChallenge::CheckAchievements() {
    Veldra::Debug::Log("DailyChallenge: CheckAchievements.");
    const std::shared_ptr<const Locale>& locale = LocaleDatabase::Instance().CurrentLocale();
    // Finds Monday in the current arrangement: index 1 when the week begins on Sunday, otherwise
    // 0. The five boards from there are Monday to Friday; the weekend does not count.
    const int first = locale && locale->StartOfWeek() == StartOfWeek::SUNDAY ? 1 : 0;
    for (int i = first; i < first + 5; ++i) {
        const Leaderboard* board = GetLeaderboard(i);
        const LeaderboardEntry* local = board ? board->GetLocalEntry() : nullptr;
        // One weekday without an entry ends the check. A score of 0 is enough here, whereas the
        // one-day achievement needs more than 0.
        if (local == nullptr || local->Score < 0) {
            Veldra::Debug::Log("DailyChallenge: No score on {0} (day {1}).", board ? board->Id() : std::string(), i);
            return;
        }
    }
    Veldra::Debug::Log("DailyChallenge: Awarding oneweek achievement.");
    Profile::Instance().CompleteAchievement("dailychallengeoneweek", true, false);
}

// Returns ids instead of a pointer, because the boards are replaced whenever a document is loaded.
// A caller can keep the ids during a game and pass them to SubmitScore at the end.
std::optional<DailyScoreBoard> DailyChallenge::CurrentLeaderboard() const {
    if (!isChallengeLoaded) {
        return std::nullopt;
    }
    const Leaderboard* board = GetCurrentLeaderboard();
    if (board == nullptr) {
        return std::nullopt;
    }
    return DailyScoreBoard{board->Id(), IdOf(*board)};
}

// Searches by the dated challenge id, not the board id, since board ids on mobile recur every
// other week. The pointer is valid only until the boards are next replaced.
Leaderboard* DailyChallenge::FindLeaderboard(const std::string& dailyChallengeId) const {
    for (const std::unique_ptr<Leaderboard>& board : leaderboards) {
        if (board && IdOf(*board) == dailyChallengeId) {
            return board.get();
        }
    }
    return nullptr;
}

bool DailyChallenge::HasLocalScore(const DailyScoreBoard& board) const {
    const Leaderboard* found = FindLeaderboard(board.challengeId);
    return found != nullptr && found->GetLocalEntry() != nullptr;
}

void DailyChallenge::SubmitScore(int score, int dayCount, const DailyScoreBoard& board, bool force) {
    if (Leaderboard* found = FindLeaderboard(board.challengeId)) {
        SubmitScore(score, dayCount, found, force);
        return;
    }
    // The week has turned since the game began: its board has gone, but the result is still this device's.
    if (Profile::Instance().GetDailyChallengeResult(board.challengeId) != nullptr && !force) {
        return;
    }
    // Nothing is uploaded, and the state is left alone, because it describes the challenge now
    // loaded and not the one just finished.
    Veldra::Debug::Log("DailyChallenge: The board of {0} has gone; the score is kept on this device only.",
                       board.challengeId);
    Profile::Instance().AddDailyChallengeResult(board.challengeId, score, dayCount);
    if (score > 0) {
        Profile::Instance().CompleteAchievement("dailychallengeoneday", true, false);
    }
    Profile::Instance().Save();
}

void DailyChallenge::Update(float elapsedTime) {
    if (http) {
        // Requests advance only when polled, so this comes before the timeout check, which would
        // otherwise hold up a running fetch.
        http->Poll();
        if (fetch && fetch->IsDone()) {
            FinishFetch();
        }
    }
    if (refreshTimeout > 0.0f) {
        refreshTimeout -= elapsedTime;
        // While the timeout runs, neither an expired nor a waiting challenge is loaded.
        return;
    }
    // The separate test for -1 is needed because SecondsLeft gives -1 for an unknown expiry as
    // well. At the exact second of expiry the difference is 0, so the reload comes one second
    // later.
    if (expiry != -1 && SecondsLeft() < 0) {
        Veldra::Debug::Log("DailyChallenge: Loading challenge from Update().");
        LoadChallenge();
    }
    if (isWaitingToLoadChallenge) {
        LoadChallenge();
    }
}

// Gives null for an index outside the week, including the -1 that dayIndex holds before a load,
// and also while no boards have been created.
Leaderboard* DailyChallenge::GetLeaderboard(int index) const {
    if (index < 0 || index >= LeaderboardCount) {
        return nullptr;
    }
    return leaderboards[static_cast<std::size_t>(index)].get();
}

const CityDefinition* DailyChallenge::City() const {
    return cityId.empty() ? nullptr : CityDatabase::Instance().Item(cityId);
}

// Tries the current locale, then the fallback locale, and ends with empty text. The returned
// string is paired with the locale its text belongs to, which may not be the current one.
LocalizedString DailyChallenge::CityName() const {
    const LocaleDatabase& locales = LocaleDatabase::Instance();
    if (std::optional<std::string> current = locales.CurrentLocaleId()) {
        auto found = localizedCityNames.find(*current);
        if (found != localizedCityNames.end()) {
            return LocalizedString(locales.CurrentLocale(), found->second);
        }
    }
    const std::shared_ptr<const Locale>& fallback = locales.FallbackLocale();
    if (fallback) {
        auto found = localizedCityNames.find(fallback->Id());
        if (found != localizedCityNames.end()) {
            return LocalizedString(fallback, found->second);
        }
    }
    return LocalizedString(fallback, std::string());
}

std::int64_t DailyChallenge::SecondsLeft() const {
    return expiry == -1 ? -1 : expiry - Now();
}

bool DailyChallenge::HasBeenPlayedLocally() const {
    // NotYetPlayed is already the outcome of a look at the Profile or the board, so it is trusted
    // without another lookup.
    if (state == DailyChallengeState::NotYetPlayed) {
        return false;
    }
    return Profile::Instance().GetDailyChallengeResult(TodaysLeaderboardId()) != nullptr;
}

bool DailyChallenge::CanPlay() const {
    // Refuses only the states without a usable document or city. Waiting for the leaderboard does
    // not prevent play, and neither does having played already.
    return state != DailyChallengeState::PollingWebsite && state != DailyChallengeState::Unavailable &&
           state != DailyChallengeState::UnknownCity;
}

void DailyChallenge::HandleLocaleChanged(const Locale& newLocale) {
    if (newLocale.StartOfWeek() == startOfWeek) {
        return;
    }
    // Stored even when the load below is skipped. Only a different first day of the week matters
    // here, since it changes which list and day index apply; CityName looks up the language on
    // each call.
    startOfWeek = newLocale.StartOfWeek();
    if (api == nullptr) {
        return; // not connected to the application (yet, or any more): its first load reads the week
    }
    seed = 0; // the reloaded document is not a repeat
    LoadChallenge();
    Veldra::Debug::Log("DailyChallenge: Loading challenge from HandleLocaleChanged().");
}

void DailyChallenge::Reset() {
    // Raised while the boards still exist, as in ProcessChallengeJson. The connections are then
    // cut before the boards go, so no handler runs on a half-cleared object.
    SignalLeaderboardsReplacing.Raise(*this);
    activeConnection.Disconnect();
    activeLeaderboard = nullptr;
    for (Connection& connection : boardConnections) {
        connection.Disconnect();
    }
    resubmitted = {};
    fetch.reset();
    http.reset();
    challengeHost.clear();
    fetchOptions = DefaultFetchOptions();
    fetchOldSeed = 0;
    api = nullptr;
    clock = SystemNow;
    // Assigned directly instead of through SetState, so listeners are not notified of the reset.
    state = DailyChallengeState::PollingWebsite;
    dayIndex = -1;
    seed = 0;
    expiry = -1;
    refreshTimeout = -1.0f;
    isChallengeLoaded = false;
    leaderboards = {};
    cityId.clear();
    mode = GameMode::CLASSIC;
    localizedCityNames.clear();
    startOfWeek = StartOfWeek::SUNDAY;
    isWaitingToLoadChallenge = false;
    isGettingChallenge = false;
}
