// The game started on a platform that keeps cloud copies (the desktop Game Center one in the arcade edition, and
// the iOS one): it waits for the cloud's first load, takes in what another device left in the cloud folder, and
// at quit sends its own profile there before it ends.

#include "app/Main.h"

#include "MainTestSupport.h"
#include "TestSupport.h"
#include "engine/BoundedFile.h"
#include "engine/Engine.h"
#include "engine/Storage.h"
#include "native/CloudDocuments.h"
#include "platform/macOSGameCenterPlatform.h"
#include "platform/stores/GameCenterPlatform.h"
#include "platform/storage/iCloudKernel.h"
#include "platform/storage/StorableUtilities.h"
#include "save/Profile.h"
#include "save/ProfileData.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct CloudPlatformCase {
    const char* platform;
    const char* arcade;
};

class CloudPlatformStartup : public ::testing::TestWithParam<CloudPlatformCase> {};

PersistentStorageService* StorageServiceOf(Platform& platform) {
    if (auto* mac = dynamic_cast<macOSGameCenterPlatform*>(&platform)) {
        return mac->StorageService();
    }
    if (auto* ios = dynamic_cast<GameCenterPlatform*>(&platform)) {
        return ios->StorageService();
    }
    return nullptr;
}

} // namespace

TEST_P(CloudPlatformStartup, TheGameTakesInTheCloudAndLeavesItsProfileThereAtQuit) {
    GlobalStateGuard globals;
    // A game started earlier in this process may have left the cloud logged in, with another account and folder:
    // this start logs in from nothing, as it leaves the cloud at its end.
    quelmirx::cloudDocumentsShutdown();
    quelmirx::cloudDocumentsSetFolder(nullptr);
    iCloudKernel::Instance().Disconnect();
    const fs::path root = fs::temp_directory_path() / ("quelmir-cloudgame-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path cloud = root / "cloud" / "account1";
    fs::create_directories(cloud);
    fs::create_directories(root / "data");
    // Another device's profile: a London record of 41 trips.
    const std::string other =
        R"({"cities":{"london":{"statistics":{"CLASSIC":{"maxScore":41}}}}})";
    const std::vector<std::uint8_t> otherBytes = ProfileData::ToUtf16(other);
    ASSERT_TRUE(WriteFileAtomic((cloud / "profile_default.json").string(), otherBytes.data(), otherBytes.size()));

    const std::string previousFolder = Engine::Get().GetStorage().Folder();
    Engine::Get().GetStorage().SetFolder((root / "data").string());
    {
        ScopedEnvironment platformSetting("QUELMIR_PLATFORM", GetParam().platform);
        ScopedEnvironment arcade("QUELMIR_ARCADE", GetParam().arcade);
        ScopedEnvironment cloudFolder("QUELMIR_CLOUD_FOLDER", cloud.string().c_str());
        Engine::Get().SetScreen(std::make_shared<NullScreen>(1280, 720, 0.0f));
        Engine::Get().Time() = EngineTime();
        Profile::Instance().Reset();
        Main main;
        main.Start();
        Platform* platform = &Platform::Instance();
        EXPECT_EQ(platform->Id(), "gamecenter");
        ASSERT_NE(StorageServiceOf(*platform), nullptr);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!platform->CanGameStart() && std::chrono::steady_clock::now() < giveUp) {
            RunMainFrame(main);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(platform->CanGameStart());
        Profile& profile = Profile::Instance();
        EXPECT_EQ(profile.GetCityProfile("london").GetStatistics(GameMode::CLASSIC).MaxTrips(), 41)
            << "the other device's record is merged in";

        profile.GetCityProfile("paris").GetStatistics(GameMode::ZEN).SetMaxTrips(5);
        main.OnApplicationQuit();
        EXPECT_TRUE(platform->CanStop()) << "the quit waited for the cloud's confirmation";
    }
    quelmirx::cloudDocumentsShutdown();
    quelmirx::cloudDocumentsSetFolder(nullptr);
    iCloudKernel::Instance().Disconnect(); // the next start logs in again
    Engine::Get().GetStorage().SetFolder(previousFolder);
    Profile::Instance().Reset();

    const std::optional<std::vector<std::uint8_t>> stored =
        BoundedFile::ReadBytes((cloud / "profile_default.json").string(), FileKind::AuthoredSource, "test");
    ASSERT_TRUE(stored);
    const std::optional<JSON::Dictionary> json = StorableUtilities::LoadJson(*stored);
    ASSERT_TRUE(json);
    std::unique_ptr<ProfileData> sent = ProfileData::FromJSON(*json);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->GetCityProfile("paris").GetStatistics(GameMode::ZEN).MaxTrips(), 5) << "this device's own change";
    EXPECT_EQ(sent->GetCityProfile("london").GetStatistics(GameMode::CLASSIC).MaxTrips(), 41);
    EXPECT_TRUE(fs::exists(root / "data/players/iCloud/account1/profile_default.json"));
    std::error_code ec;
    fs::remove_all(root, ec);
}

INSTANTIATE_TEST_SUITE_P(Platforms, CloudPlatformStartup,
                         ::testing::Values(CloudPlatformCase{"gamecenter", "1"}, CloudPlatformCase{"ios", ""}),
                         [](const ::testing::TestParamInfo<CloudPlatformCase>& param) {
                             return std::string(param.param.platform);
                         });
