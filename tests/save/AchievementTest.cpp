/*
 * Checks an achievement record mainly through its JSON form: text is parsed to a tree, narrowed to
 * a dictionary and read into a record, which is then judged by its getters or by the text it
 * writes back. Written records are compared as whole strings, so the order of the keys and the
 * writing of false flags are pinned down too. ReadRecord does the parsing for the later tests,
 * whose tables vary just the input. The merge test reads two records, merges one into the other
 * and lists the resulting flags.
 */
#include "save/Achievement.h"

#include "base/JSONTree.h"

#include <gtest/gtest.h>

#include <string>

// The inner loop asks each record about all six modes and expects true for exactly one, which
// catches flags that are crossed as well as flags that are lost. PLAYABLE_COUNT belongs to no
// case, so it must answer false whichever flag is set.
TEST(Achievement, EachModeReadsItsOwnFlagAndFaqStandsForAllModes) {
    struct Case {
        const char* key;
        GameMode mode;
    };
    const Case cases[] = {{"classicComplete", GameMode::CLASSIC},
                          {"zenComplete", GameMode::ZEN},
                          {"extremeComplete", GameMode::EXTREME},
                          {"sandboxComplete", GameMode::SANDBOX},
                          {"allModeComplete", GameMode::FAQ}};
    const GameMode modes[] = {GameMode::CLASSIC,        GameMode::ZEN, GameMode::EXTREME, GameMode::SANDBOX,
                              GameMode::PLAYABLE_COUNT, GameMode::FAQ};
    for (const Case& c : cases) {
        // For the second case this gives {"id": "ACH_X", "zenComplete": true}.
        std::string text = std::string(R"({"id": "ACH_X", ")") + c.key + R"(": true})";
        std::optional<JSON::Dictionary> json = JSON::ToDictionary(JSON::LoadFromString(text));
        ASSERT_TRUE(json) << c.key;
        std::optional<Achievement> read = Achievement::FromJSON(*json, {});
        ASSERT_TRUE(read) << c.key;
        for (GameMode mode : modes) {
            EXPECT_EQ(read->IsModeComplete(mode), mode == c.mode) << c.key << " asked for " << EnumName(mode);
        }
        // Set through the mode, the same flag is written back.
        Achievement set("ACH_X");
        set.SetModeComplete(c.mode, true);
        EXPECT_EQ(set.ToJSON({}).dump(), read->ToJSON({}).dump()) << c.key;
    }
    // PLAYABLE_COUNT has no flag behind it, so setting it must leave the record writing the same
    // text as a fresh one.
    Achievement none("ACH_X");
    none.SetModeComplete(GameMode::PLAYABLE_COUNT, true);
    EXPECT_EQ(none.ToJSON({}).dump(), Achievement("ACH_X").ToJSON({}).dump());
}

namespace {

// An empty result means either that the text is no dictionary or that FromJSON refused it; callers
// cannot tell which.
std::optional<Achievement> ReadRecord(const std::string& text, const Achievement::IdMap& fromStored = {}) {
    std::optional<JSON::Dictionary> json = JSON::ToDictionary(JSON::LoadFromString(text));
    return json ? Achievement::FromJSON(*json, fromStored) : std::nullopt;
}

} // namespace

TEST(Achievement, WritesItsKeysInFileOrderUnderTheStoredId) {
    Achievement record("每日挑战");
    // The argument is not the new value: the record is complete afterwards, as the expected text
    // shows.
    record.SetComplete(false);
    record.SetIsAwardedOnPlatform(true);
    record.SetModeComplete(GameMode::SANDBOX, true);
    // Only the written id goes through this function; the record keeps its own.
    const JSON::Tree json = record.ToJSON([](const std::string& id) {
        return id == "每日挑战" ? std::string("dailychallengeoneday") : id;
    });
    EXPECT_EQ(json.dump(), R"({"id":"dailychallengeoneday","complete":true,"hidden":false,"platform":true,)"
                           R"("classicComplete":false,"extremeComplete":false,"sandboxComplete":true,)"
                           R"("zenComplete":false,"allModeComplete":false})");
}

TEST(Achievement, OnlyTheValueTrueCompletes) {
    struct Case {
        const char* text;
        bool complete;
    };
    const Case cases[] = {
        {R"({"id": "a", "complete": true})", true},   {R"({"id": "a", "complete": "true"})", false},
        {R"({"id": "a", "complete": 1})", false},     {R"({"id": "a", "complete": null})", false},
        {R"({"id": "a", "complete": [true]})", false}, {R"({"id": "a"})", false},
    };
    for (const Case& c : cases) {
        std::optional<Achievement> read = ReadRecord(c.text);
        ASSERT_TRUE(read) << c.text;
        // Asking with true keeps the hidden flag out of the answer.
        EXPECT_EQ(read->IsComplete(true), c.complete) << c.text;
    }
    EXPECT_FALSE(ReadRecord(R"({"id": 5, "complete": true})")); // no id to file it under
}

TEST(Achievement, HiddenCompletionsShowOnlyWhenAsked) {
    std::optional<Achievement> read = ReadRecord(R"({"id": "a", "complete": true, "hidden": true})");
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->IsComplete(false));
    EXPECT_TRUE(read->IsComplete(true));
    // The copy lets both forms of SetComplete start from the same completed and hidden record.
    Achievement ignoring = *read;
    ignoring.SetComplete(true); // ignoring hidden leaves it hidden
    EXPECT_TRUE(ignoring.IsHiddenLocally());
    read->SetComplete(false);
    EXPECT_TRUE(read->IsComplete(false));
    EXPECT_FALSE(read->IsHiddenLocally());
}

TEST(Achievement, MergesOnlyEverSetFlags) {
    struct Case {
        const char* ours;
        const char* theirs;
        bool changes;
        // The order is that of the written keys: complete, hidden, platform, classic, extreme,
        // sandbox, zen, all modes.
        const char* merged; // the flags after the merge, as written
    };
    const char* none = R"({"id": "a"})";
    const Case cases[] = {
        {none, none, false, R"(false,false,false,false,false,false,false,false)"},
        {none, R"({"id": "a", "allModeComplete": true})", true, R"(false,false,false,false,false,false,false,true)"},
        {R"({"id": "a", "complete": true, "zenComplete": true})", none, false,
         R"(true,false,false,false,false,false,true,false)"},
        {R"({"id": "a", "complete": true})", R"({"id": "a", "complete": true, "extremeComplete": true})", true,
         R"(true,false,false,false,true,false,false,false)"},
        // This device's hidden and platform flags are its own.
        {none, R"({"id": "a", "hidden": true, "platform": true})", false,
         R"(false,false,false,false,false,false,false,false)"},
        {R"({"id": "a", "hidden": true, "platform": true})", none, false,
         R"(false,true,true,false,false,false,false,false)"},
    };
    for (const Case& c : cases) {
        std::optional<Achievement> ours = ReadRecord(c.ours);
        std::optional<Achievement> theirs = ReadRecord(c.theirs);
        ASSERT_TRUE(ours && theirs);
        EXPECT_EQ(ours->MergeCompletion(*theirs), c.changes) << c.ours << " + " << c.theirs;
        std::string flags;
        const JSON::Tree written = ours->ToJSON({});
        // The id is a string among booleans, so it is skipped before the value is read as one.
        for (const auto& [key, value] : written.items()) {
            if (key != "id") {
                flags += std::string(flags.empty() ? "" : ",") + (value.get<bool>() ? "true" : "false");
            }
        }
        EXPECT_EQ(flags, c.merged) << c.ours << " + " << c.theirs;
    }
}
