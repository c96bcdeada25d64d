// Two data folders on one cloud folder are two devices of one account: what the first writes (its profile and its
// saved game) reaches the second at its first load; and a process killed while it writes cloud copies leaves every
// copy, in the cloud and in the cache, readable (the previous version or the new one).
#include "ProfileTestSupport.h"
#include "TestSupport.h"
#include "base/BinaryWriter.h"
#include "content/CityDatabase.h"
#include "engine/BoundedFile.h"
#include "engine/Storage.h"
#include "content/ThemeDatabase.h"
#include "music/AudioSystem.h"
#include "native/CloudDocuments.h"
#include "platform/macOSGameCenterPlatform.h"
#include "platform/storage/iCloudStorage.h"
#include "save/CloudRecords.h"
#include "save/DeviceProfileData.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/Randomator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <random>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// One device: a data folder, its own kernel over the folder that plays the cloud, and the cloud platform.
class CloudDevice {
public:
    // The engine's storage and the profile are shared by the whole process, so one device at a
    // time can exist. The folder is set before the profile loads, so that it reads this device's
    // data, and the reset first drops what an earlier device left in memory.
    CloudDevice(const fs::path& dataFolder, const fs::path& cloudFolder) : folder(dataFolder) {
        fs::create_directories(folder);
        Engine::Get().GetStorage().SetFolder(folder.string());
        Profile& profile = Profile::Instance();
        profile.Reset();
        profile.LoadLocal();
        profile.LoadRoaming();
        // The cloud folder is chosen before the kernel and the platform that work on it are built.
        quelmirx::cloudDocumentsSetFolder(cloudFolder.string().c_str());
        kernel = std::make_unique<iCloudKernel>(
            iCloudKernel::Native{&quelmirx::iCloudAttemptLogin, &quelmirx::iCloudGetFunctionPointerToNotificationCallback},
            "container.test");
        macOSGameCenterPlatform::Services services;
        services.isArcade = true;
        services.registry = &registry;
        // The storage gets plain pointers to the kernel, reachability, registry and trail, which
        // therefore have to outlive the platform that owns the service.
        services.makeStorageService = [this] {
            iCloudStorage::Parts parts;
            parts.kernel = kernel.get();
            parts.native = iCloudStorage::Native::Library();
            parts.reachability = &reachability;
            parts.registry = &registry;
            // The cache lives under the device's own data folder, so two devices share the cloud
            // but not their cached copies.
            parts.cache = std::make_unique<iCloudFileCache>(folder.string());
            parts.auditTrail = &trail;
            return std::make_unique<PersistentStorageService>(std::make_unique<iCloudStorage>(std::move(parts)), trail);
        };
        platform = std::make_unique<macOSGameCenterPlatform>(std::move(services));
        platform->Start();
        // Through these hooks the profile passes its cloud work to the platform. They capture this
        // device, so they must be taken out of the profile before the device goes away.
        Profile::Hooks hooks;
        hooks.canStoreArchivesInCloud = [this] { return platform->CanStoreArchivesInCloud(); };
        hooks.canResumeForeignArchives = [this] { return platform->CanResumeForeignArchives(); };
        hooks.writeProfileToCloud = [this](const std::vector<std::uint8_t>& d) { return platform->WriteProfileToCloud(d); };
        hooks.writeGameArchiveToCloud = [this](const std::vector<std::uint8_t>& d) {
            return platform->WriteGameArchiveToCloud(d);
        };
        hooks.deleteGameArchiveFromCloud = [this](const std::string& id) { platform->DeleteGameArchiveFromCloud(id); };
        profile.SetHooks(std::move(hooks));
    }
    // The order runs from user to used: the profile lets go of the hooks that call the platform,
    // the platform goes before the kernel its storage points to, and the native side is shut down
    // last.
    ~CloudDevice() {
        Profile::Instance().SetHooks({});
        platform.reset();
        kernel.reset();
        quelmirx::cloudDocumentsShutdown();
        quelmirx::cloudDocumentsSetFolder(nullptr);
    }

