// The executable's command line: every option is checked whole, and a value that is not one is refused with a
// message instead of being taken as 0 or as no limit.
#include "app/Main.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Takes only the options and puts the program name in front, since the first entry of a command
// line is the program itself. The vector is a copy, so the insert leaves the caller's list as it
// was.
LaunchOptions Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "quelmir");
    // The count includes the name: two options give 3. No null entry follows the last argument, so
    // the parser must stop at the count.
    return LaunchOptions::Parse(static_cast<int>(args.size()), args.data());
}

} // namespace

TEST(MainCommandLine, TakesEachOption) {
    const LaunchOptions none = Parse({});
    EXPECT_TRUE(none.error.empty());
    EXPECT_FALSE(none.showUsage);
    EXPECT_EQ(none.host.maxFrames, -1); // no limit
    EXPECT_FALSE(none.host.headless);

    EXPECT_FALSE(none.noBlur || none.noVignette || none.noTint);
    // A frame limit of 0 is a real limit, distinct from the default -1. The width 100 is accepted
    // but raised to 320, while the height 900 stays as given.
    const LaunchOptions all = Parse({"--headless", "--frames", "0", "--width", "100", "--height", "900", "--start-game",
                                     "london", "-noblur", "-novignette", "-notint"});
    EXPECT_TRUE(all.error.empty()) << all.error;
    EXPECT_TRUE(all.host.headless);
    EXPECT_EQ(all.host.maxFrames, 0);
    EXPECT_EQ(all.host.width, 320); // raised to the smallest window
    EXPECT_EQ(all.host.height, 900);
    EXPECT_EQ(all.startGameCityId, "london");
    // No --mode was passed, so this is the default.
    EXPECT_EQ(all.startGameMode, GameMode::CLASSIC);
    EXPECT_EQ(Parse({"--start-game", "paris", "--mode", "sandbox"}).startGameMode, GameMode::SANDBOX);
    // The mode is matched whatever its case, and is taken without a --start-game beside it.
    EXPECT_EQ(Parse({"--mode", "ZEN"}).startGameMode, GameMode::ZEN);
    EXPECT_TRUE(all.noBlur && all.noVignette && all.noTint);
    // Each switch alone names only its own effect.
    const LaunchOptions tintless = Parse({"-notint"});
    EXPECT_TRUE(tintless.noTint);
    EXPECT_FALSE(tintless.noBlur || tintless.noVignette);

    for (const char* help : {"--help", "-h"}) {
        // The unknown option after the help switch would be an error by itself; asking for help
        // keeps it from being reported.
        const LaunchOptions asked = Parse({"--frames", "10", help, "--bogus"});
        EXPECT_TRUE(asked.showUsage) << help;
        EXPECT_TRUE(asked.error.empty()) << help;
    }
    // Searching backwards from position 0 can only match at the very start, so this checks a
    // prefix.
    EXPECT_EQ(std::string(LaunchOptions::Usage()).rfind("usage: quelmir ", 0), 0u);
}

TEST(MainCommandLine, RefusesWhatItCannotTakeWithAMessage) {
    // "12x" starts with a valid number and 99999999999 exceeds a 32-bit int, so neither may be cut
    // down to something usable. A missing value and an empty one get different messages.
    const struct {
        std::vector<const char*> args;
        const char* message;
    } cases[] = {
        {{"--frames", "abc"}, "quelmir: --frames takes a whole number of frames, 0 or more, not 'abc'"},
        {{"--frames", "-5"}, "quelmir: --frames takes a whole number of frames, 0 or more, not '-5'"},
        {{"--frames", "12x"}, "quelmir: --frames takes a whole number of frames, 0 or more, not '12x'"},
        {{"--frames", "99999999999"}, "quelmir: --frames takes a whole number of frames, 0 or more, not '99999999999'"},
        {{"--frames", ""}, "quelmir: --frames takes a whole number of frames, 0 or more, not ''"},
        {{"--frames"}, "quelmir: --frames needs a value"},
        {{"--width", "wide"}, "quelmir: --width takes a size in pixels from 1 to 16384, not 'wide'"},
        {{"--height", "0"}, "quelmir: --height takes a size in pixels from 1 to 16384, not '0'"},
        {{"--start-game", ""}, "quelmir: --start-game needs a city id"},
        {{"--start-game"}, "quelmir: --start-game needs a value"},
        {{"--mode", "faq"}, "quelmir: --mode takes classic, zen, extreme or sandbox, not 'faq'"},
        {{"--mode", ""}, "quelmir: --mode takes classic, zen, extreme or sandbox, not ''"},
        {{"--mode"}, "quelmir: --mode needs a value"},
        {{"--headless", "--fast"}, "quelmir: unknown option '--fast'"},
        {{"--noblur"}, "quelmir: unknown option '--noblur'"},
    };
    for (const auto& c : cases) {
        const LaunchOptions options = Parse(c.args);
        EXPECT_EQ(options.error, c.message);
        // A refusal sets only the error, which keeps it distinct from a request for help.
        EXPECT_FALSE(options.showUsage);
    }
}
