#include "play/ScriptedGame.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Two games in one process, each on a thread of its own and both running at once: each prints exactly what it
// prints when played alone, so neither draws the other's random numbers, moves the other's frame clock, asks the
// other's route search, hears the other's sounds or shares a pool, builder or counter with it. A London classic
// game and a Paris zen game that is saved and resumed on the way, played side by side three times over.
struct GamesOnThreadsTest : ::testing::Test {
    GlobalStateGuard guard;
    void SetUp() override { ScriptedGame::LoadContent(); }

    static std::vector<std::string> Play(const PlayScript& script, std::string& error) {
        std::vector<std::string> lines;
        ScriptedGame player(script, [&lines](const std::string& line) { lines.push_back(line); });
        if (!player.Run()) {
            error = player.Error().empty() ? "the run failed" : player.Error();
        }
        return lines;
    }
    static PlayScript Parse(const std::string& text) {
        std::string error;
        auto script = PlayScript::Parse(text, error);
        EXPECT_TRUE(script) << error;
        return script.value_or(PlayScript{});
    }
};

TEST_F(GamesOnThreadsTest, TwoGamesOnTwoThreadsPlayAsEachPlaysAlone) {
    const PlayScript scripts[2] = {
        Parse(R"({"seed": 20260101, "weeks": 2, "speed": [{"hour": 0, "speed": "double"}],
                  "offer": ["Locomotive", "Carriage", "Line"],
                  "lines": [{"hour": 1, "stations": [1, 2]}, {"hour": 1, "stations": [2, 3]},
                            {"hour": 30, "stations": [1, 3]}]})"),
        Parse(R"({"city": "paris", "mode": "ZEN", "seed": 77, "weeks": 2, "save": 50,
                  "offer": ["Carriage", "Line", "Locomotive"],
                  "lines": [{"hour": 2, "stations": [1, 2, 3]}, {"hour": 40, "stations": [3, 4]}]})"),
    };
    std::vector<std::string> alone[2];
    for (int i = 0; i < 2; ++i) {
        std::string error;
        alone[i] = Play(scripts[i], error);
        ASSERT_TRUE(error.empty()) << error;
        ASSERT_FALSE(alone[i].empty());
    }
    ASSERT_NE(alone[0], alone[1]);

    for (int round = 0; round < 3; ++round) {
        std::vector<std::string> together[2];
        std::string errors[2];
        {
            std::thread first([&] { together[0] = Play(scripts[0], errors[0]); });
            std::thread second([&] { together[1] = Play(scripts[1], errors[1]); });
            first.join();
            second.join();
        }
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(errors[i].empty()) << "round " << round << ", game " << i << ": " << errors[i];
            EXPECT_EQ(together[i], alone[i]) << "round " << round << ", game " << i;
        }
    }
}

} // namespace
