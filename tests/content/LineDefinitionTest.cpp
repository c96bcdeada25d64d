/*
 * Exercises the two readers of a line definition. FromUGC checks user-made data against a station
 * list, logs what it finds and returns no line when a problem is fatal; FromJSON takes no
 * stations, logs nothing that is checked here and raises ContentError on bad data. Most cases go
 * through Permanent, which parses JSON text against the shared three-station city, and compare the
 * captured log with the expected lines word for word.
 */
#include "content/LineDefinition.h"
#include "TestSupport.h"
#include "content/ContentError.h"
#include "content/ContentTestSupport.h"
#include "content/StationDefinition.h"

namespace {

// Builds circle stations that differ in their tag alone, which is what a link's "station" value is
// matched against.
std::vector<StationDefinition> Stations(std::initializer_list<const char*> tags) {
    std::vector<StationDefinition> stations;
    for (const char* tag : tags) {
        StationDefinition station;
        station.SetTag(tag);
        station.SetType(StationType::CIRCLE);
        stations.push_back(station);
    }
    return stations;
}

// Shared by the tests below and never modified, so they don't depend on the order they run in.
// Tags other than a, b and c count as unknown stations.
const std::vector<StationDefinition> city = Stations({"a", "b", "c"});

// Parses text as a non-preview line. The 5 is the limit for a preview line's own "index" and has
// no effect on the index here, since preview is false.
std::optional<LineDefinition> Permanent(int index, std::string_view text) {
    return LineDefinition::FromUGC(index, Dict(text), city, 5, false);
}

} // namespace

TEST(LineDefinition, UserMadeLineReadsConfigurationsInOrder) {
    // The capture must exist before the parse, or messages logged during it would be missed.
    LogCapture log;
    auto line = Permanent(1, R"({"links": [
        {"station": "a", "stops": [{"direction": "EAST"}]},
        {"station": "b", "stops": [{"direction": "WEST", "platform": -1}, {"direction": "NONE", "platform": 2}]},
        {"station": "c", "stops": [{"direction": "SOUTH"}]}]})");
    ASSERT_TRUE(line);
    EXPECT_TRUE(log->Texts().empty());
    EXPECT_EQ(line->LineIndex(), 1);
    ASSERT_EQ(line->Links().size(), 3u);
    // A stop without "platform" gets platform 0.
    EXPECT_EQ(line->Links()[0].GetConfig(0), LinkStopConfiguration(CardinalDirection::EAST, 0));
    EXPECT_EQ(line->Links()[1].GetConfig(0), LinkStopConfiguration(CardinalDirection::WEST, -1));
    // A middle link carries two configurations, kept in the order of its "stops" array. Here NONE
    // is accepted as a direction, although the error text for bad directions doesn't list it.
    EXPECT_EQ(line->Links()[1].GetConfig(1), LinkStopConfiguration(CardinalDirection::NONE, 2));
    EXPECT_EQ(line->Links()[2].Tag(), "c");
}

