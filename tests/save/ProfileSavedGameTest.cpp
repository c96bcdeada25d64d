// The profile's saved games: the local one written to savegame.dat and cleared with it, a failed write that
// keeps the previous game, and the saved games that cloud storage brings.
#include "ProfileTestSupport.h"
#include "TestSupport.h"
#include "base/BinaryReader.h"
#include "save/DeviceProfileData.h"

#include <gtest/gtest.h>

namespace {

// The tests reach the saved game by two routes, the profile's own accessors and the bytes in the
// folder, so a mismatch between memory and disk shows. The members below are written by hooks, and
// those hooks stay silent until a test calls CountChanges.
class ProfileSavedGameTest : public ProfileFolderTest {
protected:
    // A complete record (it writes) of no city this build has.
    static std::unique_ptr<GameArchive> Archive(int score, const std::string& deviceId = Device::Id()) {
        auto archive = std::make_unique<GameArchive>();
        // The definition is null because the id belongs to no known city; the record still counts
        // as complete and can be written.
        archive->SetCity(std::make_unique<CityArchive>(nullptr, "nowhere"));
        archive->SetMovie(std::make_unique<MovieArchive>());
        archive->SetStatistics(StatisticsArchive());
        archive->SetScore(score);
        archive->SetDeviceId(deviceId);
        return archive;
    }

    // Reads the file afresh instead of asking the profile, so it proves what is on disk. The
    // resolver answers null for any city id, which suits the "nowhere" archives. An unreadable
    // record gives -1, a score that no test here stores.
    int StoredScore() {
        const std::string text = ReadRaw(Profile::ArchiveFileName);
        const std::vector<std::uint8_t> bytes(text.begin(), text.end());
        BinaryReader reader(bytes);
        std::unique_ptr<GameArchive> read =
            GameArchive::FromStream(reader, [](std::string_view) -> const CityDefinition* { return nullptr; });
        return read ? read->Score() : -1;
    }

    // The hooks capture this fixture and must not be called after it is gone. Because
    // resumesForeign is read at the time of the call, a test can flip it after installing the
    // hooks.
    void CountChanges() {
        Profile::Hooks hooks;
        hooks.savedGamesChanged = [this] { ++changes; };
        hooks.canResumeForeignArchives = [this] { return resumesForeign; };
        hooks.deleteGameArchiveFromCloud = [this](const std::string& id) { cloudDeletes.push_back(id); };
        Profile::Instance().SetHooks(std::move(hooks));
    }

    int changes = 0;
    bool resumesForeign = false;
    std::vector<std::string> cloudDeletes;
};

} // namespace

TEST_F(ProfileSavedGameTest, SettingWritesTheFileAndNoneDeletesIt) {
    CountChanges();
    Profile& profile = Profile::Instance();
    ASSERT_TRUE(profile.SetLocalSavedGame(Archive(12)));
    EXPECT_EQ(StoredScore(), 12);
    EXPECT_EQ(changes, 1);
    const GameArchive* held = profile.LocalSavedGame();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->Score(), 12);

    ASSERT_TRUE(profile.SetLocalSavedGame(Archive(13)));
    EXPECT_EQ(StoredScore(), 13);

    ASSERT_TRUE(profile.SetLocalSavedGame(nullptr));
    EXPECT_FALSE(Exists(Profile::ArchiveFileName));
    EXPECT_EQ(profile.LocalSavedGame(), nullptr);
    // Storing 12, storing 13 and clearing make three changes. Only the clearing reaches the cloud,
    // so this device's id is listed once although two games were written.
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(cloudDeletes, std::vector<std::string>{Device::Id()});
}

TEST_F(ProfileSavedGameTest, AFailedWriteKeepsThePreviousGameAndSaysSo) {
    Profile& profile = Profile::Instance();
    ASSERT_TRUE(profile.SetLocalSavedGame(Archive(5)));
    // The temporary file cannot be made where a folder of its name stands (whoever runs the test).
    std::filesystem::create_directory(
        PathOf(std::string(Profile::ArchiveFileName) + ".tmp-" + std::to_string(::getpid())));
    LogCapture log;
    EXPECT_FALSE(profile.SetLocalSavedGame(Archive(6)));
    EXPECT_TRUE(log->Contains("Profile: Unable to write archive."));
    EXPECT_EQ(StoredScore(), 5);
    // A refused write must leave memory and disk agreeing: both still hold 5, not 6.
    ASSERT_NE(profile.LocalSavedGame(), nullptr);
    EXPECT_EQ(profile.LocalSavedGame()->Score(), 5);

    // An incomplete record is refused before anything is written.
    auto incomplete = std::make_unique<GameArchive>();
    EXPECT_FALSE(profile.SetLocalSavedGame(std::move(incomplete)));
    EXPECT_EQ(StoredScore(), 5);
}

TEST_F(ProfileSavedGameTest, CloudGamesOfThisDeviceAndOthers) {
    CountChanges();
    Profile& profile = Profile::Instance();
    profile.AddSavedGame(Archive(1));
    ASSERT_NE(profile.LocalSavedGame(), nullptr);
    EXPECT_FALSE(Exists(Profile::ArchiveFileName)); // a cloud copy is not written again
    EXPECT_EQ(changes, 1);

    profile.AddSavedGame(Archive(2, "tablet"));
    EXPECT_TRUE(profile.ForeignSavedGames().empty()); // this platform cannot resume them
    EXPECT_EQ(changes, 1);

    resumesForeign = true;
    profile.AddSavedGame(Archive(2, "tablet"));
    profile.AddSavedGame(Archive(3, "tablet"));
    profile.AddSavedGame(Archive(4, "phone"));
    // The second "tablet" game replaces the first, since there is one entry per device id. Scores
    // 2, 3 and 4 therefore leave two entries, with 3 still in the first place.
    ASSERT_EQ(profile.ForeignSavedGames().size(), 2u);
    EXPECT_EQ(profile.ForeignSavedGames()[0]->Score(), 3);
    EXPECT_TRUE(profile.HasAnySavedGames());

    profile.DeleteArchivedGame(*profile.ForeignSavedGames()[0]);
    EXPECT_EQ(cloudDeletes, std::vector<std::string>{"tablet"});
    ASSERT_EQ(profile.ForeignSavedGames().size(), 1u);
    profile.RemoveSavedGame(Device::Id());
    EXPECT_EQ(profile.LocalSavedGame(), nullptr);
    // Removing an id that matches nothing must not announce a change, so the count is taken just
    // before the call.
    const int before = changes;
    profile.RemoveSavedGame("nobody");
    EXPECT_EQ(changes, before);
}
