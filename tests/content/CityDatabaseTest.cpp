/*
 * Checks how CityDatabase gathers cities from three directions: folders of user-made content, the
 * built-in set, and definitions added by hand. The user-made tests write real files below a
 * temporary folder and pass the folder paths to LoadUgc, then compare the resulting cities,
 * notices and log lines. Themes, locales, trains and the shared CityDatabase are process-wide
 * instances, so a test either builds a database of its own or releases the shared one around its
 * work. A LogCapture has to exist before the call whose messages are checked.
 */
#include "content/CityDatabase.h"

#include "CityTestSupport.h"
#include "TestSupport.h"
#include "base/BuildFlags.h"
#include "content/CitySource.h"
#include "content/ThemeDatabase.h"
#include "content/TrainDatabase.h"
#include "engine/BoundedFile.h"
#include "text/LocaleDatabase.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Sets no more than id and order; the ordering test adds a base city id where it needs one and
// looks at nothing that would need a theme or a file.
std::unique_ptr<CityDefinition> MakeCity(const std::string& id, int order) {
    auto city = std::make_unique<CityDefinition>();
    city->SetId(id);
    city->SetOrder(order);
    return city;
}

// A folder of user-made content folders ("<root>/mod/<id>"), removed with everything in it at the end.
class CityDatabaseUgc : public ::testing::Test {
protected:
    // As a fixture member this is constructed before SetUp runs and destroyed after TearDown, so
    // it spans the database loads made there.
    GlobalStateGuard globals;

    void SetUp() override {
        ThemeDatabase::Instance().Load();
        LocaleDatabase::Instance().Load();
        // The process id keeps two test runs at the same time apart. Clearing the folder first
        // removes what a run with the same id may have left when it ended before TearDown.
        root = std::filesystem::temp_directory_path() / ("quelmir-ugc-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "mod");
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    // Leaves the folder empty, so a test can put something other than a plain file under the name
    // city.json.
    std::filesystem::path Folder(const std::string& id) {
        std::filesystem::path folder = root / "mod" / id;
        std::filesystem::create_directories(folder);
        return folder;
    }
    // Returns the folder and not the file, as LoadUgc takes folders. The temporary stream is
    // destroyed at the end of its statement, so the text is written out and closed before a test
    // loads it.
    std::string WithCity(const std::string& id, const std::string& text) {
        std::filesystem::path folder = Folder(id);
        std::ofstream(folder / "city.json", std::ios::binary) << text;
        return folder.string();
    }

    // Close to the least that loads: without the line count, the upgrades or the schedule,
    // CityDefinition::FromUGC gives no city.
    static constexpr const char* MinimalCity = R"({"lineCount": 3, "theme": "tube", "trainDefinition": "default",
        "upgrades": {"unlocks": [[{"type": "Carriage"}]]}, "stationSpawns": {"schedule": [{"types": ["circle"]}]}})";

    std::filesystem::path root;
};

} // namespace

