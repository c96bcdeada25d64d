/*
 * Checks how a quelmir-play command line becomes options or a refusal. One test reads accepted
 * lines and looks at the resulting fields; the other runs a table of bad lines and looks for a
 * piece of the expected message. Both go through the Parse helper, which returns no options on
 * refusal and leaves the reason in the error string.
 */
#include "play/PlayOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// Taking a vector lets a test write its arguments as a braced list. The views point at string
// literals, so they stay valid after the call.
std::optional<PlayOptions> Parse(std::vector<std::string_view> args, std::string& error) {
    return PlayOptions::Parse(args, error);
}

TEST(PlayOptions, ReadsTheScriptAndEveryOption) {
    std::string error;
    // Options stand on both sides of the script path, so their order must not matter, and 0 has to
    // be accepted as a save hour.
    auto options = Parse({"--weeks", "100", "game.json", "--save-at", "0", "--quiet"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->scriptPath, "game.json");
    EXPECT_EQ(options->weeks, 100);
    EXPECT_EQ(options->saveHour, 0);
    EXPECT_TRUE(options->isQuiet);
    EXPECT_FALSE(options->isHelp);

    auto batch = Parse({"a.json", "--games", "3", "b.json"}, error);
    ASSERT_TRUE(batch) << error;
    EXPECT_EQ(batch->scriptPath, "a.json");
    EXPECT_EQ(batch->scriptPaths, (std::vector<std::string>{"a.json", "b.json"}));
    // Each script is played --games times: 2 scripts by 3 games make 6. Without the option a
    // script counts once.
    EXPECT_EQ(batch->GameCount(), 6);

    auto plain = Parse({"game.json"}, error);
    ASSERT_TRUE(plain) << error;
    EXPECT_EQ(plain->GameCount(), 1);
    EXPECT_FALSE(plain->weeks);
    EXPECT_FALSE(plain->saveHour);
    EXPECT_FALSE(plain->isQuiet);

    // Asking for help needs no script, whatever else stands beside it.
    for (std::string_view help : {"--help", "-h"}) {
        // Neither the missing script nor the unknown --bogus after the help option may cause a
        // refusal.
        auto asked = Parse({"--weeks", "3", help, "--bogus"}, error);
        ASSERT_TRUE(asked) << error;
        EXPECT_TRUE(asked->isHelp);
    }
    EXPECT_NE(PlayOptions::Usage().find("usage: quelmir-play SCRIPT.json"), std::string::npos);
}

TEST(PlayOptions, RefusesABadCommandLineSayingWhatIsWrong) {
    struct Case {
        std::vector<std::string_view> args;
        // Only a fragment that the message must contain, so a row can check just the part that
        // matters to it.
        const char* error;
    };
    // The batch limit applies to the product: 33 is a valid --games value, but 2 scripts make it
    // 66, above 64. The --weeks rows try both neighbours of the range, 0 and 1001, then text that
    // a lenient number parser would let through, such as a trailing letter, a leading space or a
    // plus sign.
    const Case cases[] = {
        {{}, "no script given"},
        {{"--quiet"}, "no script given"},
        {{"a.json", "--games"}, "--games takes a whole number from 1 to 64"},
        {{"a.json", "--games", "0"}, "--games takes"},
        {{"a.json", "b.json", "--games", "33"}, "at most 64 games in a batch"},
        {{"a.json", "--games", "2", "--draw-at", "5"}, "play one game only, not a batch"},
        {{"a.json", "b.json", "--render-wav", "x.wav"}, "play one game only, not a batch"},
        {{""}, "path is empty"},
        {{"a.json", "--frames", "3"}, "unknown option --frames"},
        {{"a.json", "--weeks"}, "--weeks needs a whole number (1 to 1000)"},
        {{"a.json", "--weeks", "abc"}, "--weeks takes a whole number from 1 to 1000, not \"abc\""},
        {{"a.json", "--weeks", "-5"}, "not \"-5\""},
        {{"a.json", "--weeks", "0"}, "not \"0\""},
        {{"a.json", "--weeks", "1001"}, "not \"1001\""},
        {{"a.json", "--weeks", "5x"}, "not \"5x\""},
        {{"a.json", "--weeks", " 5"}, "not \" 5\""},
        {{"a.json", "--weeks", "+5"}, "not \"+5\""},
        {{"a.json", "--weeks", "99999999999999999999999"}, "--weeks takes"},
        {{"a.json", "--weeks", ""}, "not \"\""},
        {{"a.json", "--save-at", "x"}, "--save-at takes a whole number from 0 to 168000, not \"x\""},
        {{"a.json", "--save-at", ""}, "--save-at takes"},
        {{"a.json", "--save-at", "-1"}, "--save-at takes"},
        {{"a.json", "--save-at", "168001"}, "--save-at takes"},
        {{"a.json", "--save-at"}, "--save-at needs"},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (std::string_view arg : c.args) {
            // The brackets make an empty argument or a leading space visible in the trace of a
            // failed row.
            joined += "[" + std::string(arg) + "] ";
        }
        SCOPED_TRACE(joined);
        std::string error;
        EXPECT_FALSE(Parse(c.args, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

} // namespace
