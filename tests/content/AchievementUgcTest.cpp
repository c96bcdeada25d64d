// User-made achievement files: each entry read and checked against the user-made city it names, with the line
// its author is told for every problem, over a small map in a mod folder of the test's own.

#include "content/AchievementDatabase.h"

#include "TestSupport.h"
#include "content/CityDatabase.h"
#include "content/CityDefinition.h"
#include "content/ThemeDatabase.h"
#include "engine/BoundedFile.h"
#include "text/LocaleDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Two lines, two locomotives and one carriage to start with; no permanent lines.
constexpr const char* SmallCity = R"({"id": "bay", "lineCount": 3, "theme": "tube", "trainDefinition": "default",
    "upgrades": {"initial": ["Line", "Line", "Locomotive", "Locomotive", "Carriage"],
                 "unlocks": [[{"type": "Carriage"}]]},
    "stationSpawns": {"schedule": [{"types": ["circle"]}]}})";

// The beginning that must not show up in any logged line; the expected texts below therefore start
// right after it.
constexpr const char* RestrictionPrefix = "AchievementRestrictionDefinition.FromUGC: ";

// Gives each test a mod folder "harbour" holding the small city, already loaded, and an empty
// achievement database. The folder's name becomes a prefix for the ids read from it: city "bay" is
// known as "harbour-bay" and achievement "a" as "harbour-a". An entry itself names its city
// without the prefix.
class AchievementUgc : public ::testing::Test {
protected:
    GlobalStateGuard globals;

    void SetUp() override {
        ThemeDatabase::Instance().Load();
        LocaleDatabase::Instance().Load();
        // The process id keeps test processes running at the same time out of each other's files.
        root = fs::temp_directory_path() / ("quelmir-ugc-achievements-" + std::to_string(::getpid()));
        // A process id can come round again, so whatever an earlier run left under this name goes
        // first.
        fs::remove_all(root);
        folder = Folder("harbour");
        // The city has to be loaded before any achievement file, because each entry is checked
        // against the city it names. A failed assert here makes the test framework skip the test's
        // body.
        ASSERT_TRUE(CityDatabase::Instance().LoadUgc({folder}));
        ASSERT_NE(CityDatabase::Instance().GetUgcCity("harbour-bay"), nullptr);
        AchievementDatabase::Instance().Clear();
    }
    void TearDown() override { fs::remove_all(root); }

    // Only writes the city's file; the caller still has to pass the returned path to the city
    // database. The temporary stream closes at the end of its statement, so the file is complete
    // on return.
    std::string Folder(const std::string& name) {
        const fs::path path = root / "mod" / name;
        fs::create_directories(path);
        std::ofstream(path / "city.json", std::ios::binary) << SmallCity;
        return path.string();
    }
    // Replaces the file that is there. The folder must exist already, since opening a stream does
    // not create directories.
    static void Write(const std::string& in, const std::string& text) {
        std::ofstream(fs::path(in) / "achievements.json", std::ios::binary) << text;
    }
    // The one achievement of a file holding only `entry`; null when it was refused.
    const AchievementDefinition* LoadOne(const std::string& entry) {
        // Besides emptying the count, this lets the same folder be read again: without it a folder
        // already loaded is passed over, as the last test shows.
        AchievementDatabase::Instance().Clear();
        Write(folder, R"({"achievements": [)" + entry + "]}");
        // True even when the entry is refused: a bad entry does not make the load fail, so the
        // count has to tell.
        EXPECT_TRUE(AchievementDatabase::Instance().LoadUgc({folder}));
        // The database owns the result, so use it only until the next `LoadOne`, which clears it
        // away.
        return AchievementDatabase::Instance().Count() == 1 ? AchievementDatabase::Instance().Item(0) : nullptr;
    }

    fs::path root;
    std::string folder;
};

} // namespace