// Six folders go in, one city comes out and four ids are reported. The sixth, "folder", is logged
// as having no city file but is not passed to the failure notice.
TEST_F(CityDatabaseUgc, RefusedAndBrokenCityFilesAreSkippedLoggedAndReported) {
    std::vector<std::string> folders;
    folders.push_back(WithCity("good", MinimalCity));
    // Too large: a sparse file one byte over the cap, refused before a byte of it is read.
    std::filesystem::path huge = Folder("huge") / "city.json";
    { std::ofstream(huge, std::ios::binary) << "{"; }
    // The size is taken from BoundedFile, so the test follows the limit when that is changed.
    std::filesystem::resize_file(huge, BoundedFile::MaxBytes(FileKind::UgcCity) + 1);
    folders.push_back(huge.parent_path().string());
    // Unreadable although a regular file (tests run as root, so permissions cannot make one): reading this
    // process's memory at offset 0 fails with an I/O error.
    std::filesystem::path unreadable = Folder("unreadable") / "city.json";
    // Needs a system with /proc. The cleanup removes the link itself, not what it points to.
    std::filesystem::create_symlink("/proc/self/mem", unreadable);
    folders.push_back(unreadable.parent_path().string());
    // A folder where the file should be is no city file at all.
    std::filesystem::create_directories(Folder("folder") / "city.json");
    folders.push_back((root / "mod" / "folder").string());
    folders.push_back(WithCity("prose", "Not JSON at all {"));
    // Well-formed JSON, but with a list at the top where a dictionary is needed; it ends in the
    // same message and notice as text that is no JSON.
    folders.push_back(WithCity("list", "[1, 2, 3]"));

    CityDatabase database;
    std::vector<std::string> notices;
    // The callback keeps a reference to the list, which lives through both loads below. The list
    // is compared before the second load, which may add to it.
    database.SetUgcFailureNotice([&notices](const std::string& id) { notices.push_back(id); });
    LogCapture log;
    // The result stays true although five of the six folders give no city, so it can't be used to
    // detect a bad folder.
    EXPECT_TRUE(database.LoadUgc(folders));

    ASSERT_EQ(database.UgcCount(), 1);
    // The id is the folder name with a dash after it, while the notices carry the bare folder
    // name.
    EXPECT_EQ(database.GetUgcCity(0).Id(), "good-");
    EXPECT_EQ(notices, (std::vector<std::string>{"huge", "unreadable", "prose", "list"}));
    EXPECT_TRUE(log->Contains("CityDatabase: " + huge.string() + " is larger than " +
                              std::to_string(BoundedFile::MaxBytes(FileKind::UgcCity)) + " bytes; it was not read."));
    EXPECT_TRUE(log->Contains("CityDatabase: " + unreadable.string() + " could not be read."));
    EXPECT_TRUE(log->Contains("CityDatabase: Couldn't find a city.json file in folder."));
    // The oversized and the unreadable file are logged twice: once with their cause and once with
    // this general line.
    for (const char* id : {"huge", "unreadable", "prose", "list"}) {
        EXPECT_TRUE(log->Contains(std::string("CityDatabase: Failed to parse UGC city.json file in ") + id + "."))
            << id;
    }
    EXPECT_FALSE(log->Contains("CityDatabase: Failed to parse UGC city.json file in good."));
    EXPECT_FALSE(log->Contains("CityDatabase: Failed to parse UGC city.json file in folder."));

    // A second start of the application reads the same folders: the city that loaded is not added again.
    EXPECT_TRUE(database.LoadUgc(folders));
    ASSERT_EQ(database.UgcCount(), 1);
}

// A train database made anew (a test's, or one loaded again with other content folders) is the one the loaded
// cities read from then: none keeps a set of the one that went.
TEST_F(CityDatabaseUgc, CitiesReadTheTrainSetOfTheDatabaseThatIsThere) {
    CityDatabase database;
    ASSERT_TRUE(database.LoadUgc({WithCity("made", MinimalCity)}));
    ASSERT_EQ(database.UgcCount(), 1);
    std::vector<std::unique_ptr<CityDefinition>> builtIn;
    builtIn.push_back(CityDefinition::Load("london", false));
    ASSERT_TRUE(builtIn.back());
    // Covers both ways a city comes in, from user-made JSON and from the built-in files. Their
    // owners outlive the loop, so plain pointers are enough.
    const CityDefinition* cities[] = {&database.GetUgcCity(0), builtIn.back().get()};

    TrainDatabase::ReleaseInstance();
    const TrainDefinition* current = TrainDatabase::Instance().Item("default");
    ASSERT_NE(current, nullptr);
    for (const CityDefinition* city : cities) {
        ASSERT_EQ(city->TrainDefinitionId(), "default") << city->Id();
        // Compares addresses, since a set with the same id from the released database would look
        // alike by its id.
        EXPECT_EQ(city->TrainDefinition(), current) << city->Id();
        EXPECT_EQ(city->TrainDefinition()->Id(), "default") << city->Id();
    }
}

