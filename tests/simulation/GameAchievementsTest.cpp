// The achievements a game earns: the network's measures it records, the award pass on a day or a score, and the
// challenge played: its limits tested live, the breach message and pause, and the drops it refuses.
#include "HeadlessGameSupport.h"
#include "content/AchievementDatabase.h"
#include "save/Profile.h"
#include "simulation/network/Line.h"
#include "simulation/network/Train.h"
#include "text/LocaleDatabase.h"

namespace {

using SimTest::HeadlessGameFixture;

// Turns an enum value into an index for the recorded tables, which go by type first and scope
// second. Scoped enums do not convert by themselves, hence the cast.
constexpr std::size_t Slot(auto value) {
    return static_cast<std::size_t>(value);
}

// A city with two permanent lines of one train each, between three stations.
struct GameAchievementsTest : HeadlessGameFixture {
    // The city comes from text so that its measures can be counted by hand: station a lies on both
    // lines, b is 160 units from it along x and c 160 along y. The definition must exist before
    // Define or Start is used, and both assertions stop the set-up before an empty result is
    // dereferenced.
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
        // Captures what the loader logs, so that a refused definition prints its reasons with the
        // failed assertion.
        LogCapture log;
        definition = CityDefinition::FromUGC(*json, "folder", false, "/nowhere", "HASH");
        ASSERT_TRUE(definition) << ::testing::PrintToString(log->Texts());
    }
    void TearDown() override {
        HeadlessGameFixture::TearDown();
        // The achievements and the profile are global. Left filled, they would let the next test
        // find an id such as "challenge" defined or completed already.
        AchievementDatabase::Instance().Clear();
        Profile::Instance().Reset();
    }
    // Adds an achievement for this fixture's city unless another city's id is given. Both goals
    // are passed, but the type decides which one counts: a Score achievement leaves the day at 0,
    // a Day achievement the score.
    void Define(const char* id, AchievementType type, int score, int day,
                std::vector<AchievementRestrictionDefinition> restrictions = {}, const char* cityId = nullptr) {
        AchievementDatabase::Instance().Add(AchievementDefinition(id, cityId ? cityId : definition->Id(), type, score,
                                                                  day, std::move(restrictions)));
    }
    static bool Completed(const char* id) { return Profile::Instance().IsAchievementCompleted(id, false); }
};

TEST_F(GameAchievementsTest, RecordsLowestAndHighestMeasuresOnlyWhileUnpaused) {
    Game& g = Start();
    // An unmeasured entry has the largest int as its minimum and 0 as its maximum, so the first
    // value measured replaces the minimum whatever it is.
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
    // Starting from 2 and 2: the 4 raises the maximum, the 3 lies between, the paused 9 and 0 are
    // ignored, and the 1 lowers the minimum.
    const Step steps[] = {{false, 4, 2, 4}, {false, 3, 2, 4}, {true, 9, 2, 4}, {true, 0, 2, 4}, {false, 1, 1, 4}};
    for (const Step& s : steps) {
        // Leaving the pause before the last step recounts the network as well. That records the
        // real two lines, which lie within 2 to 4 and so do not disturb the expected values.
        g.SetIsPaused(s.paused);
        g.RecordRestrictedAsset(RestrictionType::Line, RestrictionScope::Global, s.value);
        EXPECT_EQ(g.RestrictedAssetMinimum()[line][global], s.minimum) << s.value << (s.paused ? " paused" : "");
        EXPECT_EQ(g.RestrictedAssetMaximum()[line][global], s.maximum) << s.value << (s.paused ? " paused" : "");
    }
    g.SetIsPaused(true);
    g.OnLineEditComplete(); // paused: the recount records nothing
    EXPECT_EQ(g.RestrictedAssetMinimum()[line][global], 1);
    g.SetIsPaused(false); // unpausing recounts everything
    // The recount finds two lines, inside the recorded 1 to 4, so the extremes stay. They cover
    // the whole game, not the present network.
    EXPECT_EQ(g.RestrictedAssetMaximum()[line][global], 4);
    g.Restart();
    EXPECT_EQ(g.RestrictedAssetMinimum()[line][global], 2147483647);
    EXPECT_EQ(g.RestrictedAssetMaximum()[line][global], 0);
}

