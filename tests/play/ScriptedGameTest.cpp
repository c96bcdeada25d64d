#include "framework/KQRandom.h"
#include "play/ScriptedGame.h"

#include "TestSupport.h"
#include "base/BinaryReader.h"
#include "engine/Engine.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/GameScreens.h"
#include "simulation/common/SimulationAudio.h"
#include "simulation/network/AssetDatabase.h"
#include "simulation/network/Line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// ---- Reading scripts ----

TEST(PlayScript, ReadsEveryKeyAndOrdersTheStepsByHour) {
    std::string error;
    auto script = PlayScript::Parse(R"({"city": "paris", "mode": "ZEN", "seed": 4294967295, "weeks": 100,
        "lines": [{"hour": 30, "stations": [1, "north"]}, {"stations": [2, 3, 4]}],
        "speed": [{"hour": 5, "speed": "double"}, {"speed": "single"}],
        "offer": ["Carriage", "Locomotive"], "save": 84})",
                                    error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(script->city, "paris");
    EXPECT_EQ(script->mode, GameMode::ZEN);
    EXPECT_EQ(script->seed, 4294967295u);
    EXPECT_EQ(script->weeks, 100);
    ASSERT_EQ(script->lines.size(), 2u);
    EXPECT_EQ(script->lines[0].hour, 0); // the step without an hour comes first
    EXPECT_EQ(script->lines[0].stations.size(), 3u);
    EXPECT_EQ(script->lines[1].hour, 30);
    EXPECT_EQ(script->lines[1].stations[0].id, 1);
    EXPECT_EQ(script->lines[1].stations[1].tag, "north");
    ASSERT_EQ(script->speeds.size(), 2u);
    EXPECT_FALSE(script->speeds[0].isDouble);
    EXPECT_TRUE(script->speeds[1].isDouble);
    EXPECT_EQ(script->offerPreference, (std::vector<AssetType>{AssetType::Carriage, AssetType::Locomotive}));
    EXPECT_EQ(script->saveHour, 84);

    auto defaults = PlayScript::Parse("{}", error);
    ASSERT_TRUE(defaults) << error;
    EXPECT_EQ(defaults->city, "london");
    EXPECT_EQ(defaults->mode, GameMode::CLASSIC);
    EXPECT_FALSE(defaults->saveHour);
    EXPECT_FALSE(defaults->UsesAchievements());

    // The achievement keys: any of them has the run judge achievements.
    auto achievements = PlayScript::Parse(R"({"challenge": "london3", "bests": {"london": 1200, "paris": 0}})", error);
    ASSERT_TRUE(achievements) << error;
    EXPECT_EQ(achievements->challenge, "london3");
    EXPECT_EQ(achievements->bests,
              (std::vector<std::pair<std::string, int>>{{"london", 1200}, {"paris", 0}}));
    EXPECT_TRUE(achievements->UsesAchievements());
}