TEST_F(AchievementUgc, EntriesAreReadWithTheirGoalsIconsAndPriorityOrRefusedWithTheirLine) {
    const std::string w = "AchievementDefinition.FromUGC: ";
    // The last three fields have defaults, so refused entries can leave them out. An empty
    // `description` means the text is not compared.
    struct Case {
        std::string entry;
        bool loads;
        std::vector<std::string> lines; // in order, each exactly as logged
        const char* icon = "";
        int goal = 0;                   // the Score or Day goal
        const char* description = "";
    };
    // The fields that are right in most cases, without a type, so that each entry shows just what
    // it tests.
    const std::string base = R"("id": "a", "city": "bay", "icon": "passenger")";
    // The same field can fail in three ways. A missing "day" refuses the entry; a number below 1
    // is logged and raised to 1, so day 0 gives "Reach day 1."; one that is no int falls back
    // without a line, to 35 for a day and 100 for a score. "harbour-bay" is refused because the
    // prefix is put on again, giving harbour-harbour-bay. Another type such as UNLOCKCOUNT loads
    // only with a custom description, while Custom is refused by name. A wrong icon never refuses
    // an entry: it becomes ACHIEVEMENT.
    const std::vector<Case> cases = {
        {R"({"id": "a", "city": "bay", "icon": "tick", "score": 5})", false,
         {w + "Could not find achievement type. Valid types are \"Score\" and \"Day\".",
          "AchievementDatabase: Failed to load achievement 0."}},
        {R"({"type": "Custom", "id": "a", "city": "bay"})", false,
         {w + "Custom is not a valid achievement type. Valid types are \"Score\" and \"Day\"."}},
        {R"({"type": "score", "id": "a", "city": "bay"})", false,
         {w + "score is not a valid achievement type. Valid types are \"Score\" and \"Day\"."}},
        {R"({"type": "Day", "city": "bay", "day": 3})", false, {w + "Could not find achievement id value."}},
        {R"({"type": "Day", "id": "a", "day": 3})", false, {w + "Could not find \"city\" id value."}},
        {R"({"type": "Day", "id": "a", "city": "elsewhere", "day": 3})", false,
         {w + "Failed to find city with id harbour-elsewhere."}},
        {R"({"type": "Day", "id": "a", "city": "harbour-bay", "day": 3})", false,
         {w + "Failed to find city with id harbour-harbour-bay."}},
        {R"({"type": "Day", "score": 12, )" + base + "}", true, {}, "PASSENGER", 12, "Reach day 12."},
        {R"({"type": "Day", "day": 0, )" + base + "}", true,
         {w + "Achievement harbour-a completion day must be greater than 0."}, "PASSENGER", 1, "Reach day 1."},
        {R"({"type": "Day", "day": "soon", )" + base + "}", true, {}, "PASSENGER", 35},
        {R"({"type": "Day", )" + base + "}", false, {w + "Failed to find \"day\" in achievement harbour-a."}},
        {R"({"type": "Score", )" + base + "}", false, {w + "Failed to find \"score\" in achievement harbour-a."}},
        {R"({"type": "Score", "score": -4, )" + base + "}", true,
         {w + "Achievement harbour-a completion score must be greater than 0."}, "PASSENGER", 1, "Score 1 points."},
        {R"({"type": "Score", "score": 9999999999, )" + base + "}", true, {}, "PASSENGER", 100},
        {R"({"type": "Score", "score": 300, "customDescription": "Carry 300 on the bay.", )" + base + "}", true, {},
         "PASSENGER", 300, "Carry 300 on the bay."},
        {R"({"type": "UNLOCKCOUNT", )" + base + "}", false, {"AchievementDatabase: Failed to load achievement 0."}},
        {R"({"type": "UNLOCKCOUNT", "customDescription": "Unlock them.", )" + base + "}", true, {}, "PASSENGER", 0,
         "Unlock them."},
        {R"({"type": "Day", "day": 4, "id": "a", "city": "bay", "icon": "LoCoMoTiVe"})", true, {}, "LOCOMOTIVE", 4},
        {R"({"type": "Day", "day": 4, "id": "a", "city": "bay"})", true,
         {w + "Could not find icon type. Using default. Valid types include \"ACHIEVEMENT\" and \"PASSENGER\"."},
         "ACHIEVEMENT", 4},
        {R"({"type": "Day", "day": 4, "id": "a", "city": "bay", "icon": "ferry"})", true,
         {w + "FERRY is not a valid achievement icon type. Valid types include \"ACHIEVEMENT\" and \"PASSENGER\"."},
         "ACHIEVEMENT", 4},
        {R"({"type": "Day", "day": 4, "id": "a", "city": "bay", "icon": "none"})", true,
         {w + "NONE is not a valid achievement icon type. Valid types include \"ACHIEVEMENT\" and \"PASSENGER\"."},
         "ACHIEVEMENT", 4},
        {R"({"type": "Day", "day": 4, "id": "a", "city": "bay", "icon": "count"})", true,
         {w + "COUNT is not a valid achievement icon type. Valid types include \"ACHIEVEMENT\" and \"PASSENGER\"."},
         "ACHIEVEMENT", 4},
        {R"({"type": "Day", "day": 4, "id": "a", "city": "bay", "icon": "unicorn"})", true,
         {w + "UNICORN is not a valid achievement icon type. Valid types include \"ACHIEVEMENT\" and \"PASSENGER\"."},
         "ACHIEVEMENT", 4},
    };
    for (const Case& c : cases) {
        LogCapture log;
        const AchievementDefinition* a = LoadOne(c.entry);
        // Stops the test on a mismatch, because the expectations further down depend on which way
        // the entry went.
        ASSERT_EQ(a != nullptr, c.loads) << c.entry;
        // Starts below the first index, so a line at 0 counts. Lines found at 2 and 5 pass as 2 >
        // -1 and 5 > 2; found the other way round, the second fails. Other lines may stand between
        // them.
        int last = -1;
        for (const std::string& line : c.lines) {
            const int at = log->IndexOf(line);
            EXPECT_GT(at, last) << c.entry << "\n  missing or out of order: " << line;
            // Keeps the highest place so far, so a missing line does not loosen the check on those
            // after it.
            last = std::max(last, at);
        }
        if (!a) {
            EXPECT_TRUE(log->Contains("AchievementDatabase: Failed to load achievement 0.")) << c.entry;
            continue;
        }
        EXPECT_EQ(a->Id(), "harbour-a");
        EXPECT_EQ(a->CityId(), "harbour-bay");
        EXPECT_TRUE(a->IsUgc());
        EXPECT_EQ(a->IconId(), c.icon) << c.entry;
        // Everything but a Day is compared by its score, so the UNLOCKCOUNT entry expects 0.
        EXPECT_EQ(a->Type() == AchievementType::Day ? a->Day() : a->Score(), c.goal) << c.entry;
        // The text is the author's own where one is given, otherwise one made from the goal after
        // it was corrected.
        if (*c.description) {
            EXPECT_EQ(a->CustomDescription().Text(), c.description) << c.entry;
        }
        EXPECT_FALSE(a->RestrictionDescription());
        EXPECT_TRUE(a->PlatformIds().empty());
    }
}

