/*
 * Checks how FromUGC turns the JSON of a user-made city into a definition. It fills gaps and
 * replaces unusable values with defaults, logging messages on the way, and gives no city when
 * something essential is missing. The tests add keys to a minimal text through Ugc, then compare
 * the fields and the log lines, whose common prefix is added by Line. The last test reads
 * transition paths on their own and sets the forgiving user-made reader beside the one for
 * built-in content.
 */
#include "content/CityDefinition.h"

#include "TestSupport.h"
#include "content/ThemeDatabase.h"
#include "content/TransitionDefinition.h"
#include "framework/FPath.h"
#include "text/LocaleDatabase.h"

#include <gtest/gtest.h>

namespace {

// Added text must begin with a comma, as it follows the minimal keys directly. A key given again
// replaces the minimal one: ', "lineCount": 10' makes the 3 a 10.
std::unique_ptr<CityDefinition> Ugc(const std::string& extra, const std::string& base = "") {
    ThemeDatabase::Instance().Load();
    LocaleDatabase::Instance().Load();
    std::string text = R"({"lineCount": 3, "theme": "tube", "trainDefinition": "default",
        "upgrades": {"unlocks": [[{"type": "Carriage"}]]},
        "stationSpawns": {"schedule": [{"types": ["circle"]}]})" +
                       base + extra + "}";
    // The folder name, path and fingerprint are fixed, so the tests can foretell the id "folder-",
    // the leaderboard name "ugc-folder-HASH" and the item content "/nowhere".
    return CityDefinition::FromUGC(JSON::ToDictionary(JSON::LoadFromString(text)), "folder", false, "/nowhere", "HASH");
}

constexpr std::string_view P = "CityDefinition.FromUGC: ";

std::string Line(std::string_view text) {
    return std::string(P) + std::string(text);
}

} // namespace

TEST(CityDefinitionUgc, AMinimalFileLoadsWithDefaults) {
    GlobalStateGuard globals;
    // Made before the city is read, since the messages checked at the end come from that call.
    LogCapture log;
    auto city = Ugc("");
    ASSERT_TRUE(city);
    EXPECT_TRUE(city->IsUgc());
    EXPECT_EQ(city->Id(), "folder-");
    EXPECT_EQ(city->LeaderboardName(), "ugc-folder-HASH");
    EXPECT_EQ(city->NameId(), StringId::UGC_DEFAULT);
    EXPECT_FLOAT_EQ(city->StartZoom(), 1.2f);
    EXPECT_FLOAT_EQ(city->EndZoom(), 0.8f);
    EXPECT_EQ(city->ZoomDuration(), 69);
    EXPECT_EQ(city->StationCapacity(), 6);
    EXPECT_EQ(city->InterchangeCapacity(), 18);
    // The text has no "initial" list, so the nine default upgrades are used.
    EXPECT_EQ(city->InitialUpgrades().size(), 9u);
    EXPECT_EQ(city->ObstacleCount(), 0);
    EXPECT_FALSE(city->GetObstacleHull());
    EXPECT_EQ(city->CityAreaCount(), 0);
    EXPECT_EQ(city->StationSpawnCooldown(), 6);
    EXPECT_EQ(city->CrossingStyle(), CrossingStyle::Tunnel);
    // The map exists although the text names no paths, unlike in a compiled city without any.
    ASSERT_TRUE(city->Transitions());
    EXPECT_TRUE(log->Contains(Line("Loading folder- from JSON.")));
    EXPECT_TRUE(
        log->Contains(Line("Failed to find \"upgrades\".\"initial\" dictionary. Using default initial upgrades.")));
    EXPECT_TRUE(log->Contains(Line("Could not find \"stationSpawns\".\"special\" dictionary.")));
    // Missing city areas are reported but not fatal: the city loads even though no station could
    // spawn in it.
    EXPECT_TRUE(log->Contains(Line("Failed to load any valid city areas. Stations will not be able to spawn.")));
}