TEST(PlayScript, RefusesABadScriptSayingWhatIsWrong) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"", "not valid JSON"},
        {"[1, 2]", "must be an object"},
        {R"({"cty": "london"})", "unknown key \"cty\""},
        {R"({"city": 5})", "city must be a text"},
        {R"({"city": ""})", "city must not be empty"},
        {R"({"mode": "FAQ"})", "mode must be"},
        {R"({"mode": "classic"})", "mode must be"},
        {R"({"seed": -1})", "seed must be between"},
        {R"({"seed": 4294967296})", "seed must be between"},
        {R"({"seed": 1.5})", "seed must be a whole number"},
        {R"({"weeks": 0})", "weeks must be between 1 and 1000"},
        {R"({"weeks": 1001})", "weeks must be between"},
        {R"({"lines": {}})", "lines must be a list"},
        {R"({"scenario": ""})", "scenario must not be empty"},
        {R"({"scenario": 3})", "scenario"},
        {R"({"lines": [5]})", "lines[0] must be an object"},
        {R"({"lines": [{"stations": [1]}]})", "must name 2 to 64 stations"},
        {R"({"lines": [{"hour": 1}]})", "lines[0].stations must be a list"},
        {R"({"lines": [{"stations": [1, -2]}]})", "lines[0].stations[1] must be between"},
        {R"({"lines": [{"stations": [1, ""]}]})", "empty tag"},
        {R"({"lines": [{"stations": [1, 2], "hour": -1}]})", "lines[0].hour must be between"},
        {R"({"lines": [{"stations": [1, 2], "colour": 1}]})", "unknown key \"colour\""},
        {R"({"speed": [{"hour": 1}]})", "speed[0].speed must be"},
        {R"({"speed": [{"speed": "triple"}]})", "speed[0].speed must be"},
        {R"({"offer": ["None"]})", "offer[0] is not an upgrade kind"},
        {R"({"offer": ["Rocket"]})", "offer[0] is not an upgrade kind"},
        {R"({"offer": "Line"})", "offer must be a list"},
        {R"({"save": "later"})", "save must be a whole number"},
        // Numbers too large for any field are out of range, whether the JSON layer holds them or not.
        {R"({"weeks": 99999999999999999999})", "the script holds a number out of range"},
        {R"({"seed": -99999999999999999999})", "the script holds a number out of range"},
        {R"({"save": 1e400})", "the script holds a number out of range"},
        {R"({"weeks": 1e300})", "weeks must be between 1 and 1000"},
        {R"({"seed": 9223372036854775807})", "seed must be between 0 and 4294967295"},
        {R"({"weeks": 2.5})", "weeks must be a whole number"},
        {R"({"achievements": 1})", "achievements must be true or false"},
        {R"({"challenge": ""})", "challenge must not be empty"},
        {R"({"bests": [1200]})", "bests must be an object"},
        {R"({"bests": {"london": -1}})", "bests[\"london\"] must be between 0 and 1000000000"},
        {R"({"bests": {"": 5}})", "bests names a city with an empty id"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(PlayScript::Parse(c.text, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // Past every bound: more lines than allowed, and nesting deeper than the reader takes.
    std::string many = R"({"lines": [)";
    for (int i = 0; i <= PlayScript::MaxLines; ++i) {
        many += std::string(i ? "," : "") + R"({"stations": [1, 2]})";
    }
    many += "]}";
    std::string error;
    EXPECT_FALSE(PlayScript::Parse(many, error));
    EXPECT_NE(error.find("at most 64 lines"), std::string::npos) << error;
    EXPECT_FALSE(PlayScript::Parse(std::string(100000, '['), error));
    EXPECT_NE(error.find("deeper than"), std::string::npos) << error;
}

// A scenario is played on its own city, which the script may leave out.
TEST(PlayScript, AScenarioTakesItsOwnCityWhenTheScriptNamesNone) {
    std::string error;
    auto script = PlayScript::Parse(R"({"scenario": "tutorial"})", error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(script->city, "tutorial");
    auto named = PlayScript::Parse(R"({"scenario": "tutorial", "city": "london"})", error);
    ASSERT_TRUE(named) << error;
    EXPECT_EQ(named->city, "london"); // refused when played
}

// ---- Playing ----

struct ScriptedGameTest : ::testing::Test {
    GlobalStateGuard guard;
    void SetUp() override { ScriptedGame::LoadContent(); }

    // Every line the run prints.
    static std::vector<std::string> Play(const PlayScript& script) {
        std::vector<std::string> lines;
        ScriptedGame player(script, [&lines](const std::string& line) { lines.push_back(line); });
        EXPECT_TRUE(player.Run()) << player.Error();
        return lines;
    }
    static PlayScript Parse(const std::string& text) {
        std::string error;
        auto script = PlayScript::Parse(text, error);
        EXPECT_TRUE(script) << error;
        return script.value_or(PlayScript{});
    }
};

// Without lines the stations fill up and the game ends; the run is the same every time, prints a line per day
// with the hour rising by 24, and puts back what it installed.
TEST_F(ScriptedGameTest, AGameWithoutLinesEndsTheSameWayEveryTime) {
    IGameScreenFactory* factory = GameScreens::InstalledFactory();
    ISimulationAudio* audio = SimulationAudio::Installed();
    IAudioOutput* output = &Engine::Get().Audio();
    const std::mt19937_64 shared = KQRandom::State();
    const int frameCount = Engine::Get().Time().FrameCount();
    const PlayScript script = Parse(R"({"seed": 7, "weeks": 6,
                                        "speed": [{"hour": 2, "speed": "double"}]})");
    const std::vector<std::string> first = Play(script);
    EXPECT_EQ(Play(script), first);
    EXPECT_EQ(GameScreens::InstalledFactory(), factory);
    EXPECT_EQ(SimulationAudio::Installed(), audio);
    EXPECT_EQ(&Engine::Get().Audio(), output);
    EXPECT_TRUE(KQRandom::State() == shared);
    EXPECT_EQ(Engine::Get().Time().FrameCount(), frameCount);

    ASSERT_GE(first.size(), 4u);
    EXPECT_EQ(first.front(), "start london CLASSIC seed 7 weeks 6");
    EXPECT_EQ(first[1], "day 0 hour 0 stations 3 waiting 0 delivered 0 score 0");
    EXPECT_EQ(first.back().rfind("summary: game over ", 0), 0u) << first.back();
    int days = 0;
    int previousHour = -24;
    bool sawSpeed = false;
    for (const std::string& line : first) {
        sawSpeed = sawSpeed || line == "hour 2 speed double";
        int day = 0;
        int hour = 0;
        if (std::sscanf(line.c_str(), "day %d hour %d", &day, &hour) == 2) {
            EXPECT_EQ(day, days);
            EXPECT_EQ(hour, previousHour + 24);
            previousHour = hour;
            ++days;
        }
    }
    EXPECT_TRUE(sawSpeed);
    EXPECT_GT(days, 3);

    // Another seed plays another game.
    PlayScript other = script;
    other.seed = 8;
    EXPECT_NE(Play(other), first);
}

// A city the game does not have, a name that reaches outside the cities' folder, and a scenario on another city
// than its own are refused before anything is installed, each saying why.
TEST_F(ScriptedGameTest, RefusesAnUnknownCityOrAScenarioOnAnotherCity) {
    struct Case {
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {R"({"city": "atlantis"})", "error: no city \"atlantis\" (the cities are auckland, barcelona, "},
        {R"({"city": "../Cities/london"})", "error: no city \"../Cities/london\" (the cities are "},
        {R"({"city": "london", "scenario": "tutorial"})",
         "error: the scenario \"tutorial\" plays only on its own city \"tutorial\", not on \"london\""},
        {R"({"scenario": "nothing"})", "error: no scenario \"nothing\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::vector<std::string> lines;
        ScriptedGame player(Parse(c.script), [&lines](const std::string& line) { lines.push_back(line); });
        EXPECT_FALSE(player.Run());
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind(c.error, 0), 0u) << lines[0];
        EXPECT_EQ(player.GetGame(), nullptr);
    }
    // The list names every city a script can play, the scenario's own among them.
    std::vector<std::string> lines;
    ScriptedGame player(Parse(R"({"city": "atlantis"})"), [&lines](const std::string& line) { lines.push_back(line); });
    EXPECT_FALSE(player.Run());
    ASSERT_EQ(lines.size(), 1u);
    for (const char* id : {", london, ", ", paris, ", ", tutorial, ", ", washingtondc)"}) {
        EXPECT_NE(lines[0].find(id), std::string::npos) << lines[0];
    }
}

// Three lines drawn through the line builder at their hours; at the week's start the offer is answered by the
// script's preference, what it grants reaches the inventory, and the trains among it go onto the lines.
TEST_F(ScriptedGameTest, DrawsTheLinesAndPlacesTheOfferedUpgrades) {
    PlayScript script = Parse(R"({"seed": 20260101, "weeks": 2, "offer": ["Carriage"],
        "lines": [{"hour": 1, "stations": [1, 2]}, {"hour": 1, "stations": [2, 3]}, {"hour": 30, "stations": [1, 3]},
                  {"hour": 40, "stations": [1, 99]}]})");
    std::vector<std::string> lines;
    ScriptedGame player(script, [&lines](const std::string& line) { lines.push_back(line); });
    ASSERT_TRUE(player.Start());
    const Veldra::AssetDatabase& assets = player.GetGame()->Assets();
    const int carriagesBefore = assets.GetTotalAssets(AssetType::Carriage);
    while (player.Frame() && player.Now().hour < 24 * 7 + 1) {
    }
    ASSERT_FALSE(player.Failed()) << player.Error();
    auto has = [&lines](const std::string& text) { return std::find(lines.begin(), lines.end(), text) != lines.end(); };
    EXPECT_TRUE(has("hour 1 line 0 through 1 2: 1 links, 1 trains"));
    EXPECT_TRUE(has("hour 1 line 1 through 2 3: 1 links, 1 trains"));
    EXPECT_TRUE(has("hour 30 line 2 through 1 3: 1 links, 1 trains"));
    EXPECT_EQ(player.Now().lines, 3);
    // The fourth line names a station that has not opened: it waits, saying so once.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "hour 40 line through 1 99 waits for station 99 to open"), 1);
    int carriages = 0;
    int locomotives = 0;
    for (const std::string& line : lines) {
        int count = 0;
        char kind[32] = {};
        if (std::sscanf(line.c_str(), "hour %*d offer: took %d %31s", &count, kind) == 2) {
            (std::string(kind) == "Carriage"     ? carriages
             : std::string(kind) == "Locomotive" ? locomotives
                                                 : count) += count;
        }
    }
    EXPECT_GT(carriages, 0);
    EXPECT_GT(locomotives, 0);
    EXPECT_EQ(assets.GetTotalAssets(AssetType::Carriage), carriagesBefore + carriages);
    EXPECT_EQ(player.GetGame()->PendingAssetCount(), 0);
    // The carriage went onto a line; the train is kept for the line that still waits for its station.
    EXPECT_EQ(assets.GetAvailableAssets(AssetType::Carriage), 0);
    EXPECT_EQ(assets.GetAvailableAssets(AssetType::Locomotive), 1);
}

} // namespace

