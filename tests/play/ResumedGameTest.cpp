// A CLASSIC or EXTREME game saved and resumed goes on as the uninterrupted one. Beside the uninterrupted game,
// every frame from the first after the resume, every station, train, car and passenger holds what it holds there
// (rates and coming spawns, reservations, boarding and leaving passengers, stop and boarding times, journeys and
// what the last route search found), but for the impatient passengers' shout counts (their sounds are scheduled
// afresh); and the resumed game prints the same lines to the same summary.

#include "play/ScriptedGame.h"

#include "TestSupport.h"
#include "simulation/SimulationStateDump.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ResumeCase {
    const char* city;
    const char* mode;
    int saveHour;
    friend void PrintTo(const ResumeCase& c, std::ostream* out) {
        *out << c.city << " " << c.mode << " saved at hour " << c.saveHour;
    }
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

// The dump but for the impatient passengers' shout counts: a shout is counted as the station's hourly sounds call
// it, and a resumed station calls the hour it resumed in once more, so the count may run one ahead of the
// uninterrupted game's. It sets only whether the passenger shouts again at the next hour.
std::vector<std::string> ComparedState(const Game& game) {
    std::vector<std::string> state = SimTest::DumpSimulationState(game);
    for (std::string& line : state) {
        const std::size_t at = line.find(" complaints ");
        if (at != std::string::npos) {
            line.erase(at, line.find(' ', at + 12) - at);
        }
    }
    return state;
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

// Nine scripts (six CLASSIC, three EXTREME), each saved at four hours: early, with the third line just drawn,
// and later with passengers riding and waiting everywhere.
std::vector<ResumeCase> Cases() {
    const std::pair<const char*, const char*> scripts[] = {
        {"london", "CLASSIC"}, {"paris", "CLASSIC"}, {"berlin", "CLASSIC"}, {"osaka", "CLASSIC"},  {"seoul", "CLASSIC"},
        {"melbourne", "CLASSIC"}, {"london", "EXTREME"}, {"paris", "EXTREME"}, {"nyc", "EXTREME"},
    };
    std::vector<ResumeCase> cases;
    for (const auto& [city, mode] : scripts) {
        for (int hour : {36, 60, 84, 108}) {
            cases.push_back({city, mode, hour});
        }
    }
    return cases;
}

struct ResumedGameTest : ::testing::TestWithParam<ResumeCase> {
    GlobalStateGuard guard;
    void SetUp() override { ScriptedGame::LoadContent(); }
};

TEST_P(ResumedGameTest, GoesOnAsTheUninterruptedGame) {
    std::string error;
    std::optional<PlayScript> resumedScript = PlayScript::Parse(ScriptText(GetParam()), error);
    ASSERT_TRUE(resumedScript) << error;
    PlayScript straightScript = *resumedScript;
    straightScript.saveHour.reset();

    std::vector<std::string> straightLines;
    std::vector<std::string> resumedLines;
    ScriptedGame straight(straightScript, [&straightLines](const std::string& line) { straightLines.push_back(line); });
    ScriptedGame resumed(*resumedScript, [&resumedLines](const std::string& line) { resumedLines.push_back(line); });
    ASSERT_TRUE(straight.Start()) << straight.Error();
    ASSERT_TRUE(resumed.Start()) << resumed.Error();
    bool straightRuns = true;
    bool resumedRuns = true;
    int savedAt = -1; // the resumed game's line that tells of the save
    int compared = 0;
    while (straightRuns && resumedRuns) {
        const std::size_t printed = resumedLines.size();
        straightRuns = straight.Frame();
        resumedRuns = resumed.Frame();
        for (std::size_t i = printed; savedAt < 0 && i < resumedLines.size(); ++i) {
            if (resumedLines[i].find(" saved ") != std::string::npos) {
                savedAt = static_cast<int>(i);
            }
        }
        // Every frame from the first after the resume: the whole simulation state, to the bit.
        if (savedAt >= 0 && straightRuns && resumedRuns) {
            const std::vector<std::string> a = ComparedState(*straight.GetGame());
            const std::vector<std::string> b = ComparedState(*resumed.GetGame());
            if (a != b) {
                FAIL() << "frame " << straight.FrameCount() << ", " << compared << " after the resume:\n"
                       << SimTest::DumpDifferences(a, b);
            }
            ++compared;
        }
    }
    ASSERT_GE(savedAt, 0) << "the game was not saved";
    EXPECT_EQ(straightRuns, resumedRuns) << "one game ended before the other";
    EXPECT_FALSE(straight.Failed()) << straight.Error();
    EXPECT_FALSE(resumed.Failed()) << resumed.Error();
    // The same lines, the save's own but, from the first to the summary.
    resumedLines.erase(resumedLines.begin() + savedAt);
    EXPECT_EQ(resumedLines, straightLines);
    const Ending a = EndingOf(straight.Summary());
    ASSERT_FALSE(a.when.empty()) << straight.Summary();
    EXPECT_EQ(resumed.Summary(), straight.Summary());
}

INSTANTIATE_TEST_SUITE_P(Scripts, ResumedGameTest,
                         ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ResumeCase>& param) {
                             return std::string(param.param.city) + "_" + param.param.mode + "_" +
                                    std::to_string(param.param.saveHour);
                         });

} // namespace
