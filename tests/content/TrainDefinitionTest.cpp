/*
 * Covers loading train sets from the built-in data, from inline JSON and from user-made folders.
 * Two parsers are compared: FromJSON throws on an unknown locomotive type, while FromUGC logs a
 * problem, then repairs or drops the entry and can still return a set. The user-made tests check
 * the captured log along with the values, so the wording and order of messages are fixed too. The
 * last test replaces the TrainDatabase singleton and releases it again, so nothing may hold on to
 * its sets afterwards.
 */
#include "TestSupport.h"
#include "content/ContentError.h"
#include "content/ContentTestSupport.h"
#include "content/TrainDatabase.h"
#include "engine/Engine.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// The folder name becomes the front of the set's id: "fast" read from "pack" is stored as
// "pack-fast".
std::unique_ptr<TrainDefinition> Ugc(std::string_view text, const std::string& folder = "pack") {
    return TrainDefinition::FromUGC(JSON::LoadFromString(text), folder);
}

// The folders of one process share a parent named after its process id, so parallel test processes
// stay apart and removing that parent clears them all.
std::string ScratchFolder(const std::string& name) {
    auto folder = std::filesystem::temp_directory_path() / ("quelmir-trains-" + std::to_string(::getpid())) / name;
    std::filesystem::create_directories(folder);
    return folder.string();
}

// The stream closes when the function returns, so the text is on disk before the database reads
// it.
void WriteFile(const std::string& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

} // namespace

TEST(TrainDatabase, LoadsTheBuiltInSetsWithDefaultFirst) {
    TrainDatabase database;
    ASSERT_TRUE(database.Load());
    ASSERT_NE(database.Item("default"), nullptr);
    ASSERT_NE(database.Item("small"), nullptr);
    EXPECT_EQ(database.DefaultTrain(), database.Item("default"));
    for (const char* id : {"default", "small"}) {
        const TrainDefinition* set = database.Item(id);
        for (AssetType kind : {AssetType::Locomotive, AssetType::Shinkansen, AssetType::Tram}) {
            // With false there is no fallback, so each built-in set has to define all three kinds
            // itself.
            const LocomotiveDefinition* locomotive = set->GetLocomotiveDefinition(kind, false);
            ASSERT_NE(locomotive, nullptr) << id << " " << EnumName(kind);
            EXPECT_EQ(locomotive->Parent(), set);
            EXPECT_GT(locomotive->Speed(), 0.0f);
            EXPECT_GT(locomotive->Acceleration(), 0.0f);
            EXPECT_GT(locomotive->Deceleration(), 0.0f);
            EXPECT_GT(locomotive->Capacity(), 0);
        }
        // The bullet train is the fastest kind and the tram the slowest.
        EXPECT_GT(set->GetLocomotiveDefinition(AssetType::Shinkansen, false)->Speed(),
                  set->GetLocomotiveDefinition(AssetType::Locomotive, false)->Speed());
        EXPECT_LT(set->GetLocomotiveDefinition(AssetType::Tram, false)->Speed(),
                  set->GetLocomotiveDefinition(AssetType::Locomotive, false)->Speed());
    }
}