TEST(CityDefinitionUgc, FatalProblemsGiveNoCity) {
    GlobalStateGuard globals;
    struct Case {
        std::string json;
        std::string line;
    };
    // Each text fails at the thing its message names, though several lack more than that, such as
    // a schedule. The last asks for 25 lines, more than its theme has colours for.
    const Case cases[] = {
        {R"({"theme": "tube", "upgrades": {"unlocks": [[{"type": "Carriage"}]]}})", "Failed to find \"lineCount\"."},
        {R"({"lineCount": 3, "theme": "tube"})", "Failed to find \"upgrades\" dictionary in city.json"},
        {R"({"lineCount": 3, "theme": "tube", "upgrades": {}})", "Failed to find \"upgrades\".\"unlocks\" dictionary."},
        {R"({"lineCount": 3, "theme": "tube", "upgrades": {"unlocks": [[{"type": "Nope"}]]}})",
         "Failed to find any valid upgrades in unlock array 0."},
        {R"({"lineCount": 3, "theme": "tube", "trainDefinition": "default", "upgrades": {"unlocks": [[{"type": "Carriage"}]]}})",
         "Failed to load any valid schedules."},
        {R"({"lineCount": 25, "theme": "tutorial", "upgrades": {"unlocks": [[{"type": "Carriage"}]]}})",
         "Failed to find enough line colours for city folder- in theme tutorial."},
    };
    ThemeDatabase::Instance().Load();
    for (const Case& c : cases) {
        // A new capture for each case, so that a line logged by an earlier one can't satisfy the
        // check.
        LogCapture log;
        auto city =
            CityDefinition::FromUGC(JSON::ToDictionary(JSON::LoadFromString(c.json)), "folder", false, "", "HASH");
        EXPECT_FALSE(city) << c.json;
        EXPECT_TRUE(log->Contains(Line(c.line))) << c.line;
    }
    // An error while reading is caught and logged.
    LogCapture log;
    // A station entry has to be more than a bare number. The error this raises stays inside
    // FromUGC, so the caller sees a null city and no exception.
    EXPECT_FALSE(Ugc(R"(, "stations": [5])"));
    EXPECT_TRUE(log->Contains(Line("Encountered an unexpected error loading UGC city:")));
    // Text that is no dictionary arrives here as an empty optional, which is accepted as input and
    // gives no city.
    EXPECT_FALSE(CityDefinition::FromUGC(std::nullopt, "folder", false, "", "HASH"));
}

TEST(CityDefinitionUgc, OutOfRangeValuesFallBackWithTheirMessages) {
    GlobalStateGuard globals;
    LogCapture log;
    auto city = Ugc(R"(, "lineCount": -2, "crossingStyle": "bridge", "stationCapacity": 0, "interchangeCapacity": 4,
        "zoom": {"start": 0, "delay": -2, "duration": 0}, "fade": {"offset": -1},
        "stationSpawns": {"schedule": [{"types": ["circle"]}], "special": ["cross", "teleport", "STAR"], "cooldown": -3})");
    ASSERT_TRUE(city);
    // Raised to the lowest allowed value and not to a default: -2 becomes 1, and the city still
    // loads.
    EXPECT_EQ(city->LineCount(), 1);
    EXPECT_TRUE(log->Contains(Line("\"lineCount\" cannot be below 1.")));
    EXPECT_EQ(city->CrossingStyle(), CrossingStyle::Tunnel);
    EXPECT_EQ(city->StationCapacity(), 6);
    EXPECT_TRUE(log->Contains(Line("Station capacity cannot be less than or equal to 0.")));
    EXPECT_TRUE(log->Contains(Line("Interchange capacity should not be lower than or equal to station capacity.")));
    // An unusable value and a missing one lead to different results: a start zoom of 0 becomes
    // 1.0, while a file without it gets 1.2. The duration likewise becomes 1 here, not 69.
    EXPECT_FLOAT_EQ(city->StartZoom(), 1.0f);
    EXPECT_TRUE(log->Contains(Line("Start zoom value cannot be less than or equal to 0.")));
    EXPECT_EQ(city->ZoomDelay(), 0);
    EXPECT_EQ(city->ZoomDuration(), 1);
    EXPECT_FLOAT_EQ(city->FadeOffset(), 1.0f);
    // Upper and lower case are both accepted. The unknown "teleport" is replaced where it stands,
    // so the list keeps its length and order.
    EXPECT_EQ(city->SpecialStationSpawns(),
              (std::vector<StationType>{StationType::CROSS, StationType::PENTAGON, StationType::STAR}));
    EXPECT_TRUE(log->Contains(Line("teleport is not a valid type of special station. Defaulted to \"PENTAGON\". Valid "
                                   "types are \"PENTAGON\", \"DIAMOND\", \"STAR\", \"CROSS\", \"EGG\", \"GEM\", and "
                                   "\"WEDGE\".")));
    EXPECT_EQ(city->StationSpawnCooldown(), 0);
    EXPECT_TRUE(log->Contains(Line("Station spawn cooldown cannot be less than 0.")));
}

