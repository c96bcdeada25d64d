// A CLASSIC or EXTREME game saved and resumed goes on as the uninterrupted one as far as its record holds it.
// Beside the uninterrupted game, at the frame after the resume, every train, car and passenger holds what it held
// there (reservations, boarding and leaving passengers, stop and boarding times, journeys); left out are what the
// record does not hold: the routes the passengers last found (searched again), the starting stations'
// centrality, with the coming spawns it sets, and the impatient passengers' shout counts (their sounds are
// scheduled afresh). Played to its end, the resumed game ends at the same hour and frame
// as the uninterrupted one, within the bound the README states.

#include "play/ScriptedGame.h"

#include "TestSupport.h"
#include "simulation/SimulationStateDump.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ResumeCase {
    const char* city;
    const char* mode;
    int saveHour;
};

std::string ScriptText(const ResumeCase& c) {
    return std::string(R"({"city": ")") + c.city + R"(", "mode": ")" + c.mode +
           R"(", "seed": 20260101, "weeks": 3, "speed": [{"hour": 0, "speed": "double"}],
           "offer": ["Locomotive", "Carriage", "Line", "Interchange", "Crossing"],
           "save": )" + std::to_string(c.saveHour) + R"(,
           "lines": [{"hour": 1, "stations": ["first.circle", "first.triangle"]},
                     {"hour": 1, "stations": ["first.triangle", "first.square"]},
                     {"hour": 30, "stations": ["first.square", "first.circle"]}]})";
}

// The dump without what the record does not hold: the stations' own lines (centrality, coming spawns) and the
// passengers' routes.
std::vector<std::string> HeldState(const Game& game) {
    std::vector<std::string> held;
    for (std::string& line : SimTest::DumpSimulationState(game)) {
        const bool isStation = line.rfind("station ", 0) == 0 && line.find(" type ") < line.find(" peep ");
        if (!isStation && line.find(" route ") == std::string::npos) {
            // A passenger's shouts are counted as the station's hourly sounds call them, which a resumed game
            // schedules afresh from its clock: the count may run one ahead of the uninterrupted game's.
            const std::size_t at = line.find(" complaints ");
            if (at != std::string::npos) {
                line.erase(at, line.find(' ', at + 12) - at);
            }
            held.push_back(std::move(line));
        }
    }
    return held;
}

struct Ending {
    std::string when; // "weeks W day D hour H", and the frames
    int waiting = -1;
    int delivered = -1;
};

// "summary: game over weeks W day D hour H stations S waiting N delivered N ... frames F".
Ending EndingOf(const std::string& summary) {
    std::istringstream words(summary);
    std::string word;
    std::string value;
    Ending ending;
    while (words >> word) {
        if (word == "weeks" || word == "day" || word == "hour" || word == "frames") {
            words >> value;
            ending.when += word + " " + value + " ";
        } else if (word == "waiting") {
            words >> ending.waiting;
        } else if (word == "delivered") {
            words >> ending.delivered;
        }
    }
    return ending;
}

struct ResumedGameTest : ::testing::TestWithParam<ResumeCase> {
    GlobalStateGuard guard;
    void SetUp() override { ScriptedGame::LoadContent(); }
};

TEST_P(ResumedGameTest, GoesOnAsTheUninterruptedGameWithinTheStatedBound) {
    std::string error;
    std::optional<PlayScript> resumedScript = PlayScript::Parse(ScriptText(GetParam()), error);
    ASSERT_TRUE(resumedScript) << error;
    PlayScript straightScript = *resumedScript;
    straightScript.saveHour.reset();

    std::vector<std::string> resumedLines;
    ScriptedGame straight(straightScript, [](const std::string&) {});
    ScriptedGame resumed(*resumedScript, [&resumedLines](const std::string& line) { resumedLines.push_back(line); });
    ASSERT_TRUE(straight.Start()) << straight.Error();
    ASSERT_TRUE(resumed.Start()) << resumed.Error();
    bool straightRuns = true;
    bool resumedRuns = true;
    bool compared = false;
    while (straightRuns || resumedRuns) {
        const std::size_t printed = resumedLines.size();
        straightRuns = straightRuns && straight.Frame();
        resumedRuns = resumedRuns && resumed.Frame();
        bool saved = false; // in this frame
        for (std::size_t i = printed; i < resumedLines.size(); ++i) {
            saved = saved || resumedLines[i].find(" saved ") != std::string::npos;
        }
        if (!compared && saved) {
            ASSERT_TRUE(straightRuns && resumedRuns);
            const std::vector<std::string> a = HeldState(*straight.GetGame());
            const std::vector<std::string> b = HeldState(*resumed.GetGame());
            if (a != b) {
                FAIL() << "frame " << straight.FrameCount() << ", the first after the resume:\n"
                       << SimTest::DumpDifferences(a, b);
            }
            compared = true;
        }
    }
    ASSERT_TRUE(compared) << "the game was not saved";
    EXPECT_FALSE(straight.Failed()) << straight.Error();
    EXPECT_FALSE(resumed.Failed()) << resumed.Error();
    const Ending a = EndingOf(straight.Summary());
    const Ending b = EndingOf(resumed.Summary());
    ASSERT_FALSE(a.when.empty()) << straight.Summary();
    EXPECT_EQ(b.when, a.when) << straight.Summary() << "\n" << resumed.Summary();
    EXPECT_LE(std::abs(b.delivered - a.delivered), 4) << straight.Summary() << "\n" << resumed.Summary();
    EXPECT_LE(std::abs(b.waiting - a.waiting), 2) << straight.Summary() << "\n" << resumed.Summary();
}

INSTANTIATE_TEST_SUITE_P(Scripts, ResumedGameTest,
                         ::testing::Values(ResumeCase{"london", "CLASSIC", 60}, ResumeCase{"paris", "CLASSIC", 60},
                                           ResumeCase{"berlin", "CLASSIC", 60}, ResumeCase{"osaka", "CLASSIC", 60},
                                           ResumeCase{"seoul", "CLASSIC", 60}, ResumeCase{"melbourne", "CLASSIC", 60},
                                           ResumeCase{"london", "EXTREME", 60}, ResumeCase{"paris", "EXTREME", 60},
                                           ResumeCase{"nyc", "EXTREME", 60}, ResumeCase{"seoul", "CLASSIC", 36},
                                           ResumeCase{"osaka", "CLASSIC", 84}, ResumeCase{"nyc", "EXTREME", 108}),
                         [](const ::testing::TestParamInfo<ResumeCase>& param) {
                             return std::string(param.param.city) + "_" + param.param.mode + "_" +
                                    std::to_string(param.param.saveHour);
                         });

} // namespace
