// The game started on the Google Play platform keeps the player's profile in the store's cloud save: a save of
// the profile reaches it, and a sign-in that finds another device's profile there merges it (a player who has
// played elsewhere skips the tutorial); a save that does not read is not merged and leaves the profile whole.

#include "app/Main.h"

#include "MainTestSupport.h"
#include "TestSupport.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "engine/Storage.h"
#include "platform/stores/GooglePlayPlatform.h"
#include "platform/storage/StorableUtilities.h"
#include "save/Profile.h"
#include "save/ProfileData.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs a whole Main against the desktop Google Play connection and uses that connection's
// savedGames map as the cloud, so a test can write and read the stored bytes directly. SetUp hands
// each test a player who is signed in and past the first cloud load. From there a test changes the
// profile or plants bytes in the map, signs out and in through Reconnect, and compares the live
// Profile with what SavedProfile parses back. Engine, Platform and Profile are shared by the whole
// process, so TearDown puts back the preference and folder it found and resets the profile.
class GooglePlayCloudProfile : public ::testing::Test {
protected:
    void SetUp() override {
        Preferences& prefs = Engine::Get().Prefs();
        if (prefs.HasKey(GooglePlayPlatform::AUTO_PLAY_CONNECT)) {
            autoConnect = prefs.GetInt(GooglePlayPlatform::AUTO_PLAY_CONNECT);
        }
        // Removed so that the start does not depend on a choice kept from an earlier run; the wait
        // below expects a sign-in that no test code asks for.
        prefs.DeleteKey(GooglePlayPlatform::AUTO_PLAY_CONNECT);
        root = fs::temp_directory_path() / ("quelmir-playcloud-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        previousFolder = Engine::Get().GetStorage().Folder();
        Engine::Get().GetStorage().SetFolder(root.string());
        Engine::Get().SetScreen(std::make_shared<NullScreen>(1280, 720, 0.0f));
        Engine::Get().Time() = EngineTime();
        Profile::Instance().Reset();
        main = std::make_unique<Main>();
        main->Start();
        platform = dynamic_cast<GooglePlayPlatform*>(&Platform::Instance());
        // A failed ASSERT in SetUp skips the test body, but TearDown still runs, so TearDown uses
        // neither platform nor store.
        ASSERT_NE(platform, nullptr);
        store = dynamic_cast<DesktopGooglePlayGames*>(platform->StoreConnection());
        ASSERT_NE(store, nullptr);
        ASSERT_TRUE(FramesUntil([&] { return platform->IsAuthenticated() && !platform->IsAuthenticating(); }));
        Frames(3); // the cloud load: asked, then taken
    }
    void TearDown() override {
        // Main ends first, while the storage folder is still the test's own.
        main.reset();
        Preferences& prefs = Engine::Get().Prefs();
        if (autoConnect) {
            prefs.SetInt(GooglePlayPlatform::AUTO_PLAY_CONNECT, *autoConnect);
        } else {
            prefs.DeleteKey(GooglePlayPlatform::AUTO_PLAY_CONNECT);
        }
        Engine::Get().GetStorage().SetFolder(previousFolder);
        Profile::Instance().Reset();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            RunMainFrame(*main);
        }
    }
    // Counts frames, not time. The condition is tested before each frame, so none runs if it
    // already holds, and once more at the end, so a change made by the last frame still counts. It
    // may be called twice after it turns true and so must have no side effects.
    bool FramesUntil(const std::function<bool()>& done, int most = 120) {
        for (int i = 0; i < most && !done(); ++i) {
            RunMainFrame(*main);
        }
        return done();
    }
    // Signs the player out and in again by hand, which loads the cloud save again.
    void Reconnect() {
        platform->OnDisconnectionRequest();
        // Without this wait, the one after the connection request could be met by the old session.
        ASSERT_TRUE(FramesUntil([&] { return !platform->IsAuthenticated(); }));
        platform->OnConnectionRequest();
        ASSERT_TRUE(FramesUntil([&] { return platform->IsAuthenticated() && !platform->IsAuthenticating(); }));
        Frames(3);
    }
    // Null means either that no save is stored or that its bytes do not parse. The result is a
    // fresh copy, so call again after the store changes.
    std::unique_ptr<ProfileData> SavedProfile() const {
        auto save = store->savedGames.find(GooglePlayAPI::saveGameFileName);
        if (save == store->savedGames.end()) {
            return nullptr;
        }
        const std::optional<JSON::Dictionary> json = StorableUtilities::LoadJson(save->second);
        return json ? ProfileData::FromJSON(*json) : nullptr;
    }