TEST(TrainDefinition, MissingKindFallsBackToTheDefaultSetOnlyWhenAsked) {
    TrainDefinition fallback;
    fallback.SetId("default");
    auto tram = std::make_unique<LocomotiveDefinition>(&fallback);
    tram->SetType(AssetType::Tram);
    // Taken before ownership moves into the set. Moving a unique_ptr does not move the object, so
    // the address can still be compared later.
    const LocomotiveDefinition* fallbackTram = tram.get();
    fallback.AddLocomotive(std::move(tram));

    auto set = TrainDefinition::FromJSON(
        JSON::LoadFromString(R"({"id": "x", "capacity": 4, "locomotives": [{"type": "Locomotive", "speed": 90}]})"));
    ASSERT_TRUE(set);
    // The locomotive gives no capacity and takes the set's 4. Acceleration has no such source and
    // stays 0; a built-in set does not get the defaults a user-made one does.
    EXPECT_EQ(set->GetLocomotiveDefinition(AssetType::Locomotive, false)->Capacity(), 4);
    EXPECT_EQ(set->GetLocomotiveDefinition(AssetType::Locomotive, false)->Acceleration(), 0.0f);
    // The second argument is either a set to fall back on or a flag for the database's "default"
    // set. Null and false both mean no fallback, so a missing kind gives null.
    EXPECT_EQ(set->GetLocomotiveDefinition(AssetType::Tram, &fallback), fallbackTram);
    EXPECT_EQ(set->GetLocomotiveDefinition(AssetType::Tram, false), nullptr);
    EXPECT_EQ(set->GetLocomotiveDefinition(AssetType::Tram, nullptr), nullptr);
    // Through the database's "default" set.
    EXPECT_EQ(set->GetLocomotiveDefinition(AssetType::Tram, true),
              TrainDatabase::Instance().Item("default")->GetLocomotiveDefinition(AssetType::Tram, false));

    // A root that is not an object gives null, but an unknown locomotive type inside a set throws.
    EXPECT_EQ(TrainDefinition::FromJSON(JSON::LoadFromString("[1]")), nullptr);
    EXPECT_THROW(TrainDefinition::FromJSON(JSON::LoadFromString(R"({"id": "y", "locomotives": [{"type": "Boat"}]})")),
                 ContentError);
}

TEST(TrainDefinition, UserMadeChecksAndFallbacks) {
    const std::string invalid = "Valid types are \"Locomotive\", \"Shinkansen\", and \"Tram\".";
    const std::string allKinds = "TrainDefinition.FromUGC: Did not find locomotive definitions for all train types. "
                                 "Valid types are \"Locomotive\", \"Shinkansen\", and \"Tram\".";
    {
        LogCapture log;
        // Five entries leave one locomotive. "Ferry" is unknown, the first Locomotive is kept with
        // its zeros replaced, the second is a duplicate and its speed of 200 is lost, the fourth
        // has no type, and the bare 7 is skipped without a message.
        auto set = Ugc(R"({"id": "fast", "locomotives": [{"type": "Ferry"}, {"type": "Locomotive", "speed": 0,
            "capacity": 0}, {"type": "Locomotive", "speed": 200}, {"speed": 3}, 7]})");
        ASSERT_TRUE(set);
        EXPECT_EQ(set->Id(), "pack-fast");
        EXPECT_EQ(set->Capacity(), 6);
        ASSERT_EQ(set->Locomotives().size(), 1u);
        const LocomotiveDefinition& kept = *set->Locomotives()[0];
        EXPECT_EQ(kept.Speed(), 130.0f);
        EXPECT_EQ(kept.Acceleration(), 55.0f);
        EXPECT_EQ(kept.Deceleration(), 110.0f);
        // A locomotive capacity of 0 falls back to the set's own, here the default of 6.
        EXPECT_EQ(kept.Capacity(), 6);
        // Compares the whole log, so an extra or reordered line fails. The missing kinds are
        // reported last and do not reject the set.
        EXPECT_EQ(log->Texts(),
                  (std::vector<std::string>{
                      "LocomotiveDefinition.FromUGC: Failed to load invalid locomotive type Ferry. " + invalid,
                      "LocomotiveDefinition.FromUGC: Locomotive speed must be greater than 0.",
                      "LocomotiveDefinition.FromUGC: Locomotive capacity must be greater than 0.",
                      "TrainDefinition.FromUGC: Attempting to add duplicate locomotive definition for Locomotive.",
                      "LocomotiveDefinition.FromUGC: Locomotive definition is missing a type.", allKinds}));
    }
    {
        LogCapture log;
        // 1e39 is beyond the largest float, about 3.4e38, and is treated like the negative value:
        // logged and replaced by the default. All three kinds are present, so the message about
        // missing kinds must not appear.
        auto set = Ugc(R"({"id": "c", "capacity": 0, "locomotives": [{"type": "Tram", "acceleration": -1,
            "deceleration": 1e39}, {"type": "Shinkansen", "capacity": 5000}, {"type": "Locomotive"}]})");
        ASSERT_TRUE(set);
        // A set capacity of 0 is raised to 1, while 5000 on a locomotive is cut to the maximum of
        // 1000.
        EXPECT_EQ(set->Capacity(), 1);
        EXPECT_EQ(set->GetLocomotiveDefinition(AssetType::Tram, false)->Acceleration(), 55.0f);
        EXPECT_EQ(set->GetLocomotiveDefinition(AssetType::Tram, false)->Deceleration(), 110.0f);
        EXPECT_EQ(set->GetLocomotiveDefinition(AssetType::Shinkansen, false)->Capacity(),
                  LocomotiveDefinition::MaxCapacity);
        EXPECT_EQ(log->Texts(), (std::vector<std::string>{
                                    "TrainDefinition.FromUGC: Train capacity must be greater than 0.",
                                    "LocomotiveDefinition.FromUGC: Locomotive acceleration must be greater than 0.",
                                    "LocomotiveDefinition.FromUGC: Locomotive deceleration must be greater than 0.",
                                    "LocomotiveDefinition.FromUGC: Locomotive capacity must be at most 1000."}));
    }
    {
        LogCapture log;
        EXPECT_FALSE(Ugc(R"({"id": "none"})"));
        auto lines = log->Texts();
        // Stops the test before the indexing below if the log is too short. The lines after the
        // first two are left unchecked.
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[0], "TrainDefinition.FromUGC: Failed to find a valid \"locomotives\" array.");
        EXPECT_EQ(lines[1], "TrainDefinition.FromUGC: Encountered an unexpected error loading UGC trains:");
    }
    {
        LogCapture log;
        // The capacity does not fit a 32-bit int. Unlike 0 or 5000 it is not adjusted: the whole
        // set is rejected.
        EXPECT_FALSE(Ugc(R"({"id": "big", "capacity": 99999999999, "locomotives": []})"));
        EXPECT_TRUE(log->Contains("TrainDefinition.FromUGC: Encountered an unexpected error loading UGC trains:"));
    }
    EXPECT_FALSE(Ugc("[]"));
}