// The end-to-end game of the suite's scripts, watched from inside: once its lines run, passengers are delivered
// every day, and the trains and carriages taken at the week's start run on the lines.
TEST_F(ScriptedGameTest, ALondonGameWithThreeLinesDeliversEveryDayAndGrowsFromTheOffer) {
    std::ifstream file(TestSourceRoot() / "tests/play/london-classic.json");
    std::stringstream text;
    text << file.rdbuf();
    PlayScript script = Parse(text.str());
    ScriptedGame player(script, [](const std::string&) {});
    ASSERT_TRUE(player.Start());
    int day = 0;
    int deliveredAtDayStart = 0;
    int trainsAtWeekStart = -1;
    while (player.Frame()) {
        const ScriptedGame::Snapshot now = player.Now();
        if (now.day != day) {
            if (day >= 1) { // the lines are drawn at hour 1 and 30
                EXPECT_GT(now.delivered, deliveredAtDayStart) << "nobody delivered on day " << day;
            }
            day = now.day;
            deliveredAtDayStart = now.delivered;
        }
        if (trainsAtWeekStart < 0 && now.hour == 24 * 7 - 7) {
            trainsAtWeekStart = 0;
            for (int i = 0; i < player.GetGame()->GetCity().LineCount(); ++i) {
                trainsAtWeekStart += player.GetGame()->GetCity().GetLine(i)->TrainCount();
            }
        }
    }
    ASSERT_FALSE(player.Failed()) << player.Error();
    EXPECT_GE(day, 6);
    EXPECT_EQ(trainsAtWeekStart, 3);
    int trains = 0;
    int carriages = 0;
    for (int i = 0; i < player.GetGame()->GetCity().LineCount(); ++i) {
        const Line& line = *player.GetGame()->GetCity().GetLine(i);
        trains += line.TrainCount();
        carriages += line.CarriageCount();
    }
    EXPECT_GT(trains + carriages, trainsAtWeekStart) << "the week's upgrades are not on the lines";
}

