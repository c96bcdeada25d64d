/*
 * Checks how achievement definitions are read from JSON, how the database loads and sorts them,
 * and whether the built-in file agrees with the cities. The first tests feed one JSON text at a
 * time through `Read`, which skips the database, and look at the returned definition or at the
 * log. The fixture tests write a resource of their own and load it through the database, which is
 * a singleton and so has to be cleared when a test is done. The last test loads the built-in
 * achievements beside the built-in cities and follows the ids that each side uses to name the
 * other.
 */
#include "content/AchievementDatabase.h"

#include "LocaleTestSupport.h"
#include "TestSupport.h"
#include "content/CityDatabase.h"
#include "content/CityDefinition.h"
#include "content/ThemeDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// Null comes back when the entry is refused, so callers assert the result before they use it.
// Without `translate` the ids stay as the JSON has them.
std::unique_ptr<AchievementDefinition> Read(const std::string& text,
                                            const AchievementDefinition::IdMap& translate = nullptr) {
    JSON::Value json = JSON::LoadFromString(text);
    return AchievementDefinition::FromJSON(JSON::Dictionary(json.Shared()), translate);
}

// Whether some logged line holds `fragment`.
bool Mentions(LogCapture& log, std::string_view fragment) {
    // Searches inside each line, for checks that know only part of the message; the tests give
    // `Contains` the whole line instead.
    for (const std::string& text : log->Texts()) {
        if (text.find(fragment) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(AchievementRestrictionDefinition, IsMetAtAndPastEachLimit) {
    // A limit of -1 is no limit. The game values are the lowest and the highest count recorded:
    // the lowest must not be under the minimum, the highest not over the maximum.
    struct Case {
        int minimum, maximum, gameMinimum, gameMaximum;
        bool met;
    };
    // With limits 2 and 4, the counts 1..4 fail on the minimum and 2..5 on the maximum. The
    // unbounded case runs from -5 to 1 << 30, so a -1 compared as an ordinary number would fail at
    // both ends. A range never recorded starts at 2147483647 for the lowest and 0 for the highest,
    // which passes a minimum of 1 and a maximum of 0 alike.
    const Case cases[] = {
        {-1, 3, 0, 3, true},   {-1, 3, 0, 4, false}, // at the maximum, one past it
        {-1, -1, -5, 1 << 30, true},                 // no bounds
        {1, -1, 0, 9, false},  {1, -1, 1, 9, true},  // one under the minimum, at it
        {2, 4, 2, 4, true},    {2, 4, 1, 4, false}, {2, 4, 2, 5, false},
        {-1, 0, 2147483647, 0, true}, // never recorded: the tables' starting values meet every limit
        {1, 3, 2147483647, 0, true},
    };
    for (const Case& c : cases) {
        AchievementRestrictionDefinition r(RestrictionType::Line, RestrictionScope::Global, c.minimum, c.maximum);
        EXPECT_EQ(r.IsMet(c.gameMinimum, c.gameMaximum), c.met)
            << c.minimum << ".." << c.maximum << " with " << c.gameMinimum << ".." << c.gameMaximum;
    }
}

TEST(AchievementDefinition, ReadsEachKindsFields) {
    // Has to exist before the first `Read`, since the warnings checked below are logged while
    // reading.
    LogCapture log;
    auto score = Read(R"({"type": "Score", "id": "london2", "city": "london", "score": 1500, "icon": "crossing",
        "difficultyPriority": 7, "platformIds": {"play": "p1", "appgallery": "", "steam": 5},
        "restrictions": [{"type": "Crossing", "max": 2}, {"type": "Loop", "scope": "Line", "min": 1},
                         {"scope": "Line"}, {"type": "Line", "scope": "Everywhere"}, 3],
        "restrictionDescription": "ACHIEVEMENT_TWO_TUNNELS", "day": 9})");
    ASSERT_TRUE(score);
    EXPECT_EQ(score->Type(), AchievementType::Score);
    EXPECT_EQ(score->Score(), 1500);
    EXPECT_EQ(score->Day(), 0); // not a key of this kind
    EXPECT_EQ(score->IconId(), "CROSSING");
    EXPECT_EQ(score->DifficultyPriority(), 7);
    EXPECT_EQ(score->GetIdForPlatform("play"), "p1");
    EXPECT_EQ(score->GetIdForPlatform("appgallery"), ""); // an empty store id is not copied
    // Of the three stores only "play" stays: "appgallery" is empty and "steam" is not a string.
    // Asking for an id that is not there also gives an empty string, so only the size shows that
    // nothing was stored.
    EXPECT_EQ(score->PlatformIds().size(), 1u);
    EXPECT_EQ(score->RestrictionDescription(), StringId::ACHIEVEMENT_TWO_TUNNELS);
    // The text is looked up by the achievement's id, here london2; an id without such a text, like
    // nowhere9 below, leaves the description empty.
    EXPECT_EQ(score->Description(), StringId::ACHIEVEMENT_DESCRIPTION_LONDON2);
    ASSERT_EQ(score->RestrictionCount(), 2);
    const AchievementRestrictionDefinition& crossing = score->GetRestriction(0);
    EXPECT_EQ(crossing.Scope(), RestrictionScope::Global); // absent scope
    EXPECT_EQ(crossing.Minimum(), -1);
    EXPECT_EQ(crossing.Maximum(), 2);
    EXPECT_EQ(score->GetRestriction(1).Scope(), RestrictionScope::Line);
    EXPECT_EQ(score->GetRestriction(1).Minimum(), 1);
    EXPECT_EQ(score->GetRestriction(1).Maximum(), -1);
    // The number in the warning is the place in the JSON list, not among the limits kept. Entry 2
    // has no type, entry 3 an unknown scope, and entry 4 is no dictionary; each is dropped without
    // refusing the achievement.
    for (int skipped : {2, 3, 4}) {
        EXPECT_TRUE(log->Contains("WARNING: Failed to restriction " + std::to_string(skipped) +
                                  " in achievement london2."));
    }

    auto day = Read(R"({"type": "Day", "id": "nowhere9", "city": "x"})");
    ASSERT_TRUE(day);
    EXPECT_FALSE(day->Description()); // no such text
    EXPECT_FALSE(day->RestrictionDescription());
    EXPECT_TRUE(log->Contains("WARNING: Failed to find day in achievement nowhere9."));

    auto any = Read(R"({"type": "UnlockAnyCityAllMode", "id": "a", "classic": true, "sandbox": false})");
    ASSERT_TRUE(any);
    EXPECT_FALSE(any->IsDone()); // the last flag read
    EXPECT_EQ(any->TargetModeDic(), (std::map<GameMode, bool>{{GameMode::CLASSIC, true}, {GameMode::SANDBOX, false}}));

    // The JSON names zen first on purpose. Reading in the file's order would leave the classic 2
    // as the last count; reading in the fixed order leaves zen's 4.
    auto count = Read(R"({"type": "UNLOCKCOUNT", "id": "c", "zenUnlockCount": 4, "classicUnlockCount": 2})");
    ASSERT_TRUE(count);
    EXPECT_EQ(count->UnlockCount(), 4); // keys are read classic, zen, extreme, sandbox
    EXPECT_EQ(count->UnlockCountDic(), (std::map<GameMode, int>{{GameMode::CLASSIC, 2}, {GameMode::ZEN, 4}}));

    auto mission = Read(R"({"type": "FinishMession", "id": "m", "TurtorailIsDone": "true"})");
    ASSERT_TRUE(mission);
    EXPECT_FALSE(mission->IsDone()); // only the JSON value true is true
}

TEST(AchievementDefinition, ScoreLimitListsReadSideBySideOrNotAtAll) {
    // Items are split at the commas alone, so the empty city and the space before berlin stay in
    // the list. The numbers do accept a leading space and a sign. Both lists then have four items,
    // which pair up by position: paris goes with 300.
    auto limits = Read(R"({"type": "ScoreLimit", "id": "s", "citys": "london,,paris, berlin",
                           "scores": "100,200, +300,-4"})");
    ASSERT_TRUE(limits);
    EXPECT_EQ(limits->CityIdList(), (std::vector<std::string>{"london", "", "paris", " berlin"}));
    EXPECT_EQ(limits->ScoreList(), (std::vector<int>{100, 200, 300, -4}));

    struct Case {
        const char* json;
        const char* logged;
    };
    // One bad item refuses the whole achievement: an empty item after the last comma is no number,
    // and 99999999999 does not fit an int. That holds for a number inside a restriction too,
    // although a restriction of unknown scope is merely dropped.
    const Case refused[] = {
        {R"({"type": "ScoreLimit", "id": "s", "citys": "a,b", "scores": "1,two"})", "Score 1 of achievement s"},
        {R"({"type": "ScoreLimit", "id": "s", "citys": "a,b", "scores": "1,"})", "Score 1 of achievement s"},
        {R"({"type": "ScoreLimit", "id": "s", "citys": "a,b", "scores": "1,99999999999"})",
         "Score 1 of achievement s"},
        {R"({"type": "ScoreLimit", "id": "s", "citys": "a,b,c", "scores": "1,2"})", "lists 3 cities and 2 scores"},
        {R"({"type": "ScoreLimit", "id": "s", "citys": "a"})", "needs \"citys\" and \"scores\""},
        {R"({"type": "Score", "id": "s", "score": 99999999999})", "Achievement s does not read"},
        {R"({"type": "Day", "id": "s", "restrictions": [{"type": "Line", "max": 99999999999}]})",
         "Achievement s does not read"},
    };
    for (const Case& c : refused) {
        // A new capture for each case, so that a line logged by an earlier one cannot satisfy this
        // check.
        LogCapture log;
        std::unique_ptr<AchievementDefinition> definition;
        // Text that does not read must end in a null definition and a logged line, never in an
        // exception that would stop the loading of the rest.
        EXPECT_NO_THROW(definition = Read(c.json)) << c.json;
        EXPECT_FALSE(definition) << c.json;
        EXPECT_TRUE(Mentions(log, c.logged)) << c.json;
    }
    // Type names are compared with their case, so "score" is as unknown as a missing type or a
    // number.
    for (const char* noType : {R"({"id": "x"})", R"({"type": "score"})", R"({"type": 1})"}) {
        EXPECT_FALSE(Read(noType)) << noType;
    }
}

TEST(AchievementDefinition, IdsPassThroughTheTranslation) {
    auto translated = Read(R"({"type": "Custom", "id": "dailychallengeoneday"})",
                           [](const std::string& id) { return id == "dailychallengeoneday" ? "每日挑战" : id; });
    ASSERT_TRUE(translated);
    EXPECT_EQ(translated->Id(), "每日挑战");
}

class AchievementDatabaseLoad : public ::testing::Test {
protected:
    GlobalStateGuard guard;
    ScratchResources resources;
    // Runs while `resources` and `guard` still exist, as members are destroyed only after
    // TearDown. Without it the next test would find these achievements in the singleton.
    void TearDown() override { AchievementDatabase::Instance().Clear(); }
};

TEST_F(AchievementDatabaseLoad, SkipsWhatDoesNotReadAndSortsTheEditionKinds) {
    // Eight entries, numbered from 0: 1, 3 and 4 do not read, which leaves five. The repeated id
    // "one" is stored twice and counted twice, though a lookup by id finds only the London one.
    resources.Write("ach", R"({"achievements": [
        {"type": "Score", "id": "one", "city": "london", "score": 10},
        {"id": "no type"},
        {"type": "UNLOCKCOUNT", "id": "u1", "classicUnlockCount": 2},
        7,
        {"type": "ScoreLimit", "id": "bad", "citys": "a", "scores": "x"},
        {"type": "ScoreLimit", "id": "limit", "citys": "a", "scores": "5"},
        {"type": "UNLOCKCOUNT", "id": "u2"},
        {"type": "Score", "id": "one", "city": "paris", "score": 20}]})");
    LogCapture log;
    AchievementDatabase& database = AchievementDatabase::Instance();
    EXPECT_TRUE(database.Load("ach"));
    EXPECT_TRUE(log->Contains("AchievementDatabase: Loading achievements ach."));
    for (int index : {1, 3, 4}) {
        EXPECT_TRUE(log->Contains("AchievementDatabase: Failed to load achievement " + std::to_string(index) + "."));
    }
    ASSERT_EQ(database.Count(), 5);
    EXPECT_EQ(database.Item("one")->CityId(), "london"); // the first of a repeated id
    EXPECT_EQ(database.Item("nothing"), nullptr);
    // u2 gives no count at all and is still listed; the list keeps the order of the file.
    ASSERT_EQ(database.UnlockCityAchievements().size(), 2u);
    EXPECT_EQ(database.UnlockCityAchievements()[1]->Id(), "u2");
    ASSERT_EQ(database.ScoreLimitAchievements().size(), 1u);
    EXPECT_TRUE(database.FinishMessionAchievements().empty());

    database.Clear();
    // The first text is valid JSON but not a dictionary, the second breaks off, and the third is a
    // dictionary without a list. Only the first two are parse failures; the third just loads
    // nothing.
    for (const char* text : {"[1, 2]", "{\"achievements\": ", "{}"}) {
        resources.Write("ach", text);
        LogCapture again;
        database.Load("ach");
        EXPECT_EQ(database.Count(), 0) << text;
        EXPECT_EQ(again->Contains("AchievementDatabase: Failed to parse JSON."), std::string(text) != "{}") << text;
    }
}