TEST_F(AchievementUgc, LimitsAreCheckedAgainstTheCityRefusedOnesDroppedAndTheAchievementKept) {
    struct Case {
        std::string restriction;
        bool kept;
        std::vector<std::string> lines; // warnings, each exactly as logged, in order
    };
    // Logged after the line that gives the reason. The limit under test is always the first in its
    // list, hence 0.
    const std::string refused = "AchievementDefinition.FromUGC: Failed to load restriction 0 in achievement harbour-a.";
    // The numbers in brackets come from the small city's initial upgrades, two lines, two
    // locomotives and one carriage, so changing that map changes these lines. At most 1 locomotive
    // is refused, as 2 are there from the start; at most 2 is kept with a warning. The carriage
    // limit shows a chain: no scope becomes Global, -7 becomes -1, the maximum is absent and so -1
    // too, and a limit without either bound is refused. The texts must match the log character for
    // character, spacing included.
    const std::vector<Case> cases = {
        {R"({"type": "Loop", "scope": "Line", "min": 1})", true, {}},
        {R"({"type": "Loop", "scope": "Line", "max": 1})", false,
         {"Restriction failed to load. Type \"Loop\" per Scope \"Line\" restrictions may only have a Maximum value of "
          "0.Please set Minimum to 1, to require all lines to to be loops, or Maximum to 0, to require that the "
          "player use no loops.",
          refused}},
        {R"({"type": "Line", "scope": "Train", "max": 2})", false,
         {"Train is not a valid restriction scope. Valid types are \"Global\", \"Line\", \"Square\", and "
          "\"Crossing\".",
          refused}},
        {R"({"type": "Carriage", "min": -7})", false,
         {"AchievementDefinition.FromUGC: Could not find restriction scope. Defaulted to Global. Valid types are "
          "\"Global\", \"Line\", \"Square\", and \"Crossing\".",
          "Minimums must be greater than or equal to 0, or -1 to set no minimum. Defaulting to -1.",
          "Restriction failed to load, Minimum and Maximum are both -1 or missing. Either a Minimum or a Maximum "
          "value must be set.",
          refused}},
        {R"({"scope": "Global", "max": 2})", false,
         {"AchievementDefinition.FromUGC: Could not find restriction type. Valid types are \"Carriage\", "
          "\"Crossing\", \"Hub\", \"Line\", \"Locomotive\", \"Loop\", and \"Station\".",
          refused}},
        {R"({"type": "Count", "max": 2})", false,
         {"Count is not a valid restriction type. Valid types are \"Carriage\", \"Crossing\", \"Hub\", \"Line\", "
          "\"Locomotive\", \"Loop\", and \"Station\"."}},
        {R"({"type": "Line", "scope": "Global", "min": 3, "max": 2})", false,
         {"Restriction failed to load, Minimum 3 cannot be higher than Maximum 2."}},
        {R"({"type": "Hub", "scope": "Square", "max": 2})", false,
         {"Restriction Scope \"Square\" and \"Crossing\" must appear with a restriction Type \"Line\"."}},
        {R"({"type": "Line", "scope": "Global", "min": 3})", true,
         {"Warning: City harbour-bay has fewer initial lines (2) than restriction minimum (3)."}},
        {R"({"type": "Locomotive", "scope": "Global", "max": 1})", false,
         {"Restriction failed to load, city harbour-bay has more initial trains (2) than this restriction allows "
          "maximum trains (1)."}},
        {R"({"type": "Locomotive", "scope": "Global", "max": 2})", true,
         {"Warning: City harbour-bay has as many initial trains (2) than this restriction allows maximum trains "
          "(2).The player will not be able to place new trains with this achievement."}},
        {R"({"type": "Carriage", "scope": "Line", "min": 2})", false,
         {"Restriction failed to load. City harbour-bay has fewer initial carriage upgrades (1) than restriction "
          "minimum (2)."}},
        {R"({"type": "Hub", "scope": "Line", "max": 1})", false,
         {"Type \"Hub\" restrictions may only have \"Global\" scope, for a minimum or maximum number of stations "
          "connect to all lines"}},
        {R"({"type": "Station", "scope": "Global", "max": 4})", false,
         {"Restriction type \"Station\" must appear with a restriction scope \"Line\"."}},
        {R"({"type": "Loop", "scope": "Global", "min": 3})", true,
         {"Warning: Requiring a Minimum number of Global loops may cause issues.",
          "Warning: Player starts with fewer lines (2) than required number of loops (3)."}},
        {R"("a limit")", false,
         {"AchievementDefinition.FromUGC: Failed to parse dictionary for restriction 0 in achievement harbour-a."}},
    };
    for (const Case& c : cases) {
        LogCapture log;
        // A second limit that is valid for this city follows the one under test, to show that
        // reading goes on after a refusal.
        const AchievementDefinition* a =
            LoadOne(std::string(R"({"type": "Score", "score": 50, "id": "a", "city": "bay", "icon": "tick",)"
                                R"( "restrictions": [)") +
                    c.restriction + R"(, {"type": "Crossing", "scope": "Global", "max": 0}]})");
        ASSERT_NE(a, nullptr) << c.restriction << ": a refused limit never refuses its achievement";
        // Asserted, because the next line indexes the list by this count.
        ASSERT_EQ(a->RestrictionCount(), c.kept ? 2 : 1) << c.restriction;
        // A refused limit leaves no gap: the crossing limit moves from index 1 to 0.
        EXPECT_EQ(a->GetRestriction(c.kept ? 1 : 0).Type(), RestrictionType::Crossing) << "the rest are kept";
        int last = -1;
        for (const std::string& line : c.lines) {
            const int at = log->IndexOf(line);
            EXPECT_GT(at, last) << c.restriction << "\n  missing or out of order: " << line;
            last = std::max(last, at);
        }
        // Goes through every line logged for the case, not just the expected ones.
        for (const std::string& text : log->Texts()) {
            EXPECT_EQ(text.find(RestrictionPrefix), std::string::npos) << "shown without its beginning: " << text;
        }
    }
    // The table checks only that this limit is kept; here its values are read back. The maximum it
    // does not give is -1, no limit.
    const AchievementDefinition* loop = LoadOne(
        R"({"type": "Day", "day": 9, "id": "a", "city": "bay", "icon": "tick", "restrictions": [{"type": "Loop", "scope": "Line", "min": 1}]})");
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->GetRestriction(0).Scope(), RestrictionScope::Line);
    EXPECT_EQ(loop->GetRestriction(0).Minimum(), 1);
    EXPECT_EQ(loop->GetRestriction(0).Maximum(), -1);
}

