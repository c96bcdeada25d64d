// A CLASSIC or EXTREME game saved and resumed goes on as the uninterrupted one: frame by frame beside it, the
// resumed game holds the same simulation state (every station, passenger, train and car) and prints the same
// lines from the resume on.

#include "play/ScriptedGame.h"

#include "TestSupport.h"
#include "simulation/SimulationStateDump.h"

#include <gtest/gtest.h>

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
    std::size_t savedAt = 0; // the resumed run's line count when it was saved; 0 before
    std::size_t straightAtSave = 0;
    bool straightRuns = true;
    bool resumedRuns = true;
    long long compared = 0;
    while (straightRuns || resumedRuns) {
        straightRuns = straightRuns && straight.Frame();
        resumedRuns = resumedRuns && resumed.Frame();
        if (savedAt == 0) {
            for (std::size_t i = 0; i < resumedLines.size(); ++i) {
                if (resumedLines[i].find(" saved ") != std::string::npos) {
                    savedAt = i + 1;
                    straightAtSave = straightLines.size();
                }
            }
        }
        // Every frame of the first game hours after the resume (where what the record held is used up), then
        // every 25th.
        const bool dumped = compared < 2000 || straight.FrameCount() % 25 == 0;
        if (savedAt != 0 && dumped && straightRuns && resumedRuns && straight.GetGame() && resumed.GetGame()) {
            const std::vector<std::string> a = SimTest::DumpSimulationState(*straight.GetGame());
            const std::vector<std::string> b = SimTest::DumpSimulationState(*resumed.GetGame());
            if (a != b) {
                FAIL() << "frame " << straight.FrameCount() << " (" << compared << " after the resume):\n"
                       << SimTest::DumpDifferences(a, b);
            }
        }
        if (savedAt != 0) {
            ++compared;
        }
    }
    ASSERT_NE(savedAt, 0u) << "the game was not saved";
    EXPECT_FALSE(straight.Failed()) << straight.Error();
    EXPECT_FALSE(resumed.Failed()) << resumed.Error();
    const std::vector<std::string> straightAfter(straightLines.begin() + static_cast<std::ptrdiff_t>(straightAtSave),
                                                 straightLines.end());
    const std::vector<std::string> resumedAfter(resumedLines.begin() + static_cast<std::ptrdiff_t>(savedAt),
                                                resumedLines.end());
    EXPECT_EQ(resumedAfter, straightAfter);
}

INSTANTIATE_TEST_SUITE_P(Scripts, ResumedGameTest,
                         ::testing::Values(ResumeCase{"london", "CLASSIC", 60}, ResumeCase{"paris", "CLASSIC", 60},
                                           ResumeCase{"berlin", "CLASSIC", 60}, ResumeCase{"osaka", "CLASSIC", 60},
                                           ResumeCase{"seoul", "CLASSIC", 60}, ResumeCase{"melbourne", "CLASSIC", 60},
                                           ResumeCase{"london", "EXTREME", 60}, ResumeCase{"paris", "EXTREME", 60},
                                           ResumeCase{"nyc", "EXTREME", 60}),
                         [](const ::testing::TestParamInfo<ResumeCase>& param) {
                             return std::string(param.param.city) + "_" + param.param.mode + "_" +
                                    std::to_string(param.param.saveHour);
                         });

} // namespace
