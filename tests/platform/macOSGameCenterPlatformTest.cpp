// The desktop cloud platform: without the arcade edition it keeps no storage service; with it no game starts
// before the service's first load, the cloud copies are named by the registry, and the application may not stop
// while a copy it handed over waits for its outcome (which may come twice).

#include "platform/macOSGameCenterPlatform.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// A provider the test drives: holds the load callback and each write's completion.
class HeldProvider final : public IPersistentStorageProvider {
public:
    // Keeps the callback instead of running it, so the first load stays open until Update() finds
    // finish set. A second call would replace a callback that is still held.
    void LoadAll(std::function<void()> done) override { loaded = std::move(done); }
    // Accepts the write by returning true but never runs the completion itself. The test picks the
    // outcome and its moment by calling the stored completion, so a write stays open until then.
    // The bytes are ignored because the tests check names and outcomes.
    bool Store(const std::string& filename, const std::vector<std::uint8_t>&, NamedStoreCompleted c) override {
        stores.emplace_back(filename, std::move(c));
        return true;
    }
    bool Delete(const std::string& filename) override {
        deletes.push_back(filename);
        return true;
    }
    bool DeletePlayer(const std::string&) override { return true; }
    void Update() override {
        if (finish && loaded) {
            // The exchange empties loaded before the callback runs. A later Update() therefore
            // cannot report the same load twice, and a callback that started another load would
            // not have its new callback wiped.
            std::exchange(loaded, {})();
        }
    }
    Signal<PersistentStorageServiceStatus>& StatusChanged() override { return status; }

    std::function<void()> loaded;
    bool finish = false;
    std::vector<std::pair<std::string, NamedStoreCompleted>> stores;
    std::vector<std::string> deletes;
    Signal<PersistentStorageServiceStatus> status;
};

// Record source that yields nothing: conversions give null and a merge reports no change. The
// registry can be built on it while the tests look at file names and write outcomes.
class NoRecords final : public ICloudRecords {
public:
    std::unique_ptr<StorableRecord> ProfileFromJson(const JSON::Dictionary&) override { return nullptr; }
    std::unique_ptr<StorableRecord> GameArchiveFromBytes(std::span<const std::uint8_t>) override { return nullptr; }
    bool MergeCloudProfile(StorableRecord&) override { return false; }
    void AddSavedGame(std::unique_ptr<StorableRecord>) override {}
    void RemoveSavedGame(const std::string&) override {}
};

class macOSGameCenterPlatformTest : public ::testing::Test {
protected:
    // Builds the registry first, because the services carry a raw pointer to it. Calling this
    // twice in one test would destroy the registry an earlier platform still points to. With
    // archives false the registry is set up without saved games, which the last test relies on.
    std::unique_ptr<macOSGameCenterPlatform> Make(bool arcade, bool archives = true) {
        registry = std::make_unique<StorableTypeHandlerRegistry>(records, archives);
        macOSGameCenterPlatform::Services services;
        services.isArcade = arcade;
        services.deviceId = "desk";
        services.registry = registry.get();
        // Runs when the platform asks for its service, so provider stays null until then. The
        // service takes ownership of the HeldProvider and the fixture keeps a bare pointer, which
        // must not be used once the service is gone.
        services.makeStorageService = [this] {
            auto held = std::make_unique<HeldProvider>();
            provider = held.get();
            return std::make_unique<PersistentStorageService>(std::move(held), trail);
        };
        return std::make_unique<macOSGameCenterPlatform>(std::move(services));
    }

    // Declared before registry, which is built on it, so it is destroyed after it. The platform is
    // a local of the test body and goes before either of them.
    NoRecords records;
    std::unique_ptr<StorableTypeHandlerRegistry> registry;
    Veldra::Debug::AuditTrail trail;
    HeldProvider* provider = nullptr;
};

const std::vector<std::uint8_t> Bytes{'{', '}'};

} // namespace

// With no service there is no load to wait for, so a game may start at once. The writes and the
// delete return false instead of being queued, which is why CanStop() is true straight after them.
TEST_F(macOSGameCenterPlatformTest, WithoutTheArcadeEditionThereIsNoCloud) {
    std::unique_ptr<macOSGameCenterPlatform> platform = Make(false);
    ASSERT_TRUE(platform->Start());
    EXPECT_EQ(platform->Id(), "gamecenter");
    EXPECT_EQ(platform->HistogramPlatformId(), "arcade");
    EXPECT_EQ(platform->StorageService(), nullptr);
    EXPECT_TRUE(platform->CanGameStart());
    EXPECT_FALSE(platform->WriteProfileToCloud(Bytes));
    EXPECT_FALSE(platform->WriteGameArchiveToCloud(Bytes));
    EXPECT_FALSE(platform->DeleteGameArchiveFromCloud("desk"));
    EXPECT_TRUE(platform->CanStop());
    EXPECT_FALSE(platform->CanStoreArchivesInCloud());
    EXPECT_FALSE(platform->CanResumeForeignArchives());
    EXPECT_FALSE(platform->SupportsUgc());
}