    GlobalStateGuard globals;
    // Set as the fixture is constructed, so it is in place before SetUp starts Main, and it
    // outlasts TearDown.
    ScopedEnvironment platformSetting{"QUELMIR_PLATFORM", "googleplay"};
    fs::path root;
    std::string previousFolder;
    // Empty means the key was absent, and TearDown then deletes it rather than writing a value.
    std::optional<int> autoConnect;
    std::unique_ptr<Main> main;
    GooglePlayPlatform* platform = nullptr;
    DesktopGooglePlayGames* store = nullptr;
};

TEST_F(GooglePlayCloudProfile, TheProfileGoesToTheCloudSaveAndAnotherDevicesIsMergedAtTheNextSignIn) {
    Profile& profile = Profile::Instance();
    profile.GetCityProfile("paris").GetStatistics(GameMode::ZEN).SetMaxTrips(5);
    // No frame runs between this save and the read below, so the save must reach the store within
    // the call.
    ASSERT_TRUE(profile.Save());
    std::unique_ptr<ProfileData> sent = SavedProfile();
    ASSERT_NE(sent, nullptr) << "the save of the profile reaches the store's cloud save";
    EXPECT_EQ(sent->GetCityProfile("paris").GetStatistics(GameMode::ZEN).MaxTrips(), 5);

    // Another device's profile, with a London record of 41 trips and the tutorial not played.
    const std::string other = R"({"cities":{"london":{"statistics":{"CLASSIC":{"maxScore":41}}}}})";
    // Replaces the whole entry, so the Paris 5 is gone from the cloud; finding it there later
    // proves it came back from this device.
    store->savedGames[GooglePlayAPI::saveGameFileName] = ProfileData::ToUtf16(other);
    profile.SetHasPlayedTutorial(false);
    Reconnect();
    EXPECT_EQ(profile.GetCityProfile("london").GetStatistics(GameMode::CLASSIC).MaxTrips(), 41);
    EXPECT_EQ(profile.GetCityProfile("paris").GetStatistics(GameMode::ZEN).MaxTrips(), 5) << "this device's stays";
    EXPECT_TRUE(platform->CanGameStart());
    EXPECT_TRUE(profile.HasPlayedTutorial()) << "a player with a cloud profile has played before";
    // The test does not call Save after Reconnect, so this entry was written by the sign-in
    // itself.
    sent = SavedProfile();
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->GetCityProfile("london").GetStatistics(GameMode::CLASSIC).MaxTrips(), 41)
        << "the merged profile is saved, and the save goes back to the cloud";
    EXPECT_EQ(sent->GetCityProfile("paris").GetStatistics(GameMode::ZEN).MaxTrips(), 5);
}

TEST_F(GooglePlayCloudProfile, ASaveThatDoesNotReadIsNotMergedAndThePlayerStillCountsAsHavingPlayed) {
    Profile& profile = Profile::Instance();
    profile.GetCityProfile("paris").GetStatistics(GameMode::ZEN).SetMaxTrips(5);
    store->savedGames[GooglePlayAPI::saveGameFileName] = {0x7b, 0x00, 0xff, 0xfe, 0x12};
    profile.SetHasPlayedTutorial(false);
    Reconnect();
    EXPECT_EQ(profile.GetCityProfile("paris").GetStatistics(GameMode::ZEN).MaxTrips(), 5);
    EXPECT_TRUE(platform->CanGameStart());
    EXPECT_TRUE(profile.HasPlayedTutorial());
    // Not null only if the planted bytes were replaced by a save that parses.
    std::unique_ptr<ProfileData> sent = SavedProfile();
    ASSERT_NE(sent, nullptr) << "the profile is saved over the unreadable save";
    EXPECT_EQ(sent->GetCityProfile("paris").GetStatistics(GameMode::ZEN).MaxTrips(), 5);
}

} // namespace