TEST(CityDefinitionUgc, LinesPreviewAndObstacles) {
    GlobalStateGuard globals;
    LogCapture log;
    auto city = Ugc(R"(, "lineCount": 10, "lines": [{"allowedTrains": ["Locomotive", "Ferry", "Warp"]}],
        "preview": {"window": {"position": [10, 20], "size": [300, 100]}},
        "obstacles": [{"points": [[0,0],[100,0],[100,100],[0,100]]}],
        "transitions": [{"id": "menu-game", "points": [[0,0],[0,0],[5,5],[0,0]]}])");
    ASSERT_TRUE(city);
    ASSERT_TRUE(city->MaxLocomotivesPerLine());
    // Index 9 is the tenth line. It has no entry in "lines", so it shows the default of one
    // locomotive.
    EXPECT_EQ(city->MaxLocomotivesPerLine()->at(9), 1);
    // The two refused names are dropped and the valid one beside them is kept.
    EXPECT_EQ(city->AllowedTrains().at(0), std::vector<AssetType>{AssetType::Locomotive});
    EXPECT_TRUE(
        log->Contains(Line("Ferry is not a valid type of allowed asset. Valid types are \"Line\", \"Locomotive\", "
                           "\"Shinkansen\", \"Tram\", \"Carriage\", \"Interchange\", and \"Crossing\".")));
    EXPECT_TRUE(log->Contains(Line("Warp is not a valid type of allowed asset.")));
    EXPECT_TRUE(log->Contains(Line("Failed to parse line dictionary for line 1. Defaults will be used.")));
    EXPECT_TRUE(
        log->Contains(Line("City \"lineCount\" is 10 but you have 1 entries in \"lines\" array. Some lines will "
                           "use default settings. Please add more line dictionaries to the array.")));
    // The window is made square by its longer side: 300 by 100 becomes 300 by 300, with the
    // position unchanged.
    EXPECT_EQ(city->PreviewWindow(), Rect(10, 20, 300, 300));
    EXPECT_TRUE(city->HasCustomPreview());
    ASSERT_TRUE(city->GetObstacleHull());
    EXPECT_TRUE(city->GetObstacleHull()->IsPointInObstacle({30, 60}));
    const TransitionDefinition* path = city->GetTransition("menu-game");
    ASSERT_TRUE(path);
    // Of (0,0), (0,0), (5,5), (0,0) two points remain. The last one is dropped as well, although
    // its neighbour differs, so a user-made path can't return to its start.
    ASSERT_EQ(path->Path()->Count(), 2);
    EXPECT_EQ(path->Path()->GetPoint(1), Vector2(5, 5));
    EXPECT_EQ(city->SteamItemInfo().at("itemContent"), std::optional<std::string>("/nowhere"));
}

TEST(TransitionDefinition, UserMadePathsNeedTwoDistinctPoints) {
    LogCapture log;
    auto parse = [](const char* text) { return *JSON::ToDictionary(JSON::LoadFromString(text)); };
    EXPECT_FALSE(TransitionDefinition::FromUGC(parse(R"({"duration": 2})")));
    // A dictionary without "points" is no path and no mistake either, so nothing is logged; the
    // faulty lists below do leave a message.
    EXPECT_TRUE(log->Texts().empty());
    // The second point repeats the first, which leaves one, and a path needs two.
    EXPECT_FALSE(TransitionDefinition::FromUGC(parse(R"({"points": [[3,3],[3,3]]})")));
    EXPECT_TRUE(log->Contains("TransitionDefinition.LoadPathUGC: Transition path needs at least two valid points"));
    EXPECT_FALSE(TransitionDefinition::FromUGC(parse(R"({"points": [[3,3],[4]]})")));
    EXPECT_TRUE(log->Contains("TransitionDefinition.FromUGC: Transition path has an invalid point array. Each entry in "
                              "a \"points\" array must be an array with two floats, corresponding to the x and y "
                              "coordinates."));
    auto path =
        TransitionDefinition::FromUGC(parse(R"({"points": [[0,0],[9,9]], "duration": -4, "rotationDuration": -1})"));
    ASSERT_TRUE(path);
    // A negative duration is not kept as given: -4 becomes -1, the same value a path without a
    // duration has below. The rotation duration has its floor at 0 instead.
    EXPECT_EQ(path->Duration(), -1.0f);
    EXPECT_EQ(path->RotationDuration(), 0.0f);
    auto content = TransitionDefinition::FromJSON(parse(R"({"points": [[0,0],[9,9],[1,2]]})"));
    EXPECT_EQ(content->Duration(), -1.0f);
    EXPECT_FLOAT_EQ(content->RotationDuration(), 0.66f);
    EXPECT_FALSE(content->Path()->isLooping());
    // The list holds a path "a" but "b" is asked for, so the result is empty.
    EXPECT_FALSE(TransitionDefinition::FromDic(parse(R"({"transitions": [{"id": "a", "points": []}]})"), "b"));
}
