// A daily game played by the scripted player to its end: its score reaches the daily challenge once, and the
// player's profile keeps the day's result.

#include "play/ScriptedGame.h"

#include "LocaleTestSupport.h"
#include "TestSupport.h"
#include "content/CityDatabase.h"
#include "online/DailyChallenge.h"
#include "platform/AndroidPlatform.h"
#include "platform/Platform.h"
#include "save/Profile.h"
#include "simulation/GameScores.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// The service as the game sees it, counting what the game hands it.
class CountingDaily final : public IDailyChallengeScores {
public:
    // Keeps a reference only, so the wrapped service must outlive this object. The queries go
    // straight through, which lets the game see the real state of the challenge while its
    // submissions are counted.
    explicit CountingDaily(DailyChallenge& service) : inner(service) {}
    std::optional<DailyScoreBoard> CurrentLeaderboard() const override { return inner.CurrentLeaderboard(); }
    std::int64_t Expiry() const override { return inner.Expiry(); }
    bool HasBeenPlayedLocally() const override { return inner.HasBeenPlayedLocally(); }
    bool HasLocalScore(const DailyScoreBoard& board) const override { return inner.HasLocalScore(board); }
    void SubmitScore(int score, int dayCount, const DailyScoreBoard& board, bool force) override {
        // Counted before forwarding, so a second call would show even if the service ignored it.
        ++submissions;
        lastForce = force;
        inner.SubmitScore(score, dayCount, board, force);
    }
    DailyChallenge& inner;
    int submissions = 0;
    bool lastForce = false;
};

TEST(DailyChallengePlay, AScriptedDailyGameSubmitsItsScoreOnceAndTheProfileKeepsIt) {
    GlobalStateGuard guard;
    ScriptedGame::LoadContent();
    DRMFreePlatform platform; // no leaderboards: the result lives on this device
    Platform::ScopedInstall installed(platform);
    DailyChallenge& challenge = DailyChallenge::Instance();
    // Both singletons may hold state from earlier tests. A result already kept for this day would
    // spoil the NotYetPlayed check and the count of submissions.
    challenge.Reset();
    Profile::Instance().Reset();
    constexpr std::int64_t noon = 1499904000 + 12 * 3600; // 13 July 2017
    // The clock stands still at noon. The expiry in the challenge below is 1499990400, midnight at
    // the end of the same day, so 12 hours remain whenever the test is run.
    challenge.SetClock([] { return noon; });
    auto london = std::make_unique<CityDefinition>();
    london->SetId("london");
    CityDatabase::Instance().AddCity(std::move(london));
    const std::string week = R"(["mo","tu","we","th","fr","sa","su"])";
    // Day 3 counts from zero: of the seven ids it picks the fourth, daily_2017-07-13, the day of
    // the fixed clock. The profile is asked for that id at the end.
    ASSERT_TRUE(challenge.ProcessChallengeString(
        R"({"day": 3, "seed": 7, "mode": 0, "expiry": 1499990400, "leaderboard": )" + week +
            R"(, "challengeIds": ["daily_2017-07-10","daily_2017-07-11","daily_2017-07-12","daily_2017-07-13",
            "daily_2017-07-14","daily_2017-07-15","daily_2017-07-16"], "city": {"id": "london", "name": {}}})",
        0));
    ASSERT_EQ(challenge.State(), DailyChallengeState::NotYetPlayed);
    CountingDaily daily(challenge);
    // Installed as a bare pointer before the game is made, so that its submission passes through
    // the counter. It has to be taken out again before daily goes out of scope.
    GameScores::InstallDailyChallenge(&daily);

    std::string error;
    auto script = PlayScript::Parse(R"({"city": "london", "seed": 7, "weeks": 20, "daily": true})", error);
    ASSERT_TRUE(script) << error;
    std::vector<std::string> lines;
    {
        // The inner block ends the player, whose callback writes to lines, before the lines are
        // examined and the daily service is uninstalled.
        ScriptedGame player(*script, [&lines](const std::string& line) { lines.push_back(line); });
        EXPECT_TRUE(player.Run()) << player.Error();
    }
    GameScores::InstallDailyChallenge(nullptr);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "start london CLASSIC seed 7 weeks 20 daily");
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the line begins with the text.
    ASSERT_EQ(lines.back().rfind("summary: game over ", 0), 0u) << lines.back();
    int weeks = 0, day = 0, hour = 0, stations = 0, waiting = 0, delivered = 0, score = -1;
    // Seven conversions are required, so no starting value can pass for a parsed one. The score
    // and day printed here are then compared with what the profile stored, tying the summary to
    // the submitted result.
    ASSERT_EQ(std::sscanf(lines.back().c_str(),
                          "summary: game over weeks %d day %d hour %d stations %d waiting %d delivered %d score %d",
                          &weeks, &day, &hour, &stations, &waiting, &delivered, &score),
              7)
        << lines.back();

    EXPECT_EQ(daily.submissions, 1);
    EXPECT_TRUE(daily.lastForce); // the first attempt on this device
    const DailyChallengeResult* result = Profile::Instance().GetDailyChallengeResult("daily_2017-07-13");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Score, score);
    EXPECT_EQ(result->DayCount, day);
    EXPECT_EQ(challenge.State(), DailyChallengeState::AlreadyPlayed);
    EXPECT_TRUE(challenge.HasBeenPlayedLocally());

    challenge.Reset();
    Profile::Instance().Reset();
    CityDatabase::ReleaseInstance();
}

} // namespace