    // Runs frames until `done` holds (a few seconds at most); whether it came to hold.
    bool RunUntil(const std::function<bool()>& done) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The condition is tested before the first frame, so one that already holds returns at
        // once without an update. The time limit is ten seconds on a clock that changes to the
        // system time do not affect.
        while (!done()) {
            if (std::chrono::steady_clock::now() > giveUp) {
                return false;
            }
            platform->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    bool Started() {
        return RunUntil([this] { return platform->CanGameStart(); });
    }
    bool WritesConfirmed() {
        // RunUntil tests before it updates, so without this frame it could judge the device before
        // the queued writes had been handed over.
        platform->Update(); // hands the queued writes over
        return RunUntil([this] { return platform->CanStop(); });
    }

    fs::path folder;
    ProfileCloudRecords records;
    // The registry is built from the records, which have to be declared before it because members
    // are constructed in that order.
    StorableTypeHandlerRegistry registry{records, true};
    AppleReachability reachability;
    Veldra::Debug::AuditTrail trail;
    std::unique_ptr<iCloudKernel> kernel;
    std::unique_ptr<macOSGameCenterPlatform> platform;
};

class CloudDevicesTest : public ProfileFolderTest {
protected:
    void SetUp() override {
        ProfileFolderTest::SetUp();
        ThemeDatabase::Instance().Load();
        // The database outlives a single test, so it is loaded just when london is not there yet.
        if (!CityDatabase::Instance().Item("london")) {
            CityDatabase::Instance().Load(true);
        }
        london = CityDatabase::Instance().Item("london");
        ASSERT_NE(london, nullptr);
        game = std::make_unique<Game>(GameMode::CLASSIC, std::make_unique<City>(*london, &seeded, 0, false), &seeded,
                                      false, hub);
        root = folder / "devices";
        // The name of this last folder returns in the cache paths the tests check,
        // players/iCloud/account1.
        cloud = root / "cloud" / "account1";
    }
    void TearDown() override {
        // The game uses the fixture's randomator and audio hub, and is dropped before the base
        // class tidies up.
        game.reset();
        ProfileFolderTest::TearDown(); // puts the engine's folder back
    }

    // The fixture's one game is raised to the score and never lowered, so calls must ask for
    // rising scores: asking for 9 and then 3 would give two archives with score 9.
    std::vector<std::uint8_t> ArchiveBytes(int score) {
        while (game->Score() < score) {
            game->IncreaseScore();
        }
        BinaryWriter writer(64 * 1024);
        EXPECT_TRUE(game->CreateArchive(GameArchiveMotive::AppDeactivated)->ToStream(writer));
        return {writer.Bytes().begin(), writer.Bytes().end()};
    }

    const CityDefinition* london = nullptr;
    Randomator seeded{3};
    AudioSystem hub;
    std::unique_ptr<Game> game;
    fs::path root;
    fs::path cloud;
};

} // namespace