// A game resumed from its record holds all that the record held: written again at once, it gives the same
// record (but for the moment of writing), frame after frame while the game runs. Two lines share a station here,
// so that a line's tracks follow another's and the trains stand on welded corners.
TEST_F(ScriptedGameTest, AResumedGameWritesTheRecordItCameFrom) {
    PlayScript script = Parse(R"({"seed": 20260101, "weeks": 1, "speed": [{"hour": 0, "speed": "double"}],
        "lines": [{"hour": 1, "stations": [1, 2, 3]}, {"hour": 30, "stations": [4, 2, 5]},
                  {"hour": 60, "stations": [6, 1, 7]}]})");
    ScriptedGame player(script, [](const std::string&) {});
    ASSERT_TRUE(player.Start());
    // The frame clock of the run's engine moves with the game's frames, as the host moves it; the process's
    // stays where it was.
    const int processFrame = Engine::Get().Time().FrameCount();
    const int firstFrame = player.EngineContext().Time().FrameCount();
    ASSERT_TRUE(player.Frame());
    EXPECT_EQ(player.EngineContext().Time().FrameCount(), firstFrame + 1);
    EXPECT_EQ(Engine::Get().Time().FrameCount(), processFrame);
    // A run not started has no game to put a record in: it refuses, saying so.
    ScriptedGame unstarted(script, [](const std::string&) {});
    EXPECT_FALSE(unstarted.Restore(player.Save()));
    EXPECT_EQ(unstarted.Error(), "the run has not started");
    // The record's header: version (4 bytes), length (8), then the time it was written.
    auto body = [](const std::vector<std::uint8_t>& bytes) {
        BinaryReader reader(bytes.data(), bytes.size());
        reader.ReadInt32();
        reader.ReadInt64();
        reader.ReadString();
        return std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(reader.Position()), bytes.end());
    };
    int checked = 0;
    while (player.Frame() && player.Now().hour < 160) {
        if (player.FrameCount() % 7 != 0) {
            continue;
        }
        const std::vector<std::uint8_t> saved = player.Save();
        ASSERT_TRUE(player.Restore(saved)) << player.Error();
        ASSERT_EQ(body(player.Save()), body(saved)) << "at hour " << player.Now().hour;
        ++checked;
    }
    ASSERT_FALSE(player.Failed()) << player.Error();
    EXPECT_GT(checked, 100);
    EXPECT_EQ(player.Now().lines, 3);
}

