#include "content/CityDatabase.h"

#include "CityTestSupport.h"
#include "TestSupport.h"
#include "cityview/ThemeDatabase.h"
#include "content/CitySource.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

std::unique_ptr<CityDefinition> MakeCity(const std::string& id, int order) {
    auto city = std::make_unique<CityDefinition>();
    city->SetId(id);
    city->SetOrder(order);
    return city;
}

} // namespace

TEST(CityDatabase, LoadListsTheBuiltInCitiesAndFindsTheMenu) {
    ThemeDatabase::Instance().Load();
    CityDatabase::ReleaseInstance();
    LogCapture log;
    CityDatabase& database = CityDatabase::Instance();
    EXPECT_TRUE(database.Load(true));
    EXPECT_TRUE(log->Contains("CityDefinition: Loading london."));
    EXPECT_TRUE(log->Contains("CityDatabase: Failed to load auckland."));
    EXPECT_FALSE(log->Contains("CityDatabase: Failed to load london."));
    ASSERT_GE(database.Count(), 1);
    EXPECT_EQ(database[0].Id(), "london");
    CityDefinition* menu = database.Item("menu");
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->CacheId(), "menu-phone"); // both layouts load outside the game; the phone one first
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
    EXPECT_EQ(database.Item("tutorial")->Order(), -1);
    EXPECT_FALSE(database.HasUgc());
    CityDatabase::ReleaseInstance();
}

TEST(CityDatabase, DisplayOrderPutsLaterCitiesFirstAmongEqualsAndLinksAlternates) {
    CityDatabase database;
    database.AddCity(MakeCity("first", 2));
    database.AddCity(MakeCity("second", 1));
    database.AddCity(MakeCity("third", 2));
    database.AddCity(MakeCity("hidden", -1));
    auto alternate = MakeCity("first-1960", -1);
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
    EXPECT_THROW(database[3], std::out_of_range);
}

TEST(CityDatabase, FingerprintOfUserMadeFolders) {
    auto folder = std::filesystem::temp_directory_path() / ("quelmir-hash-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    { std::ofstream(folder / "city.json"); }
    EXPECT_EQ(CityDatabase::GenerateLeaderboardHash(folder.string()), "AAAAAAAAAAAAAAAAAAAAAA==");
    { std::ofstream(folder / "city.json") << "AB"; }
    // 'A' = 65 and 'B' = 66 in the first two bytes.
    EXPECT_EQ(CityDatabase::GenerateLeaderboardHash(folder.string()), "QUIAAAAAAAAAAAAAAAAAAA==");
    { std::ofstream(folder / "trains.json") << "C"; }
    EXPECT_EQ(CityDatabase::GenerateLeaderboardHash(folder.string()), "QUJDAAAAAAAAAAAAAAAAAA==");
    std::filesystem::remove_all(folder);
}
