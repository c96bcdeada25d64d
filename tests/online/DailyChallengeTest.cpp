/*
 * Exercises the daily challenge service from its local document generator up to the state the game
 * shows. A load either generates a document or waits for the web handshake; the document is then
 * checked and weighed with the installed cities, the platform and the profile to choose the state.
 * The document holds the week twice, Monday first at its root and Sunday first in its "sunday"
 * object, and the current locale picks one. The service, profile, locales and cities are shared
 * singletons, so the fixture resets the service and profile and releases the cities around each
 * test. Time moves when a test assigns the clock or passes seconds to Update.
 */
#include "online/DailyChallenge.h"

#include "online/DailyChallengeProfile.h"

#include "LocaleTestSupport.h"
#include "TestSupport.h"
#include "base/JSONTree.h"
#include "content/CityDatabase.h"
#include "online/RemoteApi.h"
#include "LoopbackHttpServer.h"
#include "platform/AndroidPlatform.h"
#include "platform/Platform.h"
#include "save/Profile.h"

#include <gtest/gtest.h>

namespace {

// 2017-07-13 (a Thursday) 00:00 UTC.
constexpr std::int64_t July13 = 1499904000;
// Unix time has no leap seconds, so adding whole multiples of this to a UTC midnight lands on
// another UTC midnight.
constexpr std::int64_t Day = 86400;

// A missing array gives an empty list, and an item that is no string gives a marker in its place,
// so a wrong document shows up as a readable list difference with the other positions unshifted.
std::vector<std::string> Strings(const JSON::Dictionary& json, std::string_view key) {
    std::vector<std::string> out;
    if (std::optional<JSON::Array> array = json.GetArray(key)) {
        for (int i = 0; i < array->Count(); ++i) {
            out.push_back(array->GetString(i).value_or("<not a string>"));
        }
    }
    return out;
}

// Puts the prefix before each item: "daily_2017-07-" with "10" gives "daily_2017-07-10". An empty
// prefix just turns the literals into strings that can be compared with the result of Strings.
std::vector<std::string> Ids(const char* prefix, std::initializer_list<const char*> items) {
    std::vector<std::string> out;
    for (const char* item : items) {
        out.push_back(std::string(prefix) + item);
    }
    return out;
}

class DailyChallengeTest : public ::testing::Test {
protected:
    // The locale files must be written before Load reads them, and a locale can be made current
    // once it is loaded. The city database is released so that a test starts without cities and
    // adds those it wants. The clock reads the fixture's now at each call, so a test moves time by
    // assigning to it.
    void SetUp() override {
        resources.WriteLocale("zh_CN", LocaleFile("zh_CN", R"({"LONDON": "伦敦"})"));
        resources.WriteLocale("en_US", LocaleFile("en_US", R"({"LONDON": "London"})", R"("startOfWeek": "SUNDAY")"));
        LocaleDatabase::Instance().Load();
        LocaleDatabase::Instance().SetCurrentLocaleId("zh_CN"); // a week that starts on Monday
        CityDatabase::ReleaseInstance();
        ResetAll();
        challenge.SetClock([this] { return now; });
    }
    // Runs before the fixture's members are destroyed, so the platform is still installed and the
    // locale files still exist while the singletons are cleared.
    void TearDown() override {
        ResetAll();
        CityDatabase::ReleaseInstance();
    }
    // The profile has to go along with the challenge: a daily result left from another test would
    // turn NotYetPlayed into AlreadyPlayed for the same date.
    void ResetAll() {
        challenge.Reset();
        Profile::Instance().Reset();
    }
    // Whatever the id, the city takes the LONDON string as its name, because that is the one
    // string the fixture's locale files define. Ownership of the definition passes to the
    // database.
    static void AddCity(const std::string& id) {
        auto city = std::make_unique<CityDefinition>();
        city->SetId(id);
        city->SetNameId(StringId::LONDON);
        CityDatabase::Instance().AddCity(std::move(city));
    }
    // Hands back the optional as it is, since ValidateJSON takes the result without unwrapping.
    static std::optional<JSON::Dictionary> Parse(const std::string& text) {
        return JSON::ToDictionary(JSON::LoadFromString(text));
    }

