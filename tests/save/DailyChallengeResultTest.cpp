/*
 * Checks a daily challenge result, a score with its day count, first alone and then inside a
 * profile that keeps results by id. Merging is driven by the score alone, and the day count
 * follows the winner. Reading falls back to a default for each value on its own, so one bad value
 * does not spoil the other.
 */
#include "save/DailyChallengeResult.h"

#include "TestSupport.h"
#include "base/JSONTree.h"
#include "save/ProfileData.h"

#include <gtest/gtest.h>

TEST(DailyChallengeResult, MergeTakesTheOtherOnlyForAHigherScore) {
    struct Case {
        DailyChallengeResult mine, other, expected;
        MergeResult result;
    };
    const Case cases[] = {
        {{100, 5}, {120, 7}, {120, 7}, MergeResult::Changes},
        {{100, 5}, {120, -1}, {120, -1}, MergeResult::Changes}, // the other's day count, even none
        {{100, 5}, {100, 9}, {100, 5}, MergeResult::NoChanges}, // equal: this day count stays
        {{100, 5}, {99, 50}, {100, 5}, MergeResult::NoChanges},
        {{-3, 0}, {0, 0}, {0, 0}, MergeResult::Changes},
    };
    for (const Case& c : cases) {
        // Merge changes the result in place, so it works on a copy and the case keeps its input
        // for the messages.
        DailyChallengeResult result = c.mine;
        EXPECT_EQ(result.Merge(c.other), c.result) << c.mine.Score << " " << c.other.Score;
        EXPECT_EQ(result, c.expected) << c.mine.Score << " " << c.other.Score;
    }
}

TEST(DailyChallengeResult, ReadsAndWritesItsTwoMembers) {
    struct Case {
        const char* json;
        DailyChallengeResult expected;
    };
    // A wrong type, a fraction or a number too large gives the default, 0 for the score and -1 for
    // the day count, while -7 is kept.
    const Case cases[] = {
        {R"({"score": 120, "dayCount": 9})", {120, 9}},
        {R"({"score": 120})", {120, -1}},
        {"{}", {0, -1}},
        {R"({"score": "120", "dayCount": 2.5})", {0, -1}},
        {R"({"score": 99999999999, "dayCount": -7})", {0, -7}},
    };
    for (const Case& c : cases) {
        auto json = JSON::ToDictionary(JSON::LoadFromString(c.json));
        ASSERT_TRUE(json) << c.json;
        EXPECT_EQ(DailyChallengeResult::FromJSON(*json), c.expected) << c.json;
    }
    EXPECT_EQ(DailyChallengeResult({120, 9}).ToJSON().dump(), R"({"score":120,"dayCount":9})");
}

TEST(DailyChallengeResult, AProfileWithoutResultsWritesNoChallengesAndMergesById) {
    GlobalStateGuard globals;
    ProfileData mine;
    // Without results the key is left out, not written as an empty object.
    EXPECT_FALSE(mine.ToDictionary().contains("challenges"));
    mine.AddDailyChallengeResult("daily_2026-12-27", 100, 5);
    ProfileData other;
    other.AddDailyChallengeResult("daily_2026-12-27", 150, 6);
    other.AddDailyChallengeResult("daily_2026-12-28", 30, 2);
    // The shared id goes to the higher score, 150 with its day count 6, and the id this profile
    // lacked is added.
    mine.Merge(other);
    EXPECT_EQ(*mine.GetDailyChallengeResult("daily_2026-12-27"), (DailyChallengeResult{150, 6}));
    EXPECT_EQ(*mine.GetDailyChallengeResult("daily_2026-12-28"), (DailyChallengeResult{30, 2}));
    EXPECT_EQ(mine.ToDictionary()["challenges"].dump(),
              R"({"daily_2026-12-27":{"score":150,"dayCount":6},"daily_2026-12-28":{"score":30,"dayCount":2}})");
}