TEST_F(CloudDevicesTest, WhatTheFirstDeviceWritesReachesTheSecond) {
    {
        // The inner block ends the first device before the second is built, since both work
        // through the same profile object.
        CloudDevice first(root / "first", cloud);
        ASSERT_TRUE(first.Started());
        Profile& profile = Profile::Instance();
        profile.RecordGame("london", GameMode::CLASSIC, 77, 5, 600, 600);
        while (game->Score() < 12) {
            game->IncreaseScore();
        }
        ASSERT_TRUE(profile.SetLocalSavedGame(game->CreateArchive(GameArchiveMotive::AppDeactivated)));
        // This is checked before another frame runs, while the two copies are still pending.
        EXPECT_FALSE(first.platform->CanStop()) << "the copies are on their way";
        ASSERT_TRUE(first.WritesConfirmed());

        EXPECT_TRUE(fs::exists(cloud / "profile_default.json"));
        EXPECT_TRUE(fs::exists(cloud / "gameArchive_default_default.dat"));
        EXPECT_TRUE(fs::exists(root / "first/players/iCloud/account1/profile_default.json"));
        EXPECT_TRUE(fs::exists(root / "first/players/iCloud/account1/gameArchive_default_default.dat"));
    }
    {
        CloudDevice second(root / "second", cloud);
        Profile& profile = Profile::Instance();
        // The second device starts from an empty folder and a reset profile, so the statistics
        // found after its start must have come through the cloud.
        EXPECT_FALSE(profile.GetCityProfile("london").HasStatistics(GameMode::CLASSIC));
        ASSERT_TRUE(second.Started());
        // The profile is merged into this device's; the saved game of the same device id becomes the local one.
        ASSERT_TRUE(profile.GetCityProfile("london").HasStatistics(GameMode::CLASSIC));
        EXPECT_EQ(profile.GetCityProfile("london").GetStatistics(GameMode::CLASSIC).MaxTrips(), 77);
        ASSERT_NE(profile.LocalSavedGame(), nullptr);
        EXPECT_EQ(profile.LocalSavedGame()->Score(), 12);
        EXPECT_TRUE(profile.LocalSavedGame()->IsAuthoritative());
        EXPECT_FALSE(fs::exists(root / "second/players/iCloud/account1/gameArchive_default_default.dat"))
            << "the cache holds only what this device wrote";

        // While the second runs, a change in the cloud (another device's newer saved game) is taken in.
        const std::vector<std::uint8_t> newer = ArchiveBytes(20);
        // Writing the file whole keeps the running device from picking up half of it.
        ASSERT_TRUE(WriteFileAtomic((cloud / "gameArchive_default_default.dat").string(), newer.data(), newer.size()));
        ASSERT_TRUE(second.RunUntil([&] { return profile.LocalSavedGame()->Score() == 20; }));

        // And its removal from the cloud removes the saved game here.
        fs::remove(cloud / "gameArchive_default_default.dat");
        EXPECT_TRUE(second.RunUntil([&] { return profile.LocalSavedGame() == nullptr; }));
    }
}

