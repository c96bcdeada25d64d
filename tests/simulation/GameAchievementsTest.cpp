// The achievements a game earns: the network's measures it records, and the award pass on a day or a score.
#include "HeadlessGameSupport.h"
#include "content/AchievementDatabase.h"
#include "save/Profile.h"
#include "simulation/network/Line.h"
#include "text/LocaleDatabase.h"

namespace {

using SimTest::HeadlessGameFixture;

constexpr std::size_t Slot(auto value) {
    return static_cast<std::size_t>(value);
}

// A city with two permanent lines of one train each, between three stations.
struct GameAchievementsTest : HeadlessGameFixture {
    void SetUp() override {
        HeadlessGameFixture::SetUp();
        LocaleDatabase::Instance().Load();
        Profile::Instance().Reset();
        const std::string text = R"({"lineCount": 4, "theme": "tube", "trainDefinition": "default",
            "upgrades": {"initial": ["Line", "Locomotive"], "unlocks": [[{"type": "Carriage"}]]},
            "stationSpawns": {"schedule": [{"types": ["circle"]}]},
            "stations": [{"tag": "a", "position": [0, 0], "type": "circle"},
                         {"tag": "b", "position": [160, 0], "type": "square"},
                         {"tag": "c", "position": [0, 160], "type": "triangle"}],
            "lines": [{"startAssets": ["Locomotive"],
                       "links": [{"station": "a", "stops": [{"direction": "EAST"}]},
                                 {"station": "b", "stops": [{"direction": "WEST"}]}]},
                      {"startAssets": ["Locomotive"],
                       "links": [{"station": "a", "stops": [{"direction": "SOUTH"}]},
                                 {"station": "c", "stops": [{"direction": "NORTH"}]}]}]})";
        std::optional<JSON::Dictionary> json = JSON::ToDictionary(JSON::LoadFromString(text));
        ASSERT_TRUE(json);
        LogCapture log;
        definition = CityDefinition::FromUGC(*json, "folder", false, "/nowhere", "HASH");
        ASSERT_TRUE(definition) << ::testing::PrintToString(log->Texts());
    }
    void TearDown() override {
        HeadlessGameFixture::TearDown();
        AchievementDatabase::Instance().Clear();
        Profile::Instance().Reset();
    }
    void Define(const char* id, AchievementType type, int score, int day,
                std::vector<AchievementRestrictionDefinition> restrictions = {}, const char* cityId = nullptr) {
        AchievementDatabase::Instance().Add(AchievementDefinition(id, cityId ? cityId : definition->Id(), type, score,
                                                                  day, std::move(restrictions)));
    }
    static bool Completed(const char* id) { return Profile::Instance().IsAchievementCompleted(id, false); }
};

TEST_F(GameAchievementsTest, RecordsLowestAndHighestMeasuresOnlyWhileUnpaused) {
    Game& g = Start();
    for (std::size_t type = 0; type < 7; ++type) {
        for (std::size_t scope = 0; scope < 5; ++scope) {
            ASSERT_EQ(g.RestrictedAssetMinimum()[type][scope], 2147483647);
            ASSERT_EQ(g.RestrictedAssetMaximum()[type][scope], 0);
        }
    }
    g.OnLineEditComplete();
    g.OnAssetApplied(AssetType::Carriage);
    struct Expected {
        RestrictionType type;
        RestrictionScope scope;
        int value;
    };
    const Expected measured[] = {
        {RestrictionType::Line, RestrictionScope::Global, 2},     {RestrictionType::Line, RestrictionScope::Square, 1},
        {RestrictionType::Line, RestrictionScope::Crossing, 0},   {RestrictionType::Locomotive, RestrictionScope::Line, 1},
        {RestrictionType::Locomotive, RestrictionScope::Global, 2}, {RestrictionType::Loop, RestrictionScope::Global, 0},
        {RestrictionType::Station, RestrictionScope::Line, 2},    {RestrictionType::Hub, RestrictionScope::Global, 1},
        {RestrictionType::Carriage, RestrictionScope::Train, 0},  {RestrictionType::Carriage, RestrictionScope::Global, 0},
    };
    for (const Expected& e : measured) {
        EXPECT_EQ(g.RestrictedAssetMinimum()[Slot(e.type)][Slot(e.scope)], e.value)
            << EnumName(e.type) << " / " << EnumName(e.scope);
        EXPECT_EQ(g.RestrictedAssetMaximum()[Slot(e.type)][Slot(e.scope)], e.value)
            << EnumName(e.type) << " / " << EnumName(e.scope);
    }

    // Values come and go: the table keeps the extremes; paused ones leave no trace.
    const std::size_t line = Slot(RestrictionType::Line), global = Slot(RestrictionScope::Global);
    struct Step {
        bool paused;
        int value;
        int minimum, maximum;
    };
    const Step steps[] = {{false, 4, 2, 4}, {false, 3, 2, 4}, {true, 9, 2, 4}, {true, 0, 2, 4}, {false, 1, 1, 4}};
    for (const Step& s : steps) {
        g.SetIsPaused(s.paused);
        g.RecordRestrictedAsset(RestrictionType::Line, RestrictionScope::Global, s.value);
        EXPECT_EQ(g.RestrictedAssetMinimum()[line][global], s.minimum) << s.value << (s.paused ? " paused" : "");
        EXPECT_EQ(g.RestrictedAssetMaximum()[line][global], s.maximum) << s.value << (s.paused ? " paused" : "");
    }
    g.SetIsPaused(true);
    g.OnLineEditComplete(); // paused: the recount records nothing
    EXPECT_EQ(g.RestrictedAssetMinimum()[line][global], 1);
    g.SetIsPaused(false); // unpausing recounts everything
    EXPECT_EQ(g.RestrictedAssetMaximum()[line][global], 4);
    g.Restart();
    EXPECT_EQ(g.RestrictedAssetMinimum()[line][global], 2147483647);
    EXPECT_EQ(g.RestrictedAssetMaximum()[line][global], 0);
}