TEST(LineDefinition, UserMadeProblemsLogTheirLines) {
    const std::string dirs = "Valid directions are \"NORTH\", \"SOUTH\", \"EAST\", \"WEST\", \"NORTHWEST\", "
                             "\"NORTHEAST\", \"SOUTHWEST\", and \"SOUTHEAST\".";
    // One input with its outcome. The lines must match in number, order and wording, and an empty
    // list means that nothing may be logged.
    struct Case {
        const char* name;
        const char* json;
        bool accepted;
        std::vector<std::string> lines;
    };
    // A fatal link problem logs two lines: first the link's own reason, then the line's message
    // with the link's position counted from 0 and the line index 4. Some problems are only warned
    // about and the line is still accepted: a second configuration on an end stop, a platform of 5
    // outside -3 to +3, and a loop whose ends differ. A loop with an empty "links" array passes
    // silently, while a missing array is fatal.
    const Case cases[] = {
        {"middle stop with one configuration",
         R"({"links": [{"station": "a", "stops": [{"direction": "EAST"}]}, {"station": "b", "stops": [{"direction": "EAST"}]},
                       {"station": "c", "stops": [{"direction": "EAST"}]}]})",
         false,
         {"LinkStopDefinition.FromUGC: Link \"stops\" array must have two stop dictionaries.",
          "LineDefinition.FromUGC: Failed to parse link 1 on permanent line 4."}},
        {"last stop with two configurations",
         R"({"links": [{"station": "a", "stops": [{"direction": "EAST"}]},
                       {"station": "b", "stops": [{"direction": "EAST"}, {"direction": "NORTH", "platform": 1}]}]})",
         true,
         {"LinkStopDefinition.FromUGC: The first and last links' \"stops\" array only needs one dictionary."}},
        {"lower-case direction",
         R"({"links": [{"station": "a", "stops": [{"direction": "north"}]}]})",
         false,
         {"LinkStopDefinition.FromUGC: north is not a valid direction. " + dirs,
          "LineDefinition.FromUGC: Failed to parse link 0 on permanent line 4."}},
        {"missing direction",
         R"({"links": [{"station": "a", "stops": [{}]}]})",
         false,
         {"LinkStopDefinition.FromUGC: Stop dictionary must contain a \"direction\". " + dirs,
          "LineDefinition.FromUGC: Failed to parse link 0 on permanent line 4."}},
        {"platform out of range is kept",
         R"({"links": [{"station": "a", "stops": [{"direction": "EAST", "platform": 5}]}]})",
         true,
         {"LinkStopDefinition.FromUGC: Stop \"platform\" values should be within the range +3 to -3."}},
        {"unknown station",
         R"({"links": [{"station": "z", "stops": [{"direction": "EAST"}]}]})",
         false,
         {"LinkStopDefinition.FromUGC: Failed to find station with id z.",
          "LineDefinition.FromUGC: Failed to parse link 0 on permanent line 4."}},
        {"no station",
         R"({"links": [{"stops": [{"direction": "EAST"}]}]})",
         false,
         {"LinkStopDefinition.FromUGC: Link is missing \"station\" id reference.",
          "LineDefinition.FromUGC: Failed to parse link 0 on permanent line 4."}},
        {"no stops",
         R"({"links": [{"station": "a"}]})",
         false,
         {"LinkStopDefinition.FromUGC: Link dictionary is missing valid \"stops\" array.",
          "LineDefinition.FromUGC: Failed to parse link 0 on permanent line 4."}},
        {"empty stops at an end",
         R"({"links": [{"station": "a", "stops": []}]})",
         false,
         {"LinkStopDefinition.FromUGC: The first and last links' \"stops\" array must have one stop dictionary.",
          "LineDefinition.FromUGC: Failed to parse link 0 on permanent line 4."}},
        {"stop that is no object",
         R"({"links": [{"station": "a", "stops": [7]}]})",
         false,
         {"LinkStopDefinition.FromUGC: Failed to read stop dictionary.",
          "LineDefinition.FromUGC: Failed to parse link 0 on permanent line 4."}},
        {"link that is no object",
         R"({"links": [3]})",
         false,
         {"LineDefinition.FromUGC: Failed to load link dictionary 0 on permanent line 4."}},
        {"no links",
         R"({})",
         false,
         {"LineDefinition.FromUGC: Failed to parse permanent line \"links\" array for permanent line 4."}},
        {"loop with different ends",
         R"({"loop": true, "links": [{"station": "a", "stops": [{"direction": "EAST"}]},
                                     {"station": "b", "stops": [{"direction": "WEST"}]}]})",
         true,
         {"LineDefinition.FromUGC: Line 4 loops, but the first and last link don't connect to the same station. Make "
          "sure the first and last link have the same \"station\" value, or you may see trains teleport across ends "
          "of the line."}},
        {"loop with no links", R"({"loop": true, "links": []})", true, {}},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case keeps the messages of one case out of the next comparison.
        LogCapture log;
        auto line = Permanent(4, c.json);
        EXPECT_EQ(line.has_value(), c.accepted) << c.name;
        // The case name is printed on failure, as the loop would otherwise hide which input went
        // wrong.
        EXPECT_EQ(log->Texts(), c.lines) << c.name;
    }
}