    ScratchResources resources;
    DRMFreePlatform platform; // leaderboards not supported, until a test says otherwise
    // Declared after the platform it installs, so it is destroyed first and takes the platform out
    // of use while that object still exists.
    Platform::ScopedInstall installed{platform};
    DailyChallenge& challenge = DailyChallenge::Instance();
    // Noon UTC on 13 July, twelve hours before the day's challenge expires.
    std::int64_t now = July13 + 12 * 3600;
};

// 45296 seconds is 12:34:56, so the time has to be cut down to its day. The expiry is the next
// midnight, 1499904000 + 86400 = 1499990400. Counting 1 January as day 0, 13 July is day 193, the
// second factor of the generator's starting state.
TEST_F(DailyChallengeTest, TheLocalDocumentOfAThursday) {
    const JSON::Dictionary doc = DailyChallenge::GenerateLocalChallenge(July13 + 45296);
    EXPECT_EQ(doc.GetInt("day", -1), 3);
    EXPECT_EQ(doc.GetInt("seed", -1), 1331606214); // first step from 2017 x 193
    EXPECT_EQ(doc.GetInt("expiry", -1), 1499990400);
    EXPECT_EQ(doc.GetInt("mode", -1), 2); // EXTREME
    EXPECT_EQ(doc.GetDictionary("city")->GetString("id"), "london");
    EXPECT_EQ(Strings(doc, "leaderboard"),
              Ids("", {"monday_1", "tuesday_1", "wednesday_1", "thursday_1", "friday_1", "saturday_1", "sunday_1"}));
    EXPECT_EQ(Strings(doc, "challengeIds"), Ids("daily_2017-07-", {"10", "11", "12", "13", "14", "15", "16"}));
    const JSON::Dictionary sunday = *doc.GetDictionary("sunday");
    // Counted from Monday, Thursday has index 3; counted from Sunday it has index 4. The index has
    // to match the arrays beside it, so each layout carries its own.
    EXPECT_EQ(sunday.GetInt("day", -1), 4);
    // The two weeks share six days and differ at one end: this one opens with Sunday the 9th as
    // sunday_0, while the Monday week closes with Sunday the 16th as sunday_1.
    EXPECT_EQ(Strings(sunday, "leaderboard"),
              Ids("", {"sunday_0", "monday_1", "tuesday_1", "wednesday_1", "thursday_1", "friday_1", "saturday_1"}));
    EXPECT_EQ(Strings(sunday, "challengeIds"), Ids("daily_2017-07-", {"09", "10", "11", "12", "13", "14", "15"}));
    EXPECT_FALSE(doc.ContainsKey("monday"));
    // The city is not in the database here: no names.
    EXPECT_EQ(doc.GetDictionary("city")->GetDictionary("name")->Count(), 0);
    // Any moment of the same UTC day gives the same document.
    EXPECT_EQ(DailyChallenge::GenerateLocalChallenge(July13).Raw(), doc.Raw());
    EXPECT_EQ(DailyChallenge::GenerateLocalChallenge(July13 + Day - 1).Raw(), doc.Raw());
}

TEST_F(DailyChallengeTest, OtherDaysOfTheLocalGenerator) {
    struct Case {
        std::int64_t time;
        int day;
        // The same date counted from Sunday, which is (day + 1) modulo 7: a Sunday goes from 6 to
        // 0 and a Monday from 0 to 1.
        int sundayDay;
        std::int64_t seed;
        const char* city;
        int mode;
        const char* firstBoard;
        const char* firstSundayBoard;
        const char* secondSundayBoard;
        const char* firstChallengeId;
        const char* firstSundayChallengeId;
    };
    // Both dates sit on an edge of the week. The second also crosses a year: 1 January 2024 is a
    // Monday, so its Sunday week opens on 31 December 2023 and the first challenge id must carry
    // the old year. Its starting state is 2024 x 0 = 0.
    const Case cases[] = {
        // A Sunday: the Monday week ends that day, the Sunday week starts it and its Sunday board takes A itself.
        {July13 + 3 * Day, 6, 0, 28208429, "paris1937", 0, "monday_0", "sunday_0", "monday_1", "daily_2017-07-10",
         "daily_2017-07-16"},
        // 1 January: the generator starts from state 0.
        {1704067200, 0, 1, 12345, "mumbai", 0, "monday_1", "sunday_0", "monday_1", "daily_2024-01-01",
         "daily_2023-12-31"},
    };
    for (const Case& c : cases) {
        const JSON::Dictionary doc = DailyChallenge::GenerateLocalChallenge(c.time);
        const JSON::Dictionary sunday = *doc.GetDictionary("sunday");
        EXPECT_EQ(doc.GetInt("day", -1), c.day) << c.time;
        EXPECT_EQ(sunday.GetInt("day", -1), c.sundayDay) << c.time;
        EXPECT_EQ(doc.GetInt("seed", -1), c.seed) << c.time;
        EXPECT_EQ(doc.GetDictionary("city")->GetString("id"), c.city) << c.time;
        EXPECT_EQ(doc.GetInt("mode", -1), c.mode) << c.time;
        EXPECT_EQ(Strings(doc, "leaderboard").front(), c.firstBoard) << c.time;
        EXPECT_EQ(Strings(sunday, "leaderboard")[0], c.firstSundayBoard) << c.time;
        EXPECT_EQ(Strings(sunday, "leaderboard")[1], c.secondSundayBoard) << c.time;
        EXPECT_EQ(Strings(doc, "challengeIds").front(), c.firstChallengeId) << c.time;
        EXPECT_EQ(Strings(sunday, "challengeIds").front(), c.firstSundayChallengeId) << c.time;
    }
    // Pins the length and the last item of the city list. The distribution test further down
    // relies on the same list to know how many cities have to come up.
    EXPECT_EQ(DailyChallenge::LocalChallengeCityIds().size(), 29u);
    EXPECT_EQ(DailyChallenge::LocalChallengeCityIds().back(), "london1960");
}

TEST_F(DailyChallengeTest, NamesComeFromEverySelectableLocale) {
    AddCity("london");
    const JSON::Dictionary doc = DailyChallenge::GenerateLocalChallenge(July13);
    const JSON::Dictionary names = *doc.GetDictionary("city")->GetDictionary("name");
    const LocaleDatabase& locales = LocaleDatabase::Instance();
    ASSERT_EQ(locales.LocaleCount(), 2);
    // The expected ids are read from the database in its own order, so the test does not depend on
    // which locale file was loaded first, but the document has to keep that order.
    EXPECT_EQ(names.Keys(), (std::vector<std::string>{locales.GetLocale(0)->Id(), locales.GetLocale(1)->Id()}));
    EXPECT_EQ(names.GetString("zh_CN"), "伦敦");
    EXPECT_EQ(names.GetString("en_US"), "London");
}

// The document is generated inside LoadChallenge itself, so the final state and the single change
// signal can be checked straight after the call, without any Update.
TEST_F(DailyChallengeTest, WithTheWebApiOffTheChallengeIsGeneratedAndPlayable) {
    AddCity("london");
    int changes = 0;
    // The handler writes to a local counter. The connection is declared after the counter, so it
    // is cut before the counter goes out of scope.
    ScopedConnection c = challenge.SignalChange.Connect([&](DailyChallenge&) { ++changes; });
    challenge.LoadChallenge();
    EXPECT_EQ(challenge.State(), DailyChallengeState::NotYetPlayed);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(challenge.IsChallengeLoaded());
    EXPECT_TRUE(challenge.CanPlay());
    EXPECT_FALSE(challenge.HasBeenPlayedLocally());
    EXPECT_EQ(challenge.DayIndex(), 3);
    EXPECT_EQ(challenge.Seed(), 1331606214u);
    EXPECT_EQ(challenge.Mode(), GameMode::EXTREME);
    EXPECT_EQ(challenge.CityId(), "london");
    EXPECT_NE(challenge.City(), nullptr);
    EXPECT_EQ(challenge.CityName().Text(), "伦敦");
    EXPECT_EQ(challenge.Expiry(), 1499990400);
    // The expiry less the clock: 1499990400 - 1499947200 = 43200 seconds.
    EXPECT_EQ(challenge.SecondsLeft(), 12 * 3600);
    EXPECT_EQ(challenge.TodaysLeaderboardId(), "daily_2017-07-13");
    ASSERT_NE(challenge.GetCurrentLeaderboard(), nullptr);
    EXPECT_EQ(challenge.GetCurrentLeaderboard()->Id(), "thursday_1");
    EXPECT_EQ(challenge.GetCurrentLeaderboard()->DailyChallengeId().value_or(""), "daily_2017-07-13");
    EXPECT_FLOAT_EQ(challenge.RefreshTimeout(), -1.0f); // old seed 0 is no repeat

    // A result for today's id on this device.
    Profile::Instance().AddDailyChallengeResult("daily_2017-07-13", 420, 9);
    // Loading again is allowed while the challenge is still valid. The document is the same, and
    // the result now in the profile turns the state into AlreadyPlayed.
    challenge.LoadChallenge();
    EXPECT_EQ(challenge.State(), DailyChallengeState::AlreadyPlayed);
    EXPECT_TRUE(challenge.HasBeenPlayedLocally());
}

// The locale has to be current before the load, as that is when the layout is picked. Board and
// challenge id are matched by index: index 0 pairs sunday_0 with the 9th, and Thursday is found at
// index 4.
TEST_F(DailyChallengeTest, ASundayWeekLocaleReadsTheSundayObject) {
    LocaleDatabase::Instance().SetCurrentLocaleId("en_US");
    challenge.LoadChallenge();
    EXPECT_EQ(challenge.DayIndex(), 4);
    ASSERT_NE(challenge.GetLeaderboard(0), nullptr);
    EXPECT_EQ(challenge.GetLeaderboard(0)->Id(), "sunday_0");
    EXPECT_EQ(challenge.GetLeaderboard(0)->DailyChallengeId().value_or(""), "daily_2017-07-09");
    EXPECT_EQ(challenge.Seed(), 1331606214u); // seed, mode, expiry and city from the root
    EXPECT_EQ(challenge.Expiry(), 1499990400);
}

// Goes through what can keep a valid document from being played: a city that is not installed, a
// board still downloading, and a platform whose leaderboards are not available. The order matters,
// as each step builds on the city and platform set up before it.
TEST_F(DailyChallengeTest, CityAndPlatformDecideTheState) {
    challenge.LoadChallenge(); // london is not installed
    EXPECT_EQ(challenge.State(), DailyChallengeState::UnknownCity);
    EXPECT_FALSE(challenge.CanPlay());
    EXPECT_TRUE(challenge.CityName().Text().empty());
    EXPECT_NE(challenge.GetCurrentLeaderboard(), nullptr); // the document is still taken

    AddCity("london");
    AndroidPlatform android;
    // Nests over the fixture's platform and ends with the test, before android is destroyed, so
    // the fixture's own platform is back in place for TearDown.
    Platform::ScopedInstall installAndroid(android);
    android.Start(); // leaderboards available
    challenge.LoadChallenge();
    EXPECT_EQ(challenge.State(), DailyChallengeState::PollingLeaderboard); // today's board downloads
    for (int step = 0; step < 3; ++step) {
        android.Update(); // no leaderboard host: the download fails, and the generated challenge is playable
    }
    EXPECT_EQ(challenge.GetCurrentLeaderboard()->State(), LeaderboardState::Error);
    EXPECT_EQ(challenge.State(), DailyChallengeState::NotYetPlayed);
    // Not available differs from not supported. The fixture's platform, which does not support
    // leaderboards, leaves a generated challenge playable, while one that supports them but cannot
    // reach them makes it Unavailable.
    android.SetLeaderboardState(PlatformLeaderboardState::NotAvailable);
    challenge.LoadChallenge();
    EXPECT_EQ(challenge.State(), DailyChallengeState::Unavailable);
}

// Expiry is judged by the clock, but the pause after a repeated seed is counted in the seconds
// handed to Update. The clock can therefore jump two days while the pause holds.
TEST_F(DailyChallengeTest, AnExpiredChallengeIsReplacedAndARepeatedSeedHoldsOffReloads) {
    AddCity("london");
    challenge.LoadChallenge();
    now = 1499990400 + 10; // just past midnight: 14 July
    challenge.Update(0.016f);
    EXPECT_EQ(challenge.DayIndex(), 4);
    EXPECT_EQ(challenge.TodaysLeaderboardId(), "daily_2017-07-14");
    EXPECT_EQ(challenge.Expiry(), 1499990400 + Day);

    // The same document again is a repeat: no reload for 1800 s of frames even when expired.
    const std::uint32_t seed = challenge.Seed();
    EXPECT_TRUE(challenge.ProcessChallengeJson(DailyChallenge::GenerateLocalChallenge(now), seed));
    EXPECT_FLOAT_EQ(challenge.RefreshTimeout(), DailyChallenge::RepeatSeedRefreshTimeout);
    now += 2 * Day;
    // Uses up 1799 of the 1800 seconds. The clock now stands at ten seconds past midnight on 16
    // July, well after the expiry, and still nothing is reloaded.
    challenge.Update(1799.0f);
    EXPECT_EQ(challenge.Expiry(), 1499990400 + Day);
    challenge.Update(1.0f); // the block runs out in this frame
    EXPECT_EQ(challenge.Expiry(), 1499990400 + Day);
    challenge.Update(0.016f);
    // The reload happens in the frame after the pause ran out. It takes the challenge of 16 July,
    // which expires at midnight on the 17th, three days after 1499990400.
    EXPECT_EQ(challenge.Expiry(), 1499990400 + 3 * Day);
}

TEST_F(DailyChallengeTest, InvalidDocumentsAreRejectedAndReplaceNothing) {
    AddCity("london");
    challenge.LoadChallenge();
    const std::string board = R"(["a", "b", "c", "d", "e", "f", "g"])";
    const std::string good = R"({"day": 1, "seed": 5, "mode": 1, "expiry": 1499990400, "leaderboard": )" + board +
                             R"(, "challengeIds": )" + board + R"(, "city": {"id": "london", "name": {}}})";
    // Shows that a well-formed document passes. If it did not, the rejections below would prove
    // nothing, so the test stops here on failure.
    ASSERT_TRUE(DailyChallenge::ValidateJSON(Parse(good)));
    // The first six are, in order, not JSON, without a day, with six boards, with a number among
    // the boards, with a city that has no id, and with a city name that is a string instead of an
    // object.
    const char* bad[] = {
        "not json",
        R"({"seed": 5, "mode": 1, "expiry": 1, "leaderboard": ["a","b","c","d","e","f","g"], "city": {"id": "x", "name": {}}})",
        R"({"day": 1, "seed": 5, "mode": 1, "expiry": 1, "leaderboard": ["a","b","c","d","e","f"], "city": {"id": "x", "name": {}}})",
        R"({"day": 1, "seed": 5, "mode": 1, "expiry": 1, "leaderboard": ["a","b","c","d","e","f",7], "city": {"id": "x", "name": {}}})",
        R"({"day": 1, "seed": 5, "mode": 1, "expiry": 1, "leaderboard": ["a","b","c","d","e","f","g"], "city": {"name": {}}})",
        R"({"day": 1, "seed": 5, "mode": 1, "expiry": 1, "leaderboard": ["a","b","c","d","e","f","g"], "city": {"id": "x", "name": "x"}})",
        // Valid in form but unusable: a day outside the week, an unknown mode, a seed beyond 32 bits, a week of
        // six challenge ids.
        R"({"day": 7, "seed": 5, "mode": 1, "expiry": 1, "leaderboard": ["a","b","c","d","e","f","g"], "challengeIds": ["a","b","c","d","e","f","g"], "city": {"id": "x", "name": {}}})",
        R"({"day": 1, "seed": 5, "mode": 5, "expiry": 1, "leaderboard": ["a","b","c","d","e","f","g"], "challengeIds": ["a","b","c","d","e","f","g"], "city": {"id": "x", "name": {}}})",
        R"({"day": 1, "seed": 99999999999, "mode": 1, "expiry": 1, "leaderboard": ["a","b","c","d","e","f","g"], "challengeIds": ["a","b","c","d","e","f","g"], "city": {"id": "x", "name": {}}})",
        R"({"day": 1, "seed": 5, "mode": 1, "expiry": 1, "leaderboard": ["a","b","c","d","e","f","g"], "challengeIds": ["a","b","c","d","e","f"], "city": {"id": "x", "name": {}}})",
    };
    for (const char* text : bad) {
        // A new capture for each text, so a message logged for an earlier one cannot satisfy the
        // check.
        LogCapture log;
        EXPECT_FALSE(challenge.ProcessChallengeString(text, 0)) << text;
        // A rejected document still changes the state to Unavailable; what survives is the content
        // of the last good one, its boards and seed.
        EXPECT_EQ(challenge.State(), DailyChallengeState::Unavailable) << text;
        EXPECT_TRUE(log->Contains("DailyChallenge: Unable to validate JSON.\n" + std::string(text))) << text;
        EXPECT_EQ(challenge.GetCurrentLeaderboard()->Id(), "thursday_1") << text; // the boards stay
        EXPECT_EQ(challenge.Seed(), 1331606214u) << text;
    }
    // Non-integer numbers read as 0; a negative seed keeps its bit pattern.
    EXPECT_TRUE(
        challenge.ProcessChallengeString(R"({"day": "x", "seed": -2, "mode": 1.5, "expiry": 1499990400,
        "leaderboard": )" + board + R"(, "challengeIds": )" +
                                             board +
                                             R"(, "city": {"id": "london", "name": {"zh_CN": "伦敦", "fr": 3}}})",
                                         0));
    // The day "x" reads as 0 and so picks board "a". In the same way the mode 1.5 reads as 0,
    // which is CLASSIC, instead of being rounded.
    EXPECT_EQ(challenge.DayIndex(), 0);
    // -2 kept as 32 bits is 4294967294. A seed such as 99999999999, which does not fit in 32 bits,
    // is refused above.
    EXPECT_EQ(challenge.Seed(), 0xfffffffeu);
    EXPECT_EQ(challenge.Mode(), GameMode::CLASSIC);
    // The "fr" name is a number, so that entry is dropped while the rest of the document is kept.
    EXPECT_EQ(challenge.LocalizedCityNames().size(), 1u);
    EXPECT_EQ(challenge.GetCurrentLeaderboard()->Id(), "a");
}