// A child process writes as a device until it is killed, and the parent then reads what is left in
// the cloud and the cache. This repeats over the same folders, so each child starts from the state
// the last kill left behind.
TEST_F(CloudDevicesTest, AKillDuringCloudWritesLeavesEveryCopyReadable) {
    constexpr int Kills = 30;
    // The fixed seed repeats the same delays of 0 to 40 ms in each run, though where in a write
    // the kill lands still depends on timing.
    std::mt19937 random(20261228u);
    std::uniform_int_distribution<int> delayMicroseconds(0, 40000);
    // Made in the parent before any fork, and in rising order because ArchiveBytes cannot lower
    // the score.
    const std::vector<std::uint8_t> archives[2] = {ArchiveBytes(3), ArchiveBytes(9)};
    const fs::path data = root / "device";
    const fs::path cache = data / "players/iCloud/account1";
    ProfileCloudRecords records;
    StorableTypeHandlerRegistry registry(records, true);

    // Round 0 stands in both places before the first kill.
    const std::vector<std::uint8_t> first = ProfileData::ToUtf16("{\"round\":0}");
    for (const fs::path& place : {cloud, cache}) {
        fs::create_directories(place);
        ASSERT_TRUE(WriteFileAtomic((place / "profile_default.json").string(), first.data(), first.size()));
        ASSERT_TRUE(WriteFileAtomic((place / "gameArchive_default_default.dat").string(), archives[0].data(),
                                    archives[0].size()));
    }
    // The newest round seen in the cloud after a kill. The next child goes on from the one after
    // it, so round numbers rise across kills and a cloud copy that falls back can be noticed.
    int lastRound = 0;
    int interrupted = 0;
    for (int kill = 0; kill < Kills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        // Output still in the buffers would be copied into the child and could be printed twice.
        std::fflush(nullptr);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The device writes its profile (holding the round) and one of two saved games, round after round.
            ::close(ready[0]);
            // Built in the child alone, and its destructor never runs: the child ends by the kill
            // or by _exit.
            CloudDevice device(data, cloud);
            iCloudStorage* storage = iCloudStorage::Instance();
            // Leaving through _exit keeps the child from returning into the test framework as a
            // second copy of the run. The 3 then appears in the parent's failure message.
            if (storage == nullptr || !device.Started()) {
                ::_exit(3);
            }
            // One byte tells the parent that the first load is over and the writing begins.
            const char started = 1;
            (void)!::write(ready[1], &started, 1);
            // There is no way out of this loop but the kill. After a last round of 4 the child
            // writes round 5 with the archive of score 9, then round 6 with that of score 3.
            for (int round = lastRound + 1;; ++round) {
                const std::string json = "{\"round\":" + std::to_string(round) + "}";
                storage->Store("profile_default.json", ProfileData::ToUtf16(json), nullptr);
                storage->Store("gameArchive_default_default.dat", archives[round % 2], nullptr);
            }
        }
        // The kill falls while the device writes: after its first load, at a random moment.
        ::close(ready[1]);
        pollfd started{ready[0], POLLIN, 0};
        // The 20 seconds exceed the 10 that Started waits, so a child that cannot load gives up
        // first. Its exit closes the pipe, which also wakes the poll, so the check on the signal
        // below is what reports that case.
        const bool isWriting = ::poll(&started, 1, 20000) == 1;
        ::close(ready[0]);
        ::usleep(static_cast<useconds_t>(delayMicroseconds(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        // Waiting for the child before looking at the folders makes sure that nothing is writing
        // there any more. The assertions come after it so that a failure leaves no child running.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself with " << WEXITSTATUS(status);
        ASSERT_TRUE(isWriting) << "the device never finished its first load";

        // A write cut short leaves only its temporary file, which neither the cloud nor the cache lists.
        for (const fs::path& place : {cloud, cache}) {
            std::error_code ec;
            for (const auto& entry : fs::directory_iterator(place, ec)) {
                // Removing the leftovers lets each interrupted write be counted once, not again
                // after every later kill.
                if (entry.path().filename().string().find(".tmp-") != std::string::npos) {
                    ++interrupted;
                    fs::remove(entry.path());
                }
            }
        }
        for (const fs::path& place : {cloud, cache}) {
            SCOPED_TRACE(place.string());
            const std::optional<std::vector<std::uint8_t>> profile =
                BoundedFile::ReadBytes((place / "profile_default.json").string(), FileKind::AuthoredSource, "test");
            ASSERT_TRUE(profile);
            const std::optional<JSON::Dictionary> json = StorableUtilities::LoadJson(*profile);
            ASSERT_TRUE(json) << "a profile copy that does not read";
            // The default of -2 is below both bounds, so a profile that parses but has lost its
            // round fails the next check.
            const int round = json->GetInt("round", -2);
            // With a last round of 12 the cloud may hold 12 or more but not 11, while the cache
            // has to hold just some valid round.
            EXPECT_GE(round, place == cloud ? lastRound : 0);
            const std::optional<std::vector<std::uint8_t>> archive = BoundedFile::ReadBytes(
                (place / "gameArchive_default_default.dat").string(), FileKind::AuthoredSource, "test");
            ASSERT_TRUE(archive);
            // The archive need not match the profile's round, since the two are stored separately
            // and a kill may fall between them.
            EXPECT_NE(registry.GetHandlerForType(StorableType::GameArchive)->Load(*archive), nullptr)
                << "a saved-game copy that does not read";
            if (place == cloud) {
                lastRound = round;
            }
        }
    }
    // If no round had ever reached the cloud, the untouched copies of round 0 would pass all the
    // checks above.
    EXPECT_GE(lastRound, 1) << "the writes went on across the kills";
    // The number is recorded, not tested, because how many kills fall inside a write is a matter
    // of timing.
    RecordProperty("InterruptedWrites", interrupted);
}
