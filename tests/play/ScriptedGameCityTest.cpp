// A scripted game played on a city handed to the driver instead of a built-in one.

#include "play/ScriptedGame.h"

#include "TestSupport.h"
#include "content/CityDefinition.h"
#include "content/ThemeDatabase.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/Station.h"
#include "simulation/network/Line.h"
#include "text/LocaleDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Three fixed stations on a plain without water, and two lines that take the default trains.
constexpr const char* PlainCity =
    R"({"id": "plain", "lineCount": 2, "lines": [{}, {}], "theme": "tube", "trainDefinition": "default",
    "upgrades": {"initial": ["Line", "Line", "Locomotive", "Locomotive"], "unlocks": [[{"type": "Carriage"}]]},
    "stationSpawns": {"cooldown": 6, "schedule": [{"numDays": 2, "types": ["CIRCLE", "TRIANGLE"]}]},
    "stations": [{"tag": "west", "position": [-200, 0], "type": "CIRCLE"},
                 {"tag": "middle", "position": [0, 60], "type": "SQUARE"},
                 {"tag": "east", "position": [200, 0], "type": "TRIANGLE"}],
    "cityAreas": [{"paths": [{"points": [[-400, -300], [400, -300], [400, 300], [-400, 300]]}],
                   "stationSpawns": [{"type": "STANDARD"}]}]})";

struct ScriptedGameCityTest : ::testing::Test {
    GlobalStateGuard guard; // the user-made city loads the locales
    void SetUp() override {
        ScriptedGame::LoadContent();
        LocaleDatabase::Instance().Load();
    }

    static std::unique_ptr<CityDefinition> Plain() {
        return CityDefinition::FromUGC(JSON::ToDictionary(JSON::LoadFromString(PlainCity)), "folder", false, "/nowhere",
                                       "HASH");
    }
    static PlayScript Script(const std::string& text) {
        std::string error;
        std::optional<PlayScript> script = PlayScript::Parse(text, error);
        EXPECT_TRUE(script) << error;
        return script.value_or(PlayScript{});
    }
};

// The script names no city the game has; the given one is played, its tags are found, its lines are drawn, and a
// save of it resumes on the same definition.
TEST_F(ScriptedGameCityTest, PlaysTheGivenCityInPlaceOfTheScriptsOne) {
    std::unique_ptr<CityDefinition> city = Plain();
    ASSERT_TRUE(city);
    const CityDefinition* given = city.get();
    std::vector<std::string> lines;
    ScriptedGame player(Script(R"({"city": "atlantis", "mode": "ZEN", "seed": 5, "weeks": 1,
        "lines": [{"hour": 1, "stations": ["west", "middle", "east"]}]})"),
                        [&lines](const std::string& line) { lines.push_back(line); });
    ASSERT_TRUE(player.UseCity(std::move(city)));
    ASSERT_TRUE(player.Start()) << player.Error();
    ASSERT_EQ(&player.GetGame()->GetCity().Definition(), given);
    EXPECT_EQ(given->Id(), "folder-plain");
    while (player.Frame() && player.Now().hour < 30) {
    }
    ASSERT_FALSE(player.Failed()) << player.Error();
    const City& played = player.GetGame()->GetCity();
    ASSERT_EQ(played.LineCount(), 1);
    EXPECT_EQ(played.GetLine(0)->LiveLinkCount(), 2);
    EXPECT_GE(played.GetLine(0)->TrainCount(), 1);
    EXPECT_EQ(played.GetStationByTag("middle")->Position(), Vector2(0, 60));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "hour 1 line 0 through west middle east: 2 links, 1 trains"),
              lines.end());

    const std::vector<std::uint8_t> saved = player.Save();
    ASSERT_FALSE(saved.empty());
    const int hour = player.Now().hour;
    ASSERT_TRUE(player.Restore(saved)) << player.Error();
    EXPECT_EQ(&player.GetGame()->GetCity().Definition(), given);
    EXPECT_EQ(player.Now().hour, hour);
    EXPECT_EQ(player.GetGame()->GetCity().LineCount(), 1);
    EXPECT_TRUE(player.Frame());
}

// A city is taken before the start only; a refused one changes nothing.
TEST_F(ScriptedGameCityTest, TakesACityOnlyBeforeTheStart) {
    ScriptedGame player(Script(R"({"city": "london", "seed": 5})"), [](const std::string&) {});
    EXPECT_FALSE(player.UseCity(nullptr));
    ASSERT_TRUE(player.Start()) << player.Error();
    const CityDefinition* london = &player.GetGame()->GetCity().Definition();
    EXPECT_EQ(london->Id(), "london");
    std::unique_ptr<CityDefinition> late = Plain();
    ASSERT_TRUE(late);
    EXPECT_FALSE(player.UseCity(std::move(late)));
    EXPECT_EQ(&player.GetGame()->GetCity().Definition(), london);
    EXPECT_TRUE(player.Frame());
}

} // namespace