TEST_F(DailyChallengeTest, WithTheWebApiOnItWaitsForTheHandshakeThenReportsTheApiUnreachable) {
    LoopbackHttpServer server(LoopbackHttpServer::Mode::Hang); // neither ping is answered
    RemoteApi api(true, "127.0.0.1:" + std::to_string(server.Port()));
    challenge.SetRemoteApi(&api);
    challenge.SetChallengeHost(server.BaseAddress());
    int changes = 0;
    ScopedConnection c = challenge.SignalChange.Connect([&](DailyChallenge&) { ++changes; });
    challenge.LoadChallenge();
    EXPECT_EQ(challenge.State(), DailyChallengeState::PollingWebsite);
    EXPECT_TRUE(challenge.IsWaitingToLoadChallenge());
    // 600 frames of a sixtieth of a second. The api is stepped before the challenge in each of
    // them.
    for (int i = 0; i < 10 * 60; ++i) { // ten seconds of frames: both pings time out
        api.Update(1.0f / 60.0f);
        challenge.Update(1.0f / 60.0f);
    }
    EXPECT_EQ(api.GetState(), RemoteApi::State::Unavailable);
    EXPECT_EQ(challenge.State(), DailyChallengeState::Unavailable);
    EXPECT_FALSE(challenge.IsWaitingToLoadChallenge());
    // One signal covers the whole run, from the start of the wait to the failure.
    EXPECT_EQ(changes, 1);
}