// The shipped definitions agree with the cities and the texts that name them.
TEST(AchievementDatabaseContent, TheBuiltInFileCoversEveryCityAndItsUnlocks) {
    GlobalStateGuard guard;
    ThemeDatabase::Instance().Load();
    // An earlier test may have left the singleton without the built-in cities. It is then released
    // and loaded anew, not added to.
    if (!CityDatabase::Instance().Item("london")) {
        CityDatabase::ReleaseInstance();
        CityDatabase::Instance().Load();
    }
    AchievementDatabase& database = AchievementDatabase::Instance();
    database.Clear();
    LogCapture log;
    database.Load();
    ASSERT_GT(database.Count(), 0);
    EXPECT_FALSE(Mentions(log, "Failed"));
    EXPECT_FALSE(Mentions(log, "WARNING"));

    std::set<std::string> ids;
    std::set<std::pair<RestrictionType, RestrictionScope>> pairs;
    for (int i = 0; i < database.Count(); ++i) {
        const AchievementDefinition& a = *database.Item(i);
        // A repeated id would load without complaint, but its second achievement could not be
        // found by id.
        EXPECT_TRUE(ids.insert(a.Id()).second) << a.Id();
        if (a.Type() == AchievementType::Score || a.Type() == AchievementType::Day) {
            EXPECT_TRUE(a.Description()) << a.Id(); // the player reads what each goal asks
            EXPECT_NE(CityDatabase::Instance().Item(a.CityId()), nullptr) << a.Id();
            // Limits and the text explaining them come together: neither may stand without the
            // other.
            EXPECT_EQ(a.HasRestrictions(), a.RestrictionDescription().has_value()) << a.Id();
            EXPECT_GT(a.Type() == AchievementType::Score ? a.Score() : a.Day(), 0) << a.Id();
        }
        for (int r = 0; r < a.RestrictionCount(); ++r) {
            pairs.emplace(a.GetRestriction(r).Type(), a.GetRestriction(r).Scope());
        }
    }
    for (RestrictionScope scope : {RestrictionScope::Global, RestrictionScope::Line, RestrictionScope::Train,
                                   RestrictionScope::Square, RestrictionScope::Crossing}) {
        EXPECT_TRUE(std::any_of(pairs.begin(), pairs.end(), [&](const auto& p) { return p.second == scope; }))
            << EnumName(scope);
    }
    // Every achievement a city waits for exists.
    for (const CityDefinition* city : CityDatabase::Instance().PlayableCities()) {
        for (const std::vector<std::string>& list : city->RequiredAchievements()) {
            for (const std::string& required : list) {
                EXPECT_TRUE(database.ContainsAchievement(required)) << city->Id() << " needs " << required;
            }
        }
    }
    // The daily challenge completes these two by id (untranslated here: no edition table is installed).
    EXPECT_TRUE(database.ContainsAchievement("dailychallengeoneday"));
    EXPECT_TRUE(database.ContainsAchievement("dailychallengeoneweek"));
    const AchievementDefinition* london1 = database.Item("london1");
    ASSERT_NE(london1, nullptr);
    // The requirement followed the other way round: from the achievement to the cities waiting for
    // it in one mode.
    const std::vector<const CityDefinition*> unlocked = london1->GetDependentCities(GameMode::CLASSIC);
    ASSERT_EQ(unlocked.size(), 1u);
    EXPECT_EQ(unlocked[0]->Id(), "paris");

    // Each of the edition panel's kinds has an achievement, with the goal data its check reads.
    const int playable = static_cast<int>(CityDatabase::Instance().PlayableCities().size());
    const std::vector<GameMode> modes = {GameMode::CLASSIC, GameMode::ZEN, GameMode::EXTREME, GameMode::SANDBOX};
    ASSERT_FALSE(database.UnlockCityAchievements().empty());
    for (const AchievementDefinition* a : database.UnlockCityAchievements()) {
        EXPECT_FALSE(a->UnlockCountDic().empty()) << a->Id();
    }
    for (const auto* list : {&database.UnlockAllCityAnyModeAchievements(), &database.UnlockAllCityAllModeAchievements()}) {
        ASSERT_FALSE(list->empty());
        for (const AchievementDefinition* a : *list) {
            for (GameMode mode : modes) {
                // Asserted first, because `at` throws when the mode is missing.
                ASSERT_EQ(a->UnlockCountDic().count(mode), 1u) << a->Id() << " " << EnumName(mode);
                EXPECT_EQ(a->UnlockCountDic().at(mode), playable) << a->Id() << ": every playable city";
            }
        }
    }
    ASSERT_FALSE(database.UnlockAnyCityAllModeAchievements().empty());
    for (const AchievementDefinition* a : database.UnlockAnyCityAllModeAchievements()) {
        // A mode set to false has an entry too, so four entries mean that every mode is named.
        EXPECT_EQ(a->TargetModeDic().size(), 4u) << a->Id();
        EXPECT_NE(CityDatabase::Instance().Item(a->CityId()), nullptr) << a->Id();
    }
    ASSERT_FALSE(database.FinishMessionAchievements().empty());
    EXPECT_TRUE(database.FinishMessionAchievements()[0]->IsDone());
    ASSERT_FALSE(database.ScoreLimitAchievements().empty());
    for (const AchievementDefinition* a : database.ScoreLimitAchievements()) {
        // Scores belong to cities by position, so each city needs a score at its own index.
        EXPECT_GE(a->ScoreList().size(), a->CityIdList().size()) << a->Id();
        for (const std::string& city : a->CityIdList()) {
            EXPECT_NE(CityDatabase::Instance().Item(city), nullptr) << a->Id() << " names " << city;
        }
    }
    // This test does not use the fixture, so it empties the singleton itself.
    database.Clear();
}

} // namespace
