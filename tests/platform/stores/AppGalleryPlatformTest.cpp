// The AppGallery platform: its sign-in state machine (the manual opt-in, a store that cannot sign in, a fresh
// sign-in asked by a status code), the reactions to the store's status codes, the opt-in that survives a
// restart, and requests that wait for sign-in and are cancelled by a sign-out.

#include "platform/stores/AppGalleryPlatform.h"
#include "StoreFakes.h"
#include "TestSupport.h"

#include "engine/Preferences.h"
#include "engine/Storage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

// Every test gets a data folder of its own with real preferences in it, a scripted store and
// recorded services. Make builds a platform over these and Run plays its frames by hand. The
// fixture does not keep the platform, so a test can drop one and build the next over the same
// store and folder, which is how a restart is played.
class AppGalleryPlatformTest : public ::testing::Test {
protected:
    // The process id and the test's name keep folders apart when several test processes run at
    // once.
    AppGalleryPlatformTest()
        : folder(std::filesystem::temp_directory_path() /
                 ("quelmir-appgallery-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        // A process id can come round again, so whatever a run that was cut short left under the
        // same name goes first; otherwise an old opt-in could be read back.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        storage = std::make_unique<Storage>(folder.string());
        prefs = std::make_unique<Preferences>(storage.get());
    }
    ~AppGalleryPlatformTest() override { std::filesystem::remove_all(folder); }

    // The services are given the preferences object of the moment, so after Restart a new platform
    // has to be made to see the ones read again.
    std::unique_ptr<AppGalleryPlatform> Make() {
        return std::make_unique<AppGalleryPlatform>(AndroidPlatform::Services{}, store.Objects(),
                                                    services.Make(prefs.get()));
    }
    // A new run: the preferences read again from the data folder.
    void Restart() { prefs = std::make_unique<Preferences>(storage.get()); }
    // The clock moves after each update, so the first update sees the time as it was. The default
    // of 30 steps covers 15 seconds.
    void Run(Platform& platform, int steps = 30) {
        for (int i = 0; i < steps; ++i) {
            platform.Update();
            services.now += 0.5;
            ++services.frame;
        }
    }
    // at() throws for a board missing from the map, so a lost id stops the test instead of filling
    // a board nobody asks for.
    const std::string& MondayId() { return AppGalleryApi::LeaderboardIdsToAppGalleryIds().at("monday_0"); }

    // Declared first, so it is built before the other members and destroyed after them.
    GlobalStateGuard guard;
    std::filesystem::path folder;
    // Preferences work through a plain pointer to the storage. Declared in this order, they are
    // destroyed before it.
    std::unique_ptr<Storage> storage;
    std::unique_ptr<Preferences> prefs;
    DesktopAppGalleryServices store;
    RecordedStoreServices services;
};

TEST_F(AppGalleryPlatformTest, TheSignInStateFollowsTheStoreAndTheOptIn) {
    struct Case {
        const char* name;
        bool silentSignIn;
        bool canSignIn;
        // A missing key and a stored 0 are separate cases; both let the store's own sign-in count.
        int optIn; // the stored preference, -1 for none
        PlatformLeaderboardState state;
    };
    const Case cases[] = {
        {"signed in silently", true, true, -1, PlatformLeaderboardState::Available},
        {"not signed in", false, true, -1, PlatformLeaderboardState::NotLoggedIn},
        {"the store cannot sign in", false, false, -1, PlatformLeaderboardState::CannotLogIn},
        {"signed in at the store, opt-in required", true, true, 1, PlatformLeaderboardState::NotLoggedIn},
        {"opt-in lifted", true, true, 0, PlatformLeaderboardState::Available},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigned in place, so the fixture's store keeps its address while its answers and
        // recorded calls start afresh for each row.
        store = DesktopAppGalleryServices();
        store.silentSignInSucceeds = c.silentSignIn;
        store.canSignInAnswer = c.canSignIn;
        // The preferences are shared by all the rows, so the key is removed before a row that
        // wants none can meet an earlier one's value.
        prefs->DeleteKey(AppGalleryPlatform::ManualOptInKey);
        if (c.optIn >= 0) {
            prefs->SetInt(AppGalleryPlatform::ManualOptInKey, c.optIn);
        }
        auto platform = Make();
        EXPECT_TRUE(platform->Start());
        // Start answers true even for the store that cannot sign in; the real state shows only
        // once updates have run.
        EXPECT_EQ(platform->LeaderboardState(), PlatformLeaderboardState::WaitingOnInitialization);
        Run(*platform, 3);
        EXPECT_EQ(platform->LeaderboardState(), c.state);
    }
}

// Each row starts from a signed-in platform and hands it one code directly. No update runs before
// the checks, so the change has to happen inside HandleStatusCode itself.
TEST_F(AppGalleryPlatformTest, StatusCodesChangeTheStateAsTheStoreAsks) {
    struct Case {
        int code;
        PlatformLeaderboardState state; // right after the code is handled
        bool signsOut;
        int optIn;
    };
    // Signing out at the store and requiring the opt-in are separate reactions. The not-login code
    // signs out and leaves the opt-in at 0, two others set it to 1 and leave the store signed in,
    // and a network error changes nothing.
    const Case cases[] = {
        {AppGalleryStatus::GAME_STATE_NO_SUPPORT, PlatformLeaderboardState::CannotLogIn, false, 0},
        {AppGalleryStatus::GAME_STATE_NOT_LOGIN, PlatformLeaderboardState::NotLoggedIn, true, 0},
        {AppGalleryStatus::GAME_STATE_APPGALLERY_NOT_SUPPORT, PlatformLeaderboardState::NotLoggedIn, false, 1},
        {AppGalleryStatus::GAME_STATE_GAMESERVICE_AUTHOR_FAILURE, PlatformLeaderboardState::NotLoggedIn, false, 1},
        {AppGalleryStatus::GAME_STATE_NETWORK_ERROR, PlatformLeaderboardState::Available, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        store = DesktopAppGalleryServices();
        // Undoes the 1 a previous row may have stored. Without it the network error row, which
        // follows the author failure, would start as NotLoggedIn and stop at the ASSERT below.
        prefs->SetInt(AppGalleryPlatform::ManualOptInKey, 0);
        auto platform = Make();
        platform->Start();
        Run(*platform, 4);
        ASSERT_EQ(platform->LeaderboardState(), PlatformLeaderboardState::Available);
        platform->HandleStatusCode(c.code);
        EXPECT_EQ(platform->LeaderboardState(), c.state);
        EXPECT_EQ(!store.signedIn, c.signsOut);
        EXPECT_EQ(prefs->GetInt(AppGalleryPlatform::ManualOptInKey), c.optIn);
        EXPECT_EQ(platform->NeedsManualOptIn(), c.optIn == 1);
    }
}

TEST_F(AppGalleryPlatformTest, AnAccountMismatchAfterARequestSignsOutAndInAgainByItself) {
    auto platform = Make();
    platform->Start();
    Run(*platform, 4);
    StoreBoard monday("monday_0", "daily_2026-12-28");
    // The code is left at the store for the upload to run into, so the way from a request's result
    // to the handler is covered as well.
    store.statusCodes = {AppGalleryStatus::GAME_STATE_ACCOUNT_NOT_MATCH};
    platform->UploadScore(monday, 40, 3, false);
    std::vector<PlatformLeaderboardState> states;
    // Written out instead of calling Run because the waiting state is a passing one: it has to be
    // caught after some step between the sign-out and the new sign-in.
    for (int i = 0; i < 8; ++i) {
        platform->Update();
        services.now += 0.5;
        states.push_back(platform->LeaderboardState());
    }
    EXPECT_NE(std::find(store.calls.begin(), store.calls.end(), "sign out"), store.calls.end());
    // The new sign-in loads the achievements again, and nothing follows that load within these
    // steps, not even the refused upload.
    EXPECT_EQ(store.calls.back(), "load achievements");
    EXPECT_NE(std::find(states.begin(), states.end(), PlatformLeaderboardState::WaitingOnInitialization),
              states.end());
    EXPECT_EQ(states.back(), PlatformLeaderboardState::Available);
    // One sign-in over the whole test: the mismatch does not start a round of repeated attempts.
    EXPECT_EQ(std::count(store.calls.begin(), store.calls.end(), "sign in"), 1);
}

TEST_F(AppGalleryPlatformTest, AForcedOptInSurvivesARestartUntilThePlayerConnects) {
    {
        auto platform = Make();
        platform->Start();
        Run(*platform, 4);
        platform->HandleStatusCode(AppGalleryStatus::GAME_STATE_GAMESERVICE_AUTHOR_FAILURE);
    }
    // The block above has destroyed the first platform, so the next one can learn of the
    // requirement only from the stored preference.
    Restart();
    auto platform = Make();
    platform->Start();
    // Known right after Start, before any update.
    EXPECT_TRUE(platform->NeedsManualOptIn());
    Run(*platform, 4);
    EXPECT_EQ(platform->LeaderboardState(), PlatformLeaderboardState::NotLoggedIn);
    EXPECT_FALSE(platform->IsSignedIn());
    // The press lifts the requirement; the store's own sign-in counts at the next step.
    platform->OnSignInRequest();
    EXPECT_EQ(platform->LeaderboardState(), PlatformLeaderboardState::Available);
    Run(*platform, 1);
    EXPECT_TRUE(platform->IsSignedIn());
    Restart();
    // The default of -1 tells a stored 0 from a missing key: the press writes the lifted
    // requirement down, it does not delete it.
    EXPECT_EQ(prefs->GetInt(AppGalleryPlatform::ManualOptInKey, -1), 0);
}

// Here the store has no sign-in of its own to fall back on, so the two jobs of OnSignInRequest
// come apart: the first press only lifts the opt-in, the second asks the store.
TEST_F(AppGalleryPlatformTest, WithTheOptInRequiredAndNoStoreSignInTheSecondPressSignsIn) {
    store.silentSignInSucceeds = false;
    prefs->SetInt(AppGalleryPlatform::ManualOptInKey, 1);
    auto platform = Make();
    platform->Start();
    Run(*platform, 2);
    platform->OnSignInRequest();
    Run(*platform, 1);
    EXPECT_EQ(platform->LeaderboardState(), PlatformLeaderboardState::NotLoggedIn);
    EXPECT_TRUE(std::find(store.calls.begin(), store.calls.end(), "sign in") == store.calls.end());
    platform->OnSignInRequest();
    // The store is called within the press itself, with no update in between; the state follows at
    // the next step.
    EXPECT_EQ(store.calls.back(), "sign in");
    Run(*platform, 1);
    EXPECT_EQ(platform->LeaderboardState(), PlatformLeaderboardState::Available);
}

TEST_F(AppGalleryPlatformTest, ADownloadWaitsForSignInAndASignOutCancelsItWithAFailedLoad) {
    store.silentSignInSucceeds = false;
    auto platform = Make();
    platform->Start();
    Run(*platform, 2);
    StoreBoard monday("monday_0", "daily_2026-12-28");
    // An old row to be cleared; the check further down that Ann is at index 0 shows it is gone.
    monday.rows.push_back({PlatformLeaderboardRow{"old", LeaderboardEntryType::GLOBAL, 1, 1}, std::nullopt,
                           std::nullopt});
    EXPECT_TRUE(platform->DownloadScores(monday, false));
    EXPECT_EQ(monday.clears, 1); // cleared at once, even when up to date
    Run(*platform, 4);
    // One download is two requests, one a view, and both are still queued after four steps without
    // a sign-in.
    EXPECT_EQ(platform->Queue().QueuedCount(), 2u);
    // Signed in, its achievements load and then the download runs.
    store.boards[MondayId()] = {{"Ann", 90, 0, 0}, {"Me", 70, 0, 1}, {"", 60, 0, 0}, {"Zed", 50, -3, 0}};
    // Done at the store, not through the platform, which has to notice it in its own updates.
    store.signIn();
    Run(*platform);
    EXPECT_EQ(monday.loads, std::vector<bool>{true});
    ASSERT_GE(monday.rows.size(), 2u);
    EXPECT_EQ(monday.rows[0].row, (PlatformLeaderboardRow{"Ann", LeaderboardEntryType::GLOBAL, 90, 1}));
    EXPECT_EQ(monday.rows[1].row, (PlatformLeaderboardRow{"Me", LeaderboardEntryType::LOCAL, 70, 2}));
    EXPECT_EQ(monday.rows.size(), 4u); // two rows a view: the nameless and the unranked rows are skipped
    EXPECT_EQ(services.syncs, (std::vector<std::string>{"achievements", "player score monday_0 trusted"}));

    // A second load, cut short by a sign-out at the store: both of its downloads fail their board.
    store.pollsPerTask = 5;
    platform->DownloadScores(monday, false);
    Run(*platform, 2);
    store.signOut();
    Run(*platform, 1);
    // Success is reported once for both views, but a cancelled request reports for itself, so the
    // running and the queued one add a false each.
    EXPECT_EQ(monday.loads, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(platform->Queue().QueuedCount(), 0u);
    EXPECT_EQ(platform->Queue().Current(), nullptr);
    EXPECT_EQ(platform->LeaderboardState(), PlatformLeaderboardState::NotLoggedIn);
}

TEST_F(AppGalleryPlatformTest, BoardsAndAchievementsWithoutAStoreIdNeverReachTheStore) {
    StoreServices stores = services.Make(prefs.get());
    // Only "known" is given a store id; every other achievement gets the empty string that stands
    // for none.
    stores.achievementStoreId = [](const Achievement& a, std::string_view) {
        return a.Id() == "known" ? std::string("CgkKnown") : std::string();
    };
    AppGalleryPlatform platform(AndroidPlatform::Services{}, store.Objects(), stores);
    platform.Start();
    Run(platform, 4);
    StoreBoard city("london");
    // True although no score is ever sent: the answer does not promise that the store was reached.
    EXPECT_TRUE(platform.UploadScore(city, 500, 3, false));
    Achievement unknown("no_store_id");
    Achievement known("known");
    EXPECT_TRUE(platform.CompleteAchievement(unknown, true));
    // Completed after the unknown one, so its arrival at the store also shows that an achievement
    // without an id does not hold up the next.
    EXPECT_TRUE(platform.CompleteAchievement(known, true));
    Run(platform, 10);
    // rfind with position 0 matches only at the start of the call, so this counts the calls that
    // begin with "score".
    EXPECT_EQ(std::count_if(store.calls.begin(), store.calls.end(),
                            [](const std::string& call) { return call.rfind("score", 0) == 0; }),
              0);
    EXPECT_EQ(store.calls.back(), "achievement CgkKnown");
    EXPECT_EQ(store.completed, std::set<std::string>{"CgkKnown"});
    EXPECT_EQ(city.loads, std::vector<bool>{});
}

} // namespace