// The reload runs inside SetCurrentLocaleId, so the new index can be read right after it. Moving
// from a Monday to a Sunday start takes Thursday from 3 to 4.
TEST_F(DailyChallengeTest, AChangeOfWeekStartReloads) {
    AddCity("london");
    RemoteApi disabled(false);
    challenge.SetRemoteApi(&disabled);
    LocaleDatabase::Instance().SetCurrentLocaleId("zh_CN"); // the service sees a Monday start
    challenge.LoadChallenge();
    ASSERT_EQ(challenge.DayIndex(), 3);
    // Captured from here on, after the first load, so the message found belongs to the change of
    // locale.
    LogCapture log;
    LocaleDatabase::Instance().SetCurrentLocaleId("en_US"); // Monday to Sunday start
    EXPECT_TRUE(log->Contains("DailyChallenge: Loading challenge from HandleLocaleChanged()."));
    EXPECT_EQ(challenge.DayIndex(), 4);
    EXPECT_FLOAT_EQ(challenge.RefreshTimeout(), -1.0f); // the seed was cleared: no repeat

    // Also lets go of the local api object before it leaves scope. The index then stays at 4,
    // although a load under zh_CN would give 3.
    challenge.SetRemoteApi(nullptr); // disconnected: locale changes no longer reload
    LocaleDatabase::Instance().SetCurrentLocaleId("zh_CN");
    EXPECT_EQ(challenge.DayIndex(), 4);
}