TEST_F(AchievementUgc, FoldersPrefixTheirIdsPriorityFallsBackToThePlaceAndBadFilesAreSkipped) {
    // A second folder with the same map and, below, the same entries: only the folder's prefix
    // keeps the two sets of ids apart.
    const std::string other = Folder("cove");
    ASSERT_TRUE(CityDatabase::Instance().LoadUgc({other}));
    // A priority that is missing or not a number becomes the entry's place in the list, counted
    // from 0 with refused entries included. So "second" gets 1, and "fourth" gets 3 although the
    // entry before it is dropped.
    const std::string entries = R"({"achievements": [
        {"type": "Day", "day": 2, "id": "first", "city": "bay", "icon": "tick", "difficultyPriority": 40},
        {"type": "Day", "day": 3, "id": "second", "city": "bay", "icon": "tick"},
        {"type": "Nope"},
        {"type": "Day", "day": 5, "id": "fourth", "city": "bay", "icon": "tick", "difficultyPriority": "high"}]})";
    Write(folder, entries);
    Write(other, entries);
    // A folder without an achievement file is normal, as a mod need not have one, and is passed
    // over without a line.
    const std::string missing = (root / "mod" / "nothing").string();
    fs::create_directories(missing);
    const std::string broken = (root / "mod" / "broken").string();
    fs::create_directories(broken);
    // Valid JSON, but a list where a dictionary is expected, which is reported like text that does
    // not parse.
    Write(broken, "[1, 2]");
    const std::string huge = (root / "mod" / "huge").string();
    fs::create_directories(huge);
    {
        std::ofstream(fs::path(huge) / "achievements.json") << "{";
    }
    // One byte over the limit. Growing the file pads it with zero bytes, so no long text has to be
    // written; the stream above has already closed it.
    fs::resize_file(fs::path(huge) / "achievements.json", AchievementDatabase::UgcFileMaxBytes + 1);
    const std::string empty = (root / "mod" / "empty").string();
    fs::create_directories(empty);
    // An empty list is a valid file: it adds nothing and reports nothing.
    Write(empty, R"({"achievements": []})");

    LogCapture log;
    // The unusable folders stand between the two good ones, so both the count and the order show
    // that loading carries on past each of them. The call still returns true.
    ASSERT_TRUE(AchievementDatabase::Instance().LoadUgc({missing, folder, broken, huge, empty, other}));
    AchievementDatabase& database = AchievementDatabase::Instance();
    // Three of the four entries from each of two folders.
    ASSERT_EQ(database.Count(), 6);
    const std::vector<std::pair<std::string, int>> expected = {{"harbour-first", 40}, {"harbour-second", 1},
                                                               {"harbour-fourth", 3}, {"cove-first", 40},
                                                               {"cove-second", 1},    {"cove-fourth", 3}};
    for (int i = 0; i < database.Count(); ++i) {
        EXPECT_EQ(database.Item(i)->Id(), expected[i].first);
        EXPECT_EQ(database.Item(i)->DifficultyPriority(), expected[i].second) << expected[i].first;
    }
    // The first entry of the second folder: its "bay" is looked up under its own folder's prefix,
    // not the one loaded before.
    EXPECT_EQ(database.Item(3)->CityId(), "cove-bay");
    EXPECT_TRUE(log->Contains("AchievementDatabase: Failed to load achievement 2."));
    // The line gives the folder's name alone, not its whole path.
    EXPECT_TRUE(log->Contains("AchievementDatabase: Failed to parse UGC achievements JSON in broken."));
    EXPECT_TRUE(log->Contains("AchievementDatabase: Failed to parse UGC achievements JSON in huge."));
    EXPECT_FALSE(log->Contains("AchievementDatabase: Failed to parse UGC achievements JSON in nothing."));
    EXPECT_FALSE(log->Contains("AchievementDatabase: Failed to parse UGC achievements JSON in empty."));
    EXPECT_TRUE(database.UnlockCityAchievements().empty()) << "never in the typed lists";

    // A second start of the application reads each folder once.
    database.LoadUgc({folder, other});
    // Six and not twelve: folders already read are left out, with no clearing in between.
    EXPECT_EQ(database.Count(), 6);
}
