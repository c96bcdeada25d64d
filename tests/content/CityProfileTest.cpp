/*
 * Checks how game results are added up, merged and stored as JSON. A game adds to the totals and
 * can raise the maxima, while a merge takes the larger of two values, even for a total, so merging
 * the same data again changes nothing. A profile holds such records by game mode next to a list of
 * newly unlocked modes, and both must survive the way through ToJSON and FromJSON.
 */
#include "content/CityProfile.h"
#include "base/JSONTree.h"
#include "content/ContentError.h"
#include "content/ContentTestSupport.h"

TEST(CityStatistics, RecordAndMerge) {
    CityStatistics record;
    EXPECT_EQ(record.RecordGame(120, 90, 14, 600), MergeResult::Changes);
    EXPECT_EQ(record.RecordGame(80, 95, 20, 700), MergeResult::Changes);
    EXPECT_EQ(record.MaxTrips(), 120);
    // The day count belongs to the game with the most trips: the second game lasted 20 days but
    // made 80 trips against 120, so 14 stays while MaxDuration rises to 20.
    EXPECT_EQ(record.MaxTripsDayCount(), 14);
    EXPECT_EQ(record.MaxAverageTrips(), 95);
    EXPECT_EQ(record.TotalTrips(), 200);
    EXPECT_EQ(record.MaxDuration(), 20);
    EXPECT_EQ(record.TotalDuration(), 34);
    EXPECT_EQ(record.TotalPlayTime(), 1300);

    CityStatistics before = record;
    EXPECT_EQ(record.RecordGame(0, 0, 0, 0), MergeResult::NoChanges);
    EXPECT_EQ(record, before);

    CityStatistics mine;
    mine.SetTotalTrips(300);
    // "totalScore" is the JSON key behind TotalTrips. The merge gives max(300, 500) = 500, not the
    // sum 800.
    EXPECT_EQ(mine.Merge(CityStatistics::FromJSON(Dict(R"({"totalScore": 500})"))), MergeResult::Changes);
    EXPECT_EQ(mine.TotalTrips(), 500);
    EXPECT_EQ(mine.Merge(CityStatistics::FromJSON(Dict(R"({"totalScore": 100})"))), MergeResult::NoChanges);

    auto back = CityStatistics::FromJSON(JSON::Dictionary::FromTree(record.ToJSON()));
    EXPECT_EQ(back, record);
}

TEST(CityProfile, NewlyUnlockedModesAndJson) {
    CityProfile profile;
    JSON::Tree empty = profile.ToJSON();
    EXPECT_FALSE(empty.contains("statistics"));
    EXPECT_TRUE(empty["new"].is_array());
    EXPECT_TRUE(empty["new"].empty());

    profile.SetNewlyUnlocked(GameMode::ZEN, true);
    profile.SetNewlyUnlocked(GameMode::ZEN, true);
    EXPECT_EQ(profile.NewlyUnlocked(), std::vector<GameMode>{GameMode::ZEN});
    profile.SetNewlyUnlocked(GameMode::ZEN, false);
    EXPECT_TRUE(profile.NewlyUnlocked().empty());

    auto read = CityProfile::FromJSON(Dict(R"({"statistics": {"CLASSIC": {"maxScore": 40}, "ZEN": 3, "BOGUS": {}},
        "new": ["ZEN", "ZEN", "EXTREME"]})"));
    // Reading keeps duplicates, unlike the setter, which adds a mode once. Clearing a mode must
    // therefore remove all its entries, as the check after SetNewlyUnlocked(ZEN, false) shows.
    EXPECT_EQ(read.NewlyUnlocked(), (std::vector<GameMode>{GameMode::ZEN, GameMode::ZEN, GameMode::EXTREME}));
    EXPECT_TRUE(read.HasStatistics(GameMode::CLASSIC));
    // Under "statistics" a value that is no object and an unknown mode name are skipped silently,
    // whereas an unknown name or a number in "new" raises ContentError.
    EXPECT_FALSE(read.HasStatistics(GameMode::ZEN));
    EXPECT_EQ(read.AllStatistics().size(), 1u);
    EXPECT_EQ(read.GetStatistics(GameMode::CLASSIC).MaxTrips(), 40);
    read.SetNewlyUnlocked(GameMode::ZEN, false);
    EXPECT_EQ(read.NewlyUnlocked(), std::vector<GameMode>{GameMode::EXTREME});

    auto again = CityProfile::FromJSON(JSON::Dictionary::FromTree(read.ToJSON()));
    EXPECT_EQ(again.GetStatistics(GameMode::CLASSIC), read.GetStatistics(GameMode::CLASSIC));
    EXPECT_EQ(again.NewlyUnlocked(), read.NewlyUnlocked());

    EXPECT_THROW(CityProfile::FromJSON(Dict(R"({"new": ["zen"]})")), ContentError);
    EXPECT_THROW(CityProfile::FromJSON(Dict(R"({"new": [1]})")), ContentError);
}

TEST(CityProfile, MergeTakesLargerValuesAndUnionOfModes) {
    CityProfile mine;
    mine.GetStatistics(GameMode::CLASSIC).SetMaxTrips(10);
    CityProfile theirs;
    theirs.GetStatistics(GameMode::CLASSIC).SetMaxTrips(5);
    theirs.GetStatistics(GameMode::ZEN); // an all-zero record
    EXPECT_EQ(mine.Merge(theirs), MergeResult::NoChanges);
    // The merge copies the zero record over, yet reports NoChanges because no value grew.
    EXPECT_TRUE(mine.HasStatistics(GameMode::ZEN));

    theirs.SetNewlyUnlocked(GameMode::EXTREME, true);
    EXPECT_EQ(mine.Merge(theirs), MergeResult::Changes);
    EXPECT_TRUE(mine.IsNewlyUnlocked(GameMode::EXTREME));
    EXPECT_EQ(mine.Merge(theirs), MergeResult::NoChanges);

    theirs.GetStatistics(GameMode::CLASSIC).SetMaxTrips(50);
    EXPECT_EQ(mine.Merge(theirs), MergeResult::Changes);
    EXPECT_EQ(mine.GetStatistics(GameMode::CLASSIC).MaxTrips(), 50);

    mine.ResetStatistics();
    EXPECT_EQ(mine.GetStatistics(GameMode::CLASSIC), CityStatistics());
    // The reset zeroes the records but keeps the modes: reading CLASSIC could have created one
    // entry at most, so ZEN's must have survived.
    EXPECT_EQ(mine.AllStatistics().size(), 2u);
}
