/*
 * Checks how station definitions are read from the two JSON forms, and the tables of station types
 * and schedules they connect to. FromJSON and FromUGC treat the same mistakes differently: the
 * first returns NONE for an unknown type and throws on a short position, while the second falls
 * back to a usable shape or leaves the position out, and logs a line. The last two tests pin the
 * schedule sizes, a few schedule entries and the type numbers.
 */
#include "content/StationDefinition.h"
#include "TestSupport.h"
#include "content/ContentError.h"
#include "content/ContentTestSupport.h"
#include "simulation/StationDatabase.h"

TEST(StationDefinition, JsonReadsEveryKeyAndShapeNamesWithoutCase) {
    auto definition = StationDefinition::FromJSON(Dict(
        R"({"position": [5, -7.5], "rotation": 45, "tag": "dock", "type": "Circle", "interchange": true,
            "invincible": true, "ghost": true})"));
    EXPECT_EQ(definition.Type(), StationType::CIRCLE);
    ASSERT_TRUE(definition.Position());
    EXPECT_EQ(*definition.Position(), Vector2(5, -7.5f));
    EXPECT_EQ(definition.Rotation(), 45.0f);
    EXPECT_EQ(definition.Tag(), "dock");
    EXPECT_TRUE(definition.IsInterchange());
    EXPECT_TRUE(definition.IsInvincible());
    EXPECT_TRUE(definition.IsGhost());

    EXPECT_EQ(StationDefinition::FromJSON(Dict(R"({"type": "CIRCLE"})")).Type(), StationType::CIRCLE);
    EXPECT_EQ(StationDefinition::FromJSON(Dict(R"({"type": "standard"})")).Type(), StationType::STANDARD);
    // An unknown name gives NONE without an error, whereas a missing type, checked below, throws a
    // ContentError.
    EXPECT_EQ(StationDefinition::FromJSON(Dict(R"({"type": "hexagon"})")).Type(), StationType::NONE);
    // A position that is not an array is treated as absent, but an array with too few numbers
    // throws a JSON::Error.
    EXPECT_FALSE(StationDefinition::FromJSON(Dict(R"({"type": "star", "position": "here"})")).Position());
    EXPECT_THROW(StationDefinition::FromJSON(Dict(R"({"type": "star", "position": [1]})")), JSON::Error);
    EXPECT_THROW(StationDefinition::FromJSON(Dict(R"({"tag": "x"})")), ContentError);
}

TEST(StationDefinition, UserMadeTypesFallBackWithTheirLogLines) {
    const std::string defaulted = "StationDefinition.FromUGC: {0} is not a valid station type. Defaulted to Circle";
    const std::string special =
        "StationDefinition.FromUGC: Initial station spawns should not be type \"SPECIAL\".Defaulted to \"PENTAGON\". "
        "Valid types are \"PENTAGON\", \"DIAMOND\", \"STAR\", \"CROSS\", \"EGG\", \"GEM\", and \"WEDGE\".";
    struct Case {
        const char* type;
        StationType expected;
        std::string line; // empty: no line
    };
    // "Standard" and "special" are names the parser knows, yet neither is accepted for a user-made
    // station: one becomes a circle and the other a pentagon. The log repeats the name with the
    // letter case it was given in.
    const Case cases[] = {
        {"Gem", StationType::GEM, ""},
        {"Standard", StationType::CIRCLE,
         "StationDefinition.FromUGC: Standard is not a valid station type. Defaulted to Circle"},
        {"special", StationType::PENTAGON, special},
        {"blob", StationType::CIRCLE,
         "StationDefinition.FromUGC: blob is not a valid station type. Defaulted to Circle"},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps the lines of earlier cases out of the exact comparison
        // below.
        LogCapture log;
        auto definition = StationDefinition::FromUGC(Dict(std::string(R"({"type": ")") + c.type + "\"}"));
        EXPECT_EQ(definition.Type(), c.expected) << c.type;
        if (c.line.empty()) {
            EXPECT_TRUE(log->Texts().empty()) << c.type;
        } else {
            EXPECT_EQ(log->Texts(), std::vector<std::string>{c.line}) << c.type;
        }
    }
    // Falling back applies only to texts; a type that is a number still throws.
    EXPECT_THROW(StationDefinition::FromUGC(Dict(R"({"type": 3})")), ContentError);
}