TEST_F(CityDatabaseUgc, TheFingerprintComesFromTheTextThatWasParsed) {
    std::string folder = WithCity("hashed", MinimalCity);
    std::ofstream(std::filesystem::path(folder) / "trains.json") << "[]";
    CityDatabase database;
    database.LoadUgc({folder});
    ASSERT_EQ(database.UgcCount(), 1);
    // The name is made of "ugc-", the id "hashed-" and the fingerprint. The folder is unchanged
    // since the load, so hashing it again must give the same value.
    EXPECT_EQ(database.GetUgcCity(0).LeaderboardName(), "ugc-hashed-" + CityDatabase::GenerateLeaderboardHash(folder));
    // An unreadable train file adds nothing to the fingerprint, and says why.
    std::filesystem::remove(std::filesystem::path(folder) / "trains.json");
    // Taken while no train file exists, as the value the unreadable one must lead to. The old file
    // has to go first anyway, because a link can't be created over an existing name.
    std::string cityOnly = CityDatabase::GenerateLeaderboardHash(folder);
    std::filesystem::create_symlink("/proc/self/mem", std::filesystem::path(folder) / "trains.json");
    LogCapture log;
    EXPECT_EQ(CityDatabase::GenerateLeaderboardHash(folder), cityOnly);
    // Exactly one message: the train file's failure is told once, and reading city.json adds none.
    EXPECT_EQ(log->Texts().size(), 1u);
}

TEST(CityDatabase, LoadListsTheBuiltInCitiesAndFindsTheMenu) {
    ThemeDatabase::Instance().Load();
    // Drops what an earlier test may have loaded. Load does nothing on a database that is already
    // filled, so the "Loading london." line would be missing otherwise.
    CityDatabase::ReleaseInstance();
    LogCapture log;
    CityDatabase& database = CityDatabase::Instance();
    EXPECT_TRUE(database.Load(true));
    EXPECT_TRUE(log->Contains("CityDefinition: Loading london."));
    EXPECT_FALSE(log->Contains("CityDatabase: Failed to load auckland."));
    EXPECT_FALSE(log->Contains("CityDatabase: Failed to load london."));
    ASSERT_GE(database.Count(), 1);
    EXPECT_EQ(database[0].Id(), "london");
    // Looked up by id: the id is "menu" while the cache id is "menu-phone", so the two can't be
    // used for each other.
    CityDefinition* menu = database.Item("menu");
    ASSERT_TRUE(menu);
    // Tests load what the game loads: the edition's phone menu only, and leaderboards for the cities that name one.
    EXPECT_EQ(menu->CacheId(), "menu-phone");
    for (const auto& city : database.Cities()) {
        EXPECT_NE(city->CacheId(), "menu-desktop");
    }
    EXPECT_EQ(CityDatabase::BuiltInFileNames(BuildFlags::IsMobile)[1], "menu-phone");
    ASSERT_TRUE(database.Item("london")->LeaderboardName());
    EXPECT_TRUE(database.Item("london")->GetLeaderboard(GameMode::CLASSIC));
    // Stations are found by these strings, so a tag renamed in the menu's content fails here and
    // is named in the output.
    for (const char* tag : {"home.north", "home.circle", "home.east", "options.farwest", "options.west",
                            "options.circle", "options.south", "flair.far-north", "flair.north", "flair.circle",
                            "flair.east", "flair.south", "flair.southeast", "flair.terminus", "city.classic",
                            "city.ugc", "city.profiles", "mode.onscreen", "mode.offscreen"}) {
        EXPECT_TRUE(menu->GetStationByTag(tag)) << tag;
    }
    for (const char* point : {"firstCityButton", "firstUgcCityButton", "firstProfileCityButton"}) {
        EXPECT_TRUE(menu->GetPoint(point)) << point;
    }
    EXPECT_TRUE(menu->GetTransition("city-game"));
    EXPECT_TRUE(menu->GetTransition("home-options"));
    ASSERT_TRUE(database.Item("tutorial"));
    ASSERT_TRUE(database.Item("faq"));
    // Order -1 keeps a city out of the indexed list while Item still finds it.
    EXPECT_EQ(database.Item("tutorial")->Order(), -1);
    EXPECT_FALSE(database.HasUgc());

    // A second start of the application reads nothing again: the cities and their places stay as they were.
    const std::size_t loaded = database.Cities().size();
    // Count leaves out cities of order -1, so the size of the full list is compared as well.
    const int playable = database.Count();
    const CityDefinition* london = database.Item("london");
    EXPECT_TRUE(database.Load(true));
    EXPECT_EQ(database.Cities().size(), loaded);
    EXPECT_EQ(database.Count(), playable);
    // The same address, not just an equal city: pointers taken before a repeated Load stay usable.
    EXPECT_EQ(database.Item("london"), london);
    CityDatabase::ReleaseInstance();
}

