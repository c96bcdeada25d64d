#include "save/Achievement.h"

#include "base/JSONTree.h"

#include <gtest/gtest.h>

#include <string>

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
    Achievement none("ACH_X");
    none.SetModeComplete(GameMode::PLAYABLE_COUNT, true);
    EXPECT_EQ(none.ToJSON({}).dump(), Achievement("ACH_X").ToJSON({}).dump());
}