TEST_F(GameAchievementsTest, TheScoreAwardsWhatTheRecordedNetworkAllows) {
    using R = AchievementRestrictionDefinition;
    // With three arguments a restriction sets a maximum; with a fourth the two numbers are minimum
    // and maximum, and -1 means no bound. So "two_lines" allows at most 2, and "two_hubs" asks for
    // at least 2 without an upper limit.
    Define("plain", AchievementType::Score, 3, 0);
    Define("two_lines", AchievementType::Score, 3, 0, {R(RestrictionType::Line, RestrictionScope::Global, 2)});
    Define("one_line", AchievementType::Score, 3, 0, {R(RestrictionType::Line, RestrictionScope::Global, 1)});
    Define("two_hubs", AchievementType::Score, 3, 0, {R(RestrictionType::Hub, RestrictionScope::Global, 2, -1)});
    Define("later", AchievementType::Score, 4, 0);
    // One point would be enough here, so the other city alone must keep it from being awarded.
    Define("elsewhere", AchievementType::Score, 1, 0, {}, "paris");
    Define("edition", AchievementType::UNLOCKCOUNT, 0, 0);
    Game& g = Start();
    // The award reads the recorded table, so the network has to be measured before the points come
    // in.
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
    // The points above have run the award pass already. Each achievement is now checked on its
    // own, which gives the same answer again, even for one already completed, and fills in the
    // reason for a refusal.
    for (const Case& c : cases) {
        EXPECT_EQ(Completed(c.id), c.completed) << c.id;
        Game::AchievementFailureDetails details;
        const AchievementDefinition* a = AchievementDatabase::Instance().Item(c.id);
        EXPECT_EQ(g.CheckAchievementsAndGetFailureReason(AchievementType::Score, a, &details, true), c.completed)
            << c.id;
        EXPECT_EQ(details.failureReason, c.reason) << c.id;
        // This question looks at the restrictions alone: "later" lacks a point and "elsewhere"
        // belongs to another city, yet both can still be completed.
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
    // The text gives the recorded minimum against the lower bound, then the recorded maximum
    // against the upper one: 1 >= -1 holds, 2 <= 1 does not.
    EXPECT_TRUE(log->Contains(" ... failed for Line / Global, needed 1 >= -1, 2 <= 1."));
    g.IncreaseScore(); // the failure is logged once per game
    int failures = 0;
    for (const auto& line : log->Lines()) {
        // Counts over the whole captured log, which spans both points; the second point meets the
        // goal again but must add no further line.
        failures += line.text.find(" ... failed for") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(failures, 1);
}

TEST_F(GameAchievementsTest, ADayGoalIsAwardedOnItsDayAndNothingInZen) {
    Define("day_three", AchievementType::Day, 0, 3);
    // CLASSIC has to come last. The three games share one profile, and once it has awarded the
    // achievement the other modes could no longer show it as not completed.
    for (GameMode mode : {GameMode::ZEN, GameMode::SANDBOX, GameMode::CLASSIC}) {
        Game& g = Start(mode);
        for (int day = 1; day <= 3; ++day) {
            // Sets the clock to five o'clock on the given day. The update with a delta of 0 then
            // runs the award pass for that day without moving the time on.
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

using R = AchievementRestrictionDefinition;

// The fixture's network: lines 0 (a-b, b a Square) and 1 (a-c), one train each and no carriage; a is the hub.
TEST_F(GameAchievementsTest, AChallengeLimitBrokenLivePausesTheGameAndSaysWhere) {
    // Each case sets one restriction on the same unedited network, so whether it holds can be read
    // from the counts above: a maximum of 1 line fails because there are 2, and a minimum of 1
    // loop per line fails because neither line is a loop.
    struct Case {
        const char* name;
        R restriction;
        const char* message; // null: the limit holds
        bool onLineButton;   // the message points at an upgrade-panel line button
    };
    const Case cases[] = {
        {"lines at the limit", R(RestrictionType::Line, RestrictionScope::Global, 2), nullptr, false},
        {"one line too many", R(RestrictionType::Line, RestrictionScope::Global, 1), "ACHIEVEMENT_FAIL_MAX_LINE_GLOBAL",
         true},
        {"no Square line", R(RestrictionType::Line, RestrictionScope::Square, 0), "ACHIEVEMENT_FAIL_MAX_LINE_SQUARE",
         false},
        {"no train", R(RestrictionType::Locomotive, RestrictionScope::Line, 0), "ACHIEVEMENT_FAIL_MAX_LOCOS_PER_LINE",
         false},
        {"one train in all", R(RestrictionType::Locomotive, RestrictionScope::Global, 1),
         "ACHIEVEMENT_FAIL_MAX_LOCOS_GLOBAL", false},
        {"every line a loop", R(RestrictionType::Loop, RestrictionScope::Line, 1, -1),
         "ACHIEVEMENT_FAIL_MIN_LOOPS_PER_LINE", false},
        {"no loop at all", R(RestrictionType::Loop, RestrictionScope::Global, 0), nullptr, false},
        {"one station a line", R(RestrictionType::Station, RestrictionScope::Line, 1),
         "ACHIEVEMENT_FAIL_MAX_STATIONS_PER_LINE", true},
        {"no carriage", R(RestrictionType::Carriage, RestrictionScope::Line, 0), nullptr, false},
        {"no crossing", R(RestrictionType::Crossing, RestrictionScope::Global, 0), nullptr, false},
        // The first station examined is a hub, so no candidate is left to point at: the live test passes.
        {"two hubs", R(RestrictionType::Hub, RestrictionScope::Global, 2, -1), nullptr, false},
        // Minimums other than hubs and loops, and Train-scope carriages, wait for the award.
        {"three stations a line", R(RestrictionType::Station, RestrictionScope::Line, 3, -1), nullptr, false},
    };
    for (const Case& c : cases) {
        // Each case reuses the id "challenge", so the old definition has to go before the new one
        // is added. The fresh game starts unpaused and without a message.
        AchievementDatabase::Instance().Clear();
        Define("challenge", AchievementType::Score, 100, 0, {c.restriction});
        Game& g = Start();
        g.SetActiveAchievementModeDefinition(AchievementDatabase::Instance().Item("challenge"));
        // The double negative means that the call must return true exactly when the case expects a
        // message. With false as its last argument it must not pause the game, which leaves the
        // state untouched for the call below.
        EXPECT_FALSE(g.HasBreachedTrackedAchievementRestriction(nullptr, false) != (c.message != nullptr)) << c.name;
        EXPECT_FALSE(g.IsPaused()) << c.name << ": a test without tips only answers";
        LogCapture log;
        // Asked with true, the same test also acts: a broken limit sets the message and pauses the
        // game, while a limit that holds leaves no trace in the helper.
        EXPECT_EQ(g.HasBreachedTrackedAchievementRestriction(nullptr, true), c.message != nullptr) << c.name;
        EXPECT_EQ(g.IsPaused(), c.message != nullptr) << c.name;
        const AchievementHelperSystem& helper = g.AchievementHelper();
        if (!c.message) {
            EXPECT_FALSE(helper.HasMessage()) << c.name;
            EXPECT_EQ(helper.CurrentBreachState(), BreachState::NotInBreach) << c.name;
            // Without a breach there is no message, and the checks below would have nothing to
            // read.
            continue;
        }
        EXPECT_TRUE(log->Contains(std::string("We've failed an achievement so we're pausing!  Achievement failed "
                                              "message is ") + c.message + "."))
            << c.name;
        ASSERT_TRUE(helper.HasMessage()) << c.name;
        EXPECT_EQ(EnumName(helper.MessageText()), c.message) << c.name;
        EXPECT_EQ(helper.IsOnHud(), c.onLineButton) << c.name;
        EXPECT_EQ(helper.CurrentBreachState(), BreachState::PausedInBreach) << c.name;
        EXPECT_FALSE(helper.IsMessageVisible()) << c.name << ": shown after its delay";
        // While the limit stays broken, unpausing pauses again at once.
        g.SetIsPaused(false);
        EXPECT_TRUE(g.IsPaused()) << c.name;
    }
    // The award still tests what was recorded: one hub seen is below the minimum of two.
    AchievementDatabase::Instance().Clear();
    Define("two_hubs", AchievementType::Score, 1, 0, {R(RestrictionType::Hub, RestrictionScope::Global, 2, -1)});
    Game& g = Start();
    g.SetActiveAchievementModeDefinition(AchievementDatabase::Instance().Item("two_hubs"));
    // The live test finds nothing to point at and lets the game run on, although the same
    // restriction stops the award after the next point.
    EXPECT_FALSE(g.HasBreachedTrackedAchievementRestriction(nullptr, true));
    g.IncreaseScore();
    EXPECT_FALSE(Completed("two_hubs"));
}

TEST_F(GameAchievementsTest, OnlyTheFirstLimitOfAKindIsTestedLiveButEveryOneAtTheAward) {
    Define("both", AchievementType::Score, 1, 0,
           {R(RestrictionType::Line, RestrictionScope::Global, 2), R(RestrictionType::Line, RestrictionScope::Square, 0)});
    Game& g = Start();
    const AchievementDefinition* both = AchievementDatabase::Instance().Item("both");
    g.SetActiveAchievementModeDefinition(both);
    EXPECT_FALSE(g.HasBreachedTrackedAchievementRestriction(nullptr, true));
    g.IncreaseScore();
    EXPECT_FALSE(Completed("both")); // a Square line was recorded
    Game::AchievementFailureDetails details;
    g.CheckAchievementsAndGetFailureReason(AchievementType::Score, both, &details, true);
    // Guards the dereference below. The details name the restriction that failed, here the second
    // of the two and not the one tested live.
    ASSERT_NE(details.specificRestriction, nullptr);
    EXPECT_EQ(details.specificRestriction->Scope(), RestrictionScope::Square);
}

TEST_F(GameAchievementsTest, ADropThatWouldBreakACarriageOrTrainLimitIsRefusedAtTheDrop) {
    // The asset is what the player drops, and passes is the answer expected before anything is
    // added to the network. A null message goes with the cases that pass.
    struct Case {
        const char* name;
        R restriction;
        AssetType asset;
        bool passes;
        const char* message;
    };
    const Vector2 drop{40.0f, 25.0f};
    const Case cases[] = {
        {"a second train on a line of one", R(RestrictionType::Locomotive, RestrictionScope::Line, 1),
         AssetType::Locomotive, false, "ACHIEVEMENT_FAIL_MAX_LOCOS_PER_LINE"},
        {"a second train where two may run", R(RestrictionType::Locomotive, RestrictionScope::Line, 2),
         AssetType::Locomotive, true, nullptr},
        {"a carriage where none may run", R(RestrictionType::Carriage, RestrictionScope::Line, 0), AssetType::Carriage,
         false, "ACHIEVEMENT_FAIL_MAX_CARRIAGE_PER_LINE"},
        {"a first carriage where one may run", R(RestrictionType::Carriage, RestrictionScope::Line, 1),
         AssetType::Carriage, true, nullptr},
        {"a carriage under a network limit", R(RestrictionType::Carriage, RestrictionScope::Global, 0),
         AssetType::Carriage, false, "ACHIEVEMENT_FAIL_MAX_CARRIAGE_GLOBAL"},
        // The train dropped on the first line counts against the later lines too.
        {"a third train on the first line of two", R(RestrictionType::Locomotive, RestrictionScope::Global, 2),
         AssetType::Locomotive, false, "ACHIEVEMENT_FAIL_MAX_LOCOS_GLOBAL"},
        {"a crossing under a train limit", R(RestrictionType::Locomotive, RestrictionScope::Line, 1),
         AssetType::Crossing, true, nullptr},
    };
    for (const Case& c : cases) {
        AchievementDatabase::Instance().Clear();
        Define("challenge", AchievementType::Score, 100, 0, {c.restriction});
        Game& g = Start();
        // Asked before a challenge is set, so the drop has to pass whatever the restriction in the
        // database says.
        EXPECT_TRUE(g.CurrentAchievementPassesIfAssetAdded(c.asset, 0, drop)) << c.name << ": no challenge";
        g.SetActiveAchievementModeDefinition(AchievementDatabase::Instance().Item("challenge"));
        Line& line = *g.GetCity().GetLine(0);
        // The meaning of the parent depends on the asset: a carriage is dropped on a train and
        // takes that train's id, the other assets here take the line's index.
        const int parent = c.asset == AssetType::Carriage ? line.GetTrain(0)->Id() : line.Index();
        EXPECT_EQ(g.CurrentAchievementPassesIfAssetAdded(c.asset, parent, drop), c.passes) << c.name;
        const AchievementHelperSystem& helper = g.AchievementHelper();
        // A refusal brings message and pause together; a drop that passes must bring neither.
        EXPECT_EQ(helper.HasMessage(), !c.passes) << c.name;
        EXPECT_EQ(g.IsPaused(), !c.passes) << c.name;
        if (c.message) {
            EXPECT_EQ(EnumName(helper.MessageText()), c.message) << c.name;
            // The message has to point at the drop itself, to within 0.001 units, as the squared
            // distance is compared.
            EXPECT_LT((helper.MessagePosition() - drop).SqrMagnitude(), 1e-6f) << c.name;
            // A refused drop leaves the network within its limits, so its message runs out after 6
            // seconds.
            EXPECT_FLOAT_EQ(helper.HideTimer(), 6.0f) << c.name;
        }
    }
    // A train moved with its carriages onto a line: the line's carriages and the moved ones against the limit.
    AchievementDatabase::Instance().Clear();
    Define("challenge", AchievementType::Score, 100, 0, {R(RestrictionType::Carriage, RestrictionScope::Global, 1)});
    Game& g = Start();
    g.SetActiveAchievementModeDefinition(AchievementDatabase::Instance().Item("challenge"));
    const Line& line = *g.GetCity().GetLine(1);
    EXPECT_TRUE(g.CurrentAchievementPassesIfCarriagesAddedToLine(line, 1, drop));
    EXPECT_FALSE(g.IsPaused());
    EXPECT_FALSE(g.CurrentAchievementPassesIfCarriagesAddedToLine(line, 2, drop));
    // Moving carriages onto a line reports the text for a line even under a Global limit, unlike
    // the single carriage dropped above.
    EXPECT_EQ(g.AchievementHelper().MessageText(), StringId::ACHIEVEMENT_FAIL_MAX_CARRIAGE_PER_LINE);
    EXPECT_TRUE(g.IsPaused());
}

TEST_F(GameAchievementsTest, TheBreachMessageShowsAfterItsDelayPulsesWhenRepeatedAndRunsOutWhenTimed) {
    Game& g = Start();
    AchievementHelperSystem& helper = g.AchievementHelper();
    // The interval is marked as paused, so its scaled delta is 0. The helper can count its delay
    // and run-out time only by the unpaused delta, which is how a message appears and goes while
    // the game stands still.
    auto frame = [&](float seconds) {
        TimeInterval time(seconds, TimeScale::Single, true);
        helper.Update(time);
    };
    const Vector2 at{10.0f, 10.0f};
    // The last two numbers are the delay before the message shows and the time after which it
    // goes; -1 leaves it without an end.
    helper.SetAchievement(at, StringId::ACHIEVEMENT_FAIL_MAX_LINE_GLOBAL, false, -1, nullptr, 1.0f, -1.0f);
    // A second report within the delay replaces the first.
    helper.SetAchievement({30.0f, 0.0f}, StringId::ACHIEVEMENT_FAIL_MAX_LOCOS_PER_LINE, true, -1, nullptr, 1.0f, 6.0f);
    EXPECT_EQ(helper.MessageText(), StringId::ACHIEVEMENT_FAIL_MAX_LOCOS_PER_LINE);
    // 0.5 s is short of the 1 s delay; the next 0.6 s bring the total to 1.1 and the message
    // appears.
    frame(0.5f);
    EXPECT_FALSE(helper.IsMessageVisible());
    frame(0.6f);
    EXPECT_TRUE(helper.IsMessageVisible());
    // The same message at the same place while visible pulses once.
    helper.SetAchievement({30.0f, 0.0f}, StringId::ACHIEVEMENT_FAIL_MAX_LOCOS_PER_LINE, true, -1, nullptr, 1.0f, 6.0f);
    // The repeat neither hides the message for a new delay nor replaces it; the pulse count is the
    // one thing that changes.
    EXPECT_EQ(helper.PulseCount(), 1);
    EXPECT_TRUE(helper.IsMessageVisible());
    // A timed message goes after its 6 s of real time (counted from the frame it appeared in) although the game
    // stays paused.
    for (int i = 0; i < 10; ++i) {
        frame(0.5f);
    }
    EXPECT_TRUE(helper.HasMessage());
    frame(0.6f);
    EXPECT_FALSE(helper.HasMessage());
    EXPECT_EQ(helper.CurrentBreachState(), BreachState::NotInBreach);

    // Abandoned sticks through later messages until a different achievement is started.
    helper.AbandonAchievement();
    helper.SetAchievement(at, StringId::ACHIEVEMENT_FAIL_MAX_LINE_GLOBAL, false, -1, nullptr, 1.0f, -1.0f);
    EXPECT_TRUE(helper.HasMessage());
    EXPECT_EQ(helper.CurrentBreachState(), BreachState::Abandoned);
    // Completing does not lift the abandoned state either; it takes the start of a different
    // achievement.
    helper.CompletedAchievement();
    EXPECT_EQ(helper.CurrentBreachState(), BreachState::Abandoned);
    helper.StartDifferentAchievement();
    EXPECT_EQ(helper.CurrentBreachState(), BreachState::NotInBreach);
    EXPECT_FALSE(helper.IsMessageVisible());
    // A restart releases the message at once.
    helper.SetAchievement(at, StringId::ACHIEVEMENT_FAIL_MAX_LINE_GLOBAL, false, -1, nullptr, 1.0f, -1.0f);
    // The message set just above is still within its delay, so the restart has to drop a waiting
    // message too, not just a visible one.
    g.Restart();
    EXPECT_FALSE(g.AchievementHelper().HasMessage());
}

TEST_F(GameAchievementsTest, EarningTheChallengeCompletesItOnceForTheGameAndAgainInTheProfileOnly) {
    // The network has exactly the two lines allowed, so the challenge begins at its limit without
    // breaking it, and two points are enough to earn it.
    Define("challenge", AchievementType::Score, 2, 0, {R(RestrictionType::Line, RestrictionScope::Global, 2)});
    Game& g = Start();
    const AchievementDefinition* challenge = AchievementDatabase::Instance().Item("challenge");
    g.SetActiveAchievementModeDefinition(challenge);
    // Needs the active challenge set before it, as it tests that challenge's limits at once and
    // would pause the game on a breach.
    g.BeginAchievementChallenge();
    EXPECT_FALSE(g.IsPaused()); // no limit broken at the start
    EXPECT_FALSE(g.CheckIfAchievementWasCompletedThisGame(*challenge));
    g.IncreaseScore();
    g.IncreaseScore();
    EXPECT_TRUE(Completed("challenge"));
    // Earning the challenge ends in the state None, which differs from NotInBreach, the state of a
    // challenge still being played within its limits.
    EXPECT_EQ(g.AchievementHelper().CurrentBreachState(), BreachState::None);
    EXPECT_TRUE(g.CheckIfAchievementWasCompletedThisGame(*challenge));
    g.Restart();
    EXPECT_EQ(g.ActiveAchievementModeDefinition(), challenge); // the challenge stays; the game's record of it goes
    // Two records are kept: the profile's, checked above, and the game's own, which a restart
    // clears so that the challenge can be earned again in the new round.
    EXPECT_FALSE(g.CheckIfAchievementWasCompletedThisGame(*challenge));
}

} // namespace