TEST_F(macOSGameCenterPlatformTest, NoGameStartsBeforeTheFirstLoadAndStoppingWaitsForTheWrites) {
    std::unique_ptr<macOSGameCenterPlatform> platform = Make(true);
    ASSERT_TRUE(platform->Start());
    ASSERT_NE(provider, nullptr);
    EXPECT_FALSE(platform->CanGameStart());
    // finish is still false, so this update leaves the load callback held. It shows that ticking
    // the platform is not enough and that the load itself has to complete.
    platform->Update();
    EXPECT_FALSE(platform->CanGameStart());
    provider->finish = true;
    platform->Update();
    EXPECT_TRUE(platform->CanGameStart());
    EXPECT_TRUE(platform->CanStoreArchivesInCloud());

    // Two writes of the profile and one of the saved game, named by this device's id.
    EXPECT_TRUE(platform->WriteProfileToCloud(Bytes));
    // The repeated profile write shares its name with the first. Three accepted writes therefore
    // give two names in the set below and two stores at the provider.
    EXPECT_TRUE(platform->WriteProfileToCloud(Bytes));
    EXPECT_TRUE(platform->WriteGameArchiveToCloud(Bytes));
    // The names count as being written as soon as the writes are accepted, before Update() passes
    // anything to the provider. The "desk" part comes from the deviceId set in Make().
    EXPECT_EQ(platform->FilesBeingWritten(),
              (std::set<std::string>{"gameArchive_desk_default.dat", "profile_default.json"}));
    {
        // Capturing in its own scope limits the log to this one CanStop() call, which names both
        // waiting files.
        LogCapture log;
        EXPECT_FALSE(platform->CanStop());
        EXPECT_TRUE(log->Contains("Waiting for profile_default.json to finish writing to iCloud before exit."));
        EXPECT_TRUE(log->Contains("Waiting for gameArchive_desk_default.dat to finish writing to iCloud before exit."));
    }
    platform->Update(); // the service hands both files over
    ASSERT_EQ(provider->stores.size(), 2u);

    // The saved game fails, then is stored after all; the profile is stored. Either outcome frees the name.
    for (auto& [name, completed] : provider->stores) {
        // The branch goes by name, so the test does not depend on the order of the stores. In the
        // other branch CanStop() must be false whichever file comes first, since the profile's own
        // outcome is still due.
        if (name == "gameArchive_desk_default.dat") {
            completed(name, StoreOperationResult::Failed);
            EXPECT_EQ(platform->FilesBeingWritten().count(name), 0u);
            // A second outcome arrives for a name that has already been freed. It must neither
            // fail nor put the name back, or the CanStop() check after the loop would not hold.
            completed(name, StoreOperationResult::Succeeded);
        } else {
            EXPECT_FALSE(platform->CanStop());
            completed(name, StoreOperationResult::Succeeded);
        }
    }
    EXPECT_TRUE(platform->CanStop());

    // The file is named by the id passed in, "phone", and not by this device's "desk", so another
    // device's saved game can be deleted.
    EXPECT_TRUE(platform->DeleteGameArchiveFromCloud("phone"));
    platform->Update();
    EXPECT_EQ(provider->deletes, (std::vector<std::string>{"gameArchive_phone_default.dat"}));
}

// The platform is never updated here, so the first load is still open, yet the profile write is
// accepted. The refused saved game leaves no name behind and so cannot hold up stopping.
TEST_F(macOSGameCenterPlatformTest, WithoutASavedGameHandlerSavedGamesStayOffTheCloud) {
    std::unique_ptr<macOSGameCenterPlatform> platform = Make(true, false);
    ASSERT_TRUE(platform->Start());
    EXPECT_TRUE(platform->WriteProfileToCloud(Bytes));
    EXPECT_FALSE(platform->WriteGameArchiveToCloud(Bytes));
    EXPECT_FALSE(platform->DeleteGameArchiveFromCloud("desk"));
    EXPECT_EQ(platform->FilesBeingWritten(), (std::set<std::string>{"profile_default.json"}));
}