// Covers the epoch itself, the last second before the year 2100, and 29 February 2000, a leap day
// because 2000 is divisible by 400.
TEST_F(DailyChallengeTest, IdsAreTheUtcDate) {
    EXPECT_EQ(DailyChallenge::ChallengeIdFor(0), "daily_1970-01-01");
    EXPECT_EQ(DailyChallenge::ChallengeIdFor(4102444799LL), "daily_2099-12-31");
    EXPECT_EQ(DailyChallenge::ChallengeIdFor(951782400), "daily_2000-02-29");
}

} // namespace

// The results run from 29 June (day 0) to 14 July (day 15). Keeping fourteen leaves 1 to 14 July.
// Once the challenge of the 13th loads, the later result is dropped too, which leaves thirteen.
// The ids are zero-padded year, month and day, so the last key is the latest date.
TEST_F(DailyChallengeTest, TheProfilePrunesItsDailyResultsWhenTheChallengeChanges) {
    AddCity("london");
    ProfileData record;
    // Sixteen days up to the 14th: two too many, and one dated after today's challenge (the 13th).
    for (int day = 0; day < 16; ++day) {
        record.AddDailyChallengeResult(DailyChallenge::ChallengeIdFor(July13 - (14 - day) * Day), day, 1);
    }
    ASSERT_EQ(record.DailyChallengeResults().size(), 14u); // the record keeps fourteen of its own accord
    const std::string tomorrow = DailyChallenge::ChallengeIdFor(July13 + Day);
    ASSERT_EQ(record.DailyChallengeResults().rbegin()->first, tomorrow);
    {
        // The link gets the record through a callback and prunes it when the challenge signals a
        // change. The inner block ends the link before the record and the challenge are used
        // without it.
        DailyChallengeProfile link(challenge, [&] { return &record; });
        // Before the challenge loads nothing says which day is today.
        EXPECT_EQ(DailyChallengeProfile::CurrentChallengeId(challenge), std::nullopt);
        challenge.LoadChallenge();
        ASSERT_EQ(challenge.State(), DailyChallengeState::NotYetPlayed);
        EXPECT_EQ(DailyChallengeProfile::CurrentChallengeId(challenge), "daily_2017-07-13");
        EXPECT_EQ(record.DailyChallengeResults().size(), 13u);
        EXPECT_EQ(record.DailyChallengeResults().rbegin()->first, "daily_2017-07-13");
        EXPECT_EQ(record.DailyChallengeResults().count(tomorrow), 0u);
    }
    // Once the link is gone the record no longer knows the challenge: a later result stays.
    record.AddDailyChallengeResult(tomorrow, 1, 1);
    EXPECT_EQ(record.DailyChallengeResults().count(tomorrow), 1u);
}