TEST_F(GameAchievementsTest, TheScoreAwardsWhatTheRecordedNetworkAllows) {
    using R = AchievementRestrictionDefinition;
    Define("plain", AchievementType::Score, 3, 0);
    Define("two_lines", AchievementType::Score, 3, 0, {R(RestrictionType::Line, RestrictionScope::Global, 2)});
    Define("one_line", AchievementType::Score, 3, 0, {R(RestrictionType::Line, RestrictionScope::Global, 1)});
    Define("two_hubs", AchievementType::Score, 3, 0, {R(RestrictionType::Hub, RestrictionScope::Global, 2, -1)});
    Define("later", AchievementType::Score, 4, 0);
    Define("elsewhere", AchievementType::Score, 1, 0, {}, "paris");
    Define("edition", AchievementType::UNLOCKCOUNT, 0, 0);
    Game& g = Start();
    g.OnLineEditComplete();
    for (int point = 0; point < 3; ++point) {
        g.IncreaseScore();
    }
    struct Case {
        const char* id;
        bool completed;
        Game::AchievementFailureReason reason; // when checked on its own
    };
    const Case cases[] = {
        {"plain", true, Game::AchievementFailureReason::Unknown},
        {"two_lines", true, Game::AchievementFailureReason::Unknown}, // at the limit
        {"one_line", false, Game::AchievementFailureReason::Restriction},
        {"two_hubs", false, Game::AchievementFailureReason::Restriction}, // one hub recorded
        {"later", false, Game::AchievementFailureReason::Score},
        {"elsewhere", false, Game::AchievementFailureReason::Mode},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Completed(c.id), c.completed) << c.id;
        Game::AchievementFailureDetails details;
        const AchievementDefinition* a = AchievementDatabase::Instance().Item(c.id);
        EXPECT_EQ(g.CheckAchievementsAndGetFailureReason(AchievementType::Score, a, &details, true), c.completed)
            << c.id;
        EXPECT_EQ(details.failureReason, c.reason) << c.id;
        EXPECT_EQ(g.CheckIfAchievementCanBeCompleted(*a), c.reason != Game::AchievementFailureReason::Restriction)
            << c.id;
    }
    // A kind with no goal a game can test is never awarded by one, not even when asked about it.
    EXPECT_FALSE(g.CheckAchievementsAndGetFailureReason(AchievementType::UNLOCKCOUNT, nullptr, nullptr, true));
    EXPECT_FALSE(Completed("edition"));
}

TEST_F(GameAchievementsTest, ABrokenLimitStaysBrokenAfterTheNetworkShrinks) {
    Define("one_line", AchievementType::Score, 1, 0,
           {AchievementRestrictionDefinition(RestrictionType::Line, RestrictionScope::Global, 1)});
    Game& g = Start();
    g.OnLineEditComplete(); // two lines
    g.GetCity().GetLine(1)->Mothball();
    g.OnLineEditComplete(); // one line now, but two were seen
    LogCapture log;
    g.IncreaseScore();
    EXPECT_FALSE(Completed("one_line"));
    EXPECT_TRUE(log->Contains("Met goal for achievement one_line, checking restrictions ..."));
    EXPECT_TRUE(log->Contains(" ... failed for Line / Global, needed 1 >= -1, 2 <= 1."));
    g.IncreaseScore(); // the failure is logged once per game
    int failures = 0;
    for (const auto& line : log->Lines()) {
        failures += line.text.find(" ... failed for") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(failures, 1);
}

TEST_F(GameAchievementsTest, ADayGoalIsAwardedOnItsDayAndNothingInZen) {
    Define("day_three", AchievementType::Day, 0, 3);
    for (GameMode mode : {GameMode::ZEN, GameMode::SANDBOX, GameMode::CLASSIC}) {
        Game& g = Start(mode);
        for (int day = 1; day <= 3; ++day) {
            g.GetCity().Clock().SetTime(Clock::CityStartTime + static_cast<float>(day) * Clock::DAY_LENGTH);
            g.Update(0.0f);
            EXPECT_EQ(Completed("day_three"), mode == GameMode::CLASSIC && day >= 3)
                << EnumName(mode) << " day " << day;
        }
        Game::AchievementFailureDetails details;
        g.CheckAchievementsAndGetFailureReason(AchievementType::Day, AchievementDatabase::Instance().Item("day_three"),
                                               &details, true);
        EXPECT_EQ(details.failureReason == Game::AchievementFailureReason::Mode, mode != GameMode::CLASSIC)
            << EnumName(mode);
    }
}

} // namespace