// Six cities are added but three are counted, as the rest have order -1. Orders 2, 1, 2 give
// "second", then "third" before "first": a newcomer goes ahead of those with an equal order.
TEST(CityDatabase, DisplayOrderPutsLaterCitiesFirstAmongEqualsAndLinksAlternates) {
    CityDatabase database;
    database.AddCity(MakeCity("first", 2));
    database.AddCity(MakeCity("second", 1));
    database.AddCity(MakeCity("third", 2));
    database.AddCity(MakeCity("hidden", -1));
    auto alternate = MakeCity("first-1960", -1);
    // Names the base by id only. The link is made by LinkAlternateCities, which therefore runs
    // after all cities are added.
    alternate->SetBaseCityId("first");
    database.AddCity(std::move(alternate));
    auto orphan = MakeCity("orphan-alt", -1);
    orphan->SetBaseCityId("missing");
    database.AddCity(std::move(orphan));
    LogCapture log;
    database.LinkAlternateCities();
    ASSERT_EQ(database.Count(), 3);
    EXPECT_EQ(database[0].Id(), "second");
    EXPECT_EQ(database[1].Id(), "third");
    EXPECT_EQ(database[2].Id(), "first");
    EXPECT_TRUE(database.Item("hidden"));
    EXPECT_EQ(database.Item("first")->AlternateCity(), database.Item("first-1960"));
    EXPECT_TRUE(log->Contains("CityDatabase: Unable to find base city missing for alternate city orphan-alt."));
    // Index 3 is one past the three ordered cities; the operator checks its range and throws.
    EXPECT_THROW(database[3], std::out_of_range);
}

TEST(CityDatabase, FingerprintOfUserMadeFolders) {
    auto folder = std::filesystem::temp_directory_path() / ("quelmir-hash-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    { std::ofstream(folder / "city.json"); }
    // An empty file still gives a fingerprint of the full 24 characters.
    EXPECT_EQ(CityDatabase::GenerateLeaderboardHash(folder.string()), "AAAAAAAAAAAAAAAAAAAAAA==");
    { std::ofstream(folder / "city.json") << "AB"; }
    // 'A' = 65 and 'B' = 66 in the first two bytes.
    EXPECT_EQ(CityDatabase::GenerateLeaderboardHash(folder.string()), "QUIAAAAAAAAAAAAAAAAAAA==");
    { std::ofstream(folder / "trains.json") << "C"; }
    // The train text continues where the city text ended: "AB" followed by "C" gives "QUJD", the
    // Base64 form of "ABC".
    EXPECT_EQ(CityDatabase::GenerateLeaderboardHash(folder.string()), "QUJDAAAAAAAAAAAAAAAAAA==");
    std::filesystem::remove_all(folder);
}