// A London classic game and a Paris zen game that is saved and resumed on the way.
static std::array<PlayScript, 2> TwoGameScripts() {
    return {ScriptedGameTest::Parse(R"({"seed": 20260101, "weeks": 2, "speed": [{"hour": 0, "speed": "double"}],
                  "offer": ["Locomotive", "Carriage", "Line"],
                  "lines": [{"hour": 1, "stations": [1, 2]}, {"hour": 1, "stations": [2, 3]},
                            {"hour": 30, "stations": [1, 3]}]})"),
            ScriptedGameTest::Parse(R"({"city": "paris", "mode": "ZEN", "seed": 77, "weeks": 2, "save": 50,
                  "offer": ["Carriage", "Line", "Locomotive"],
                  "lines": [{"hour": 2, "stations": [1, 2, 3]}, {"hour": 40, "stations": [3, 4]}]})")};
}

// Two games in one process, on one thread, taking turns frame by frame: each prints exactly what it prints when
// played alone, so neither draws the other's random numbers, asks the other's route search, hears the other's
// sounds or touches or reads the other's audio clock. One of them is saved and resumed on the way.
TEST_F(ScriptedGameTest, TwoGamesTakingTurnsPlayAsEachPlaysAlone) {
    const std::array<PlayScript, 2> scripts = TwoGameScripts();
    const std::vector<std::string> alone[2] = {Play(scripts[0]), Play(scripts[1])};
    ASSERT_NE(alone[0], alone[1]);

    std::vector<std::string> together[2];
    ScriptedGame first(scripts[0], [&together](const std::string& line) { together[0].push_back(line); });
    ScriptedGame second(scripts[1], [&together](const std::string& line) { together[1].push_back(line); });
    ASSERT_TRUE(first.Start()) << first.Error();
    ASSERT_TRUE(second.Start()) << second.Error();
    bool firstRuns = true;
    bool secondRuns = true;
    while (firstRuns || secondRuns) {
        firstRuns = firstRuns && first.Frame();
        secondRuns = secondRuns && second.Frame();
    }
    EXPECT_FALSE(first.Failed()) << first.Error();
    EXPECT_FALSE(second.Failed()) << second.Error();
    EXPECT_EQ(together[0], alone[0]);
    EXPECT_EQ(together[1], alone[1]);
}

// The same two games on two threads at once, three times over: each prints exactly what it prints alone, so
// neither moves the other's frame clock or shares a pool, builder, counter or audio manager with it (also run
// under ThreadSanitizer by the tsan preset).
TEST_F(ScriptedGameTest, TwoGamesOnTwoThreadsPlayAsEachPlaysAlone) {
    const std::array<PlayScript, 2> scripts = TwoGameScripts();
    const std::vector<std::string> alone[2] = {Play(scripts[0]), Play(scripts[1])};
    ASSERT_NE(alone[0], alone[1]);
    for (int round = 0; round < 3; ++round) {
        std::vector<std::string> together[2];
        std::thread first([&] { together[0] = Play(scripts[0]); });
        std::thread second([&] { together[1] = Play(scripts[1]); });
        first.join();
        second.join();
        EXPECT_EQ(together[0], alone[0]) << "round " << round;
        EXPECT_EQ(together[1], alone[1]) << "round " << round;
    }
}

// Looping lines drawn through the gesture, and a carriage put on one of them while a link of the loop waited for
// its tracks: the cars are placed without a failed assertion (the chord walk once ran off the provisional piece).
TEST_F(ScriptedGameTest, ACarriageOnALoopWhoseTracksWaitToBeLaidIsPlacedWithoutAnAssertion) {
    LogCapture log;
    const PlayScript script = Parse(R"({"city": "berlin", "mode": "CLASSIC", "seed": 11, "weeks": 8,
        "offer": ["Carriage", "Locomotive", "Line"],
        "lines": [{"hour": 1, "stations": [1, 2, 3, 1]}, {"hour": 30, "stations": [1, 3, 4, 5, 1]},
                  {"hour": 80, "stations": [2, 5, 6, 2]}]})");
    const std::vector<std::string> lines = Play(script);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("Carriage on line 0") != std::string::npos; }));
    EXPECT_FALSE(log->Contains("Assertion failed!"));
}