TEST(TrainDatabase, UserMadeSetsAreAddedOnlyWhenTheDatabaseIsNew) {
    std::string good = ScratchFolder("goodpack");
    std::string bad = ScratchFolder("badpack");
    std::string empty = ScratchFolder("emptypack");
    WriteFile(good + "/trains.json", R"({"id": "t", "locomotives": [{"type": "Locomotive"}, {"type": "Tram"},
        {"type": "Shinkansen"}]})");
    WriteFile(bad + "/trains.json", "not json");

    // InstantiateWithUgc reads its folders only when it creates the instance, so one left by an
    // earlier test would make it ignore them.
    TrainDatabase::ReleaseInstance();
    LogCapture log;
    TrainDatabase& database = TrainDatabase::InstantiateWithUgc({good, bad, empty});
    EXPECT_NE(database.Item("goodpack-t"), nullptr);
    EXPECT_NE(database.Item("default"), nullptr);
    EXPECT_EQ(database.DefaultTrain(), database.Item("default"));
    EXPECT_TRUE(log->Contains("TrainDatabase: Failed to parse UGC trains definition in badpack."));
    // A folder without a trains.json is not an error; -1 means the line was never logged.
    EXPECT_EQ(log->IndexOf("TrainDatabase: Failed to parse UGC trains definition in emptypack."), -1);

    std::string later = ScratchFolder("laterpack");
    WriteFile(later + "/trains.json", R"({"id": "t", "locomotives": []})");
    // The instance already exists, so the same object comes back and the new folder is not read.
    EXPECT_EQ(&TrainDatabase::InstantiateWithUgc({later}), &database);
    EXPECT_EQ(database.Item("laterpack-t"), nullptr);

    // A second set under a taken id is left out, not thrown.
    database.LoadUgc({good});
    EXPECT_TRUE(
        log->Contains("TrainDatabase: A train set with id 'goodpack-t' is already loaded; the new one is left out."));
    // Destroys the database that `database` refers to, and with it the user-made set, so later
    // tests start from a new instance.
    TrainDatabase::ReleaseInstance();
    std::filesystem::remove_all(std::filesystem::path(good).parent_path());
}