TEST(StationDefinition, UserMadeShortPositionIsLoggedAndLeftToThePlanner) {
    LogCapture log;
    // The same one-number array makes FromJSON throw; here the station is kept without a position.
    auto definition = StationDefinition::FromUGC(Dict(R"({"type": "square", "position": [5]})"));
    EXPECT_FALSE(definition.Position());
    EXPECT_EQ(log->Texts(), std::vector<std::string>{
                                "StationDefinition.FromUGC: Station \"position\" array needs two points for x and y."});
    // Only the first two numbers are used, so a third is ignored.
    EXPECT_EQ(StationDefinition::FromUGC(Dict(R"({"type": "square", "position": [5, 6, 7]})")).Position(),
              std::optional<Vector2>(Vector2(5, 6)));
}

TEST(StationDatabase, HoldsTheScheduleOfEveryShape) {
    StationDatabase& database = StationDatabase::Instance();
    // These are the expected numbers of schedule entries for each shape, so changing a schedule's
    // length means changing this table too.
    const std::pair<StationType, std::size_t> counts[] = {
        {StationType::CIRCLE, 10}, {StationType::TRIANGLE, 4}, {StationType::SQUARE, 5}, {StationType::PENTAGON, 2},
        {StationType::DIAMOND, 1}, {StationType::STAR, 2},     {StationType::CROSS, 2},  {StationType::WEDGE, 3},
        {StationType::GEM, 2},     {StationType::EGG, 1},
    };
    for (auto [type, count] : counts) {
        EXPECT_EQ(database.GetStationSchedule(type).Count(), count) << EnumName(type);
    }
    const auto& circle = database.GetStationSchedule(StationType::CIRCLE).PeepSpawnTypes();
    // The order of the entries matters to these checks, which read the first entry by index.
    EXPECT_EQ(circle[0].Hour(), 7);
    EXPECT_EQ(circle[0].Day(), DayType::WEEKDAY);
    EXPECT_EQ(circle[0].Type(), StationType::SQUARE);
    EXPECT_EQ(circle[0].NumSpawns(), 1.0f);
    const auto& egg = database.GetStationSchedule(StationType::EGG).PeepSpawnTypes();
    EXPECT_EQ(egg[0].Hour(), 21);
    EXPECT_EQ(egg[0].Day(), DayType::WEEKEND);
    EXPECT_EQ(egg[0].NumSpawns(), 2.0f);

    LogCapture log;
    // A type without a schedule gets an empty one and a log line, so callers can use the result
    // without a check for null.
    EXPECT_EQ(database.GetStationSchedule(StationType::SPECIAL).Count(), 0u);
    EXPECT_TRUE(log->Contains("StationDatabase: No schedule for station type SPECIAL."));
}

TEST(StationTypes, ParseAndIndex) {
    EXPECT_EQ(StationTypes::Parse("Triangle"), StationType::TRIANGLE);
    EXPECT_EQ(StationTypes::Parse("hexagon"), StationType::NONE);
    // Type values are not positions in a table, as 1016 shows; GetIndexForStationType does that
    // mapping.
    EXPECT_EQ(static_cast<int>(StationTypes::Parse("special")), 1016);
    // STANDARD is a type that can be parsed but has no index of its own, so it maps to NONE.
    EXPECT_EQ(StationTypes::GetIndexForStationType(StationType::STANDARD), StationTypeIndex::NONE);
    EXPECT_EQ(StationTypes::GetIndexForStationType(StationType::WEDGE), StationTypeIndex::WEDGE);
}