TEST(LineDefinition, SecondConfigurationOfAnEndStopIsStillRead) {
    auto line = Permanent(0, R"({"links": [{"station": "a", "stops": [{"direction": "EAST"}]},
        {"station": "b", "stops": [{"direction": "EAST"}, {"direction": "NORTH", "platform": 1}]}]})");
    ASSERT_TRUE(line);
    // The warning about a superfluous dictionary on an end link doesn't drop it: NORTH with
    // platform 1 remains readable as configuration 1.
    EXPECT_EQ(line->Links()[1].GetConfig(1), LinkStopConfiguration(CardinalDirection::NORTH, 1));
}

TEST(LineDefinition, PreviewLinesTakeTheirIndexOnlyWithinTheCity) {
    const char* text = R"({"index": %d, "links": [{"station": "a", "stops": [{"direction": "EAST"}]}]})";
    // Puts the given number into the JSON and returns the index the line ends up with. The index
    // passed as argument is 0, so a result of 0 means that the JSON value was not taken. The text
    // must be a valid line, because the result is dereferenced unchecked.
    auto read = [&](int given, bool preview) {
        char buffer[200];
        std::snprintf(buffer, sizeof buffer, text, given);
        return LineDefinition::FromUGC(0, Dict(buffer), city, 5, preview)->LineIndex();
    };
    // With a limit of 5, a preview line takes 2 from the JSON, while 7 and -1 lie outside and fall
    // back to the argument 0. Without preview even the valid 2 is ignored.
    EXPECT_EQ(read(2, true), 2);
    EXPECT_EQ(read(7, true), 0);
    EXPECT_EQ(read(-1, true), 0);
    EXPECT_EQ(read(2, false), 0);

    LogCapture log;
    // The message names the index passed as argument, 3, and says "preview" where the same failure
    // on other lines says "permanent".
    EXPECT_FALSE(LineDefinition::FromUGC(3, Dict("{}"), city, 5, true));
    EXPECT_EQ(log->Texts(), std::vector<std::string>{"LineDefinition.FromUGC: Failed to parse preview line \"links\" "
                                                     "array for preview line 3."});
}

TEST(LineDefinition, JsonReaderIsUncheckedAndRaises) {
    // A single link with two configurations is accepted without complaint here, while FromUGC
    // would log a warning for an end link.
    auto line = LineDefinition::FromJSON(6, Dict(R"({"links": [{"station": "a", "stops": [{"direction": "EAST"},
        {"direction": "WEST", "platform": 1}]}]})"));
    EXPECT_EQ(line.LineIndex(), 6);
    EXPECT_EQ(line.Links()[0].GetConfig(1), LinkStopConfiguration(CardinalDirection::WEST, 1));
    // An "index" in the JSON wins over the argument, so 2 replaces 6. The line above, which has no
    // such key, keeps the argument.
    EXPECT_EQ(LineDefinition::FromJSON(6, Dict(R"({"index": 2, "links": []})")).LineIndex(), 2);
    // A missing "links" array raises, while the empty one just above is a valid line.
    EXPECT_THROW(LineDefinition::FromJSON(0, Dict(R"({})")), ContentError);
    EXPECT_THROW(LineDefinition::FromJSON(0, Dict(R"({"links": [{"stops": [{"direction": "up"}]}]})")), ContentError);
    EXPECT_THROW(LineDefinition::FromJSON(0, Dict(R"({"links": [{"stops": [{"direction": "UP"}, {}, {}]}]})")),
                 ContentError);
}