// Cities are listed by the day they first come up, not by count. The year is multiplied by 0 on 1
// January, so the first city is mumbai here as it is for 2024 above.
TEST_F(DailyChallengeTest, TheCityDistributionCountsEachDaysCityInTheOrderCitiesFirstCome) {
    const std::int64_t newYear2027 = 1798761600; // from 1 January the generator's seed is 0
    LogCapture log;
    const std::vector<DailyChallenge::CityFrequency> few = DailyChallenge::CheckCityDistribution(newYear2027, 5);
    EXPECT_EQ(few, (std::vector<DailyChallenge::CityFrequency>{
                       {"mumbai", 1}, {"santiago", 1}, {"sanfrancisco", 1}, {"saopaulo", 1}, {"cairo", 1}}));
    EXPECT_TRUE(log->Contains("Daily challenge city frequencies:"));
    EXPECT_TRUE(log->Contains("mumbai: 1 (100%)"));

    // Over the diagnostic's whole span every city of the generator comes up, each day counted once, and the
    // shares are of the most frequent city's count, rounded.
    const std::vector<DailyChallenge::CityFrequency> all =
        DailyChallenge::CheckCityDistribution(newYear2027, DailyChallenge::CityDistributionDays);
    int total = 0;
    for (const auto& f : all) {
        total += f.count;
    }
    // Each day adds one to exactly one city, so the counts have to add up to the number of days.
    EXPECT_EQ(total, DailyChallenge::CityDistributionDays);
    EXPECT_EQ(all.size(), DailyChallenge::LocalChallengeCityIds().size());
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[0], (DailyChallenge::CityFrequency{"mumbai", 411}));
    EXPECT_TRUE(log->Contains("mumbai: 411 (100%)"));
    // The share is taken from the highest count, not from the total: 375 / 411 is 91.2 percent,
    // logged as 91.
    EXPECT_TRUE(log->Contains("santiago: 375 (91%)"));
}
