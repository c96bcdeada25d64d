// The Game Center platforms: the iOS safe area and haptics by device model, sign-in states from the plug-in's
// answers, store ids (the ".china" suffix on iOS, none on macOS), rows read back (direction marks removed,
// stale daily rows left out), and what each platform waits for before it starts a request.

#include "platform/macOSGameCenterPlatform.h"
#include "platform/stores/GameCenterPlatform.h"
#include "StoreFakes.h"
#include "TestSupport.h"

#include "math/CardinalDirection.h"
#include "save/Achievement.h"

#include <gtest/gtest.h>

namespace {

// The haptic lambdas capture nothing and so cannot reach the fixture; they write to this list
// instead. It lives as long as the process, so the test that reads it empties it before and after.
std::vector<std::string>& HapticCalls() {
    static std::vector<std::string> calls;
    return calls;
}

// Starts from the native bindings and replaces only what is set here. Each haptic call leaves one
// word in the list, so their order can be compared.
NativePlatformBindings RecordingHaptics() {
    NativePlatformBindings bindings = NativePlatformBindings::Native();
    bindings.prepareHapticEngine = [] { HapticCalls().push_back("prepare"); };
    bindings.triggerHapticLinkStation = [] { HapticCalls().push_back("link"); };
    bindings.triggerHapticUnlinkStation = [] { HapticCalls().push_back("unlink"); };
    bindings.triggerHapticAssetHover = [] { HapticCalls().push_back("hover"); };
    bindings.triggerHapticCloseLine = [] { HapticCalls().push_back("close"); };
    bindings.releaseHapticEngine = [] { HapticCalls().push_back("release"); };
    bindings.isRatingDialogSupported = [] { return std::int32_t{0}; };
    return bindings;
}

// The lambdas hold copies of the arguments, so the device can be kept after the call. The
// environment gives "iPhone12,1" whatever name is asked for and whatever the model; it comes into
// play for the simulator, whose own model is only "x86_64".
iOSPlatform::Device Phone(std::string model, Vector2 screen, bool landscapeLeft = false) {
    iOSPlatform::Device device;
    device.model = [model] { return model; };
    device.environment = [](const char*) { return std::string("iPhone12,1"); };
    device.screenSize = [screen] { return screen; };
    device.isLandscapeLeft = [landscapeLeft] { return landscapeLeft; };
    return device;
}

// One plug-in stands behind both kinds of platform. It records the calls it gets, and its answers
// can be changed while a platform is running, which is how a test plays a sign-in or a late start.
class GameCenterPlatformTest : public ::testing::Test {
protected:
    // The default phone has no notch and a 1000 by 500 screen, for the tests in which the device
    // plays no part. The platform works on the fixture's plug-in through a pointer, so it must not
    // outlive the test.
    std::unique_ptr<GameCenterPlatform> MakeIOS(iOSPlatform::Device device = Phone("iPhone9,1", {1000, 500})) {
        GameCenterPlatform::Options options;
        options.plugin = &plugin;
        return std::make_unique<GameCenterPlatform>(options, std::move(device), services.Make());
    }
    // The macOS platform takes the same plug-in and the same recorded services, but in a struct of
    // its own and with no device.
    std::unique_ptr<macOSGameCenterPlatform> MakeMac() {
        macOSGameCenterPlatform::Services mac;
        mac.plugin = &plugin;
        mac.stores = services.Make();
        return std::make_unique<macOSGameCenterPlatform>(std::move(mac));
    }
    // Updates until the queue is empty (at most `steps`), the clock moving half a second a step.
    void Run(Platform& platform, int steps = 40) {
        for (int i = 0; i < steps; ++i) {
            platform.Update();
            services.now += 0.5;
        }
    }

    GlobalStateGuard guard;
    // In place for the whole life of the fixture, before a test makes its first platform.
    ScopedNativePlatformBindings haptics{RecordingHaptics()};
    DesktopGameCenterPlugin plugin;
    RecordedStoreServices services;
};

// Every row is a new platform asked once, because the device is fixed when the platform is made.
TEST_F(GameCenterPlatformTest, TheSafeAreaFollowsTheDeviceModelTheAnchorAndTheOrientation) {
    const Vector2 screen{2160, 1000};
    // The expected margins are shares of the screen: the side one of its width of 2160, the bottom
    // one of its height of 1000.
    const Vector2 notch{2160 * iOSPlatform::iPhoneXSideMargin, 1000 * iOSPlatform::iPhoneXBottomMargin};
    struct Case {
        const char* model;
        bool landscapeLeft;
        CardinalDirection anchor;
        Vector2 offset;
    };
    // A west anchor moves right by the side margin and an east one left by the same amount, both
    // up by the bottom one; south has only the bottom part and north nothing. The orientation
    // makes no difference to the result. The iPhone9,1 has no offset on this same wide screen, so
    // the ratio alone does not decide.
    const Case cases[] = {
        {"iPhone11,2", true, CardinalDirection::WEST, notch},
        {"iPhone11,2", false, CardinalDirection::WEST, notch},
        {"iPhone11,2", true, CardinalDirection::EAST, {-notch.x, notch.y}},
        {"iPhone11,2", false, CardinalDirection::EAST, {-notch.x, notch.y}},
        {"iPhone11,2", false, CardinalDirection::SOUTH, {0, notch.y}},
        {"iPhone11,2", true, CardinalDirection::NORTH, {0, 0}},
        {"iPhone13,2", false, CardinalDirection::WEST, notch}, // a later model, its ratio 2.16 above 2
        {"x86_64", false, CardinalDirection::WEST, notch},     // the simulator of an iPhone12,1
        {"iPhone9,1", false, CardinalDirection::WEST, {0, 0}},
        {"iPad8,1", false, CardinalDirection::SOUTH, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + (c.landscapeLeft ? " landscape-left" : ""));
        auto platform = MakeIOS(Phone(c.model, screen, c.landscapeLeft));
        const Vector2 offset = platform->GetSafeAreaOffset(c.anchor);
        EXPECT_FLOAT_EQ(offset.x, c.offset.x);
        EXPECT_FLOAT_EQ(offset.y, c.offset.y);
    }
    // A later model on a screen of ratio 2 or less has none; the height loses the home bar once worked out.
    EXPECT_FALSE(MakeIOS(Phone("iPhone14,5", {2000, 1000}))->IsiPhoneX());
    // The height is read twice on purpose. Before any offset has been asked for it is the full
    // 1000, so code that needs the reduced height has to ask for an offset first.
    auto notched = MakeIOS(Phone("iPhone12,3", screen));
    EXPECT_FLOAT_EQ(notched->SafeAreaHeight(), 1000);
    notched->GetSafeAreaOffset(CardinalDirection::SOUTH);
    EXPECT_FLOAT_EQ(notched->SafeAreaHeight(), 1000 - notch.y);
}

TEST_F(GameCenterPlatformTest, HapticsPlayTheEventsOwnPatternOnlyWhileThePlayerAllowsThem) {
    HapticCalls().clear();
    auto platform = MakeIOS(Phone("iPhone8,1", {1000, 500}));
    // The family and the number both count: iPhone8,1 has the engine, iPhone7,2 and iPad8,1 do
    // not.
    EXPECT_TRUE(platform->HasHapticEngine());
    EXPECT_FALSE(MakeIOS(Phone("iPhone7,2", {1000, 500}))->HasHapticEngine());
    EXPECT_FALSE(MakeIOS(Phone("iPad8,1", {1000, 500}))->HasHapticEngine());
    platform->PrepareHapticEngine();
    // Five events but four patterns: Default leaves no word in the list.
    for (HapticEventType type : {HapticEventType::LinkStation, HapticEventType::UnlinkStation,
                                 HapticEventType::AssetHover, HapticEventType::CloseLine, HapticEventType::Default}) {
        platform->TriggerHapticEvent(type);
    }
    platform->ReleaseHapticEngine();
    // Switched off on a platform already in use, so the setting is looked up at each call and not
    // kept from the start. The three calls that follow add nothing.
    services.haptics = false;
    platform->PrepareHapticEngine();
    platform->TriggerHapticEvent(HapticEventType::LinkStation);
    platform->ReleaseHapticEngine();
    EXPECT_EQ(HapticCalls(), (std::vector<std::string>{"prepare", "link", "unlink", "hover", "close", "release"}));
    HapticCalls().clear();
}

TEST_F(GameCenterPlatformTest, TheSignInStateFollowsThePlugInsAnswers) {
    // Not signed in and no attempt finished yet: that is what keeps the platform waiting and not
    // in NotLoggedIn.
    plugin.authenticated = false;
    plugin.hasAttempted = false;
    auto platform = MakeIOS();
    EXPECT_TRUE(platform->Start());
    EXPECT_EQ(platform->LeaderboardState(), PlatformLeaderboardState::WaitingOnInitialization);
    struct Case {
        bool canAuthenticate;
        bool authenticated;
        PlatformLeaderboardState state;
    };
    // The rows run in order on one platform, each from the state the last one left. The fourth
    // repeats the first, to show that a sign-out is noticed after the platform has been Available.
    const Case cases[] = {{true, false, PlatformLeaderboardState::NotLoggedIn},
                          {false, false, PlatformLeaderboardState::CannotLogIn},
                          {true, true, PlatformLeaderboardState::Available},
                          {true, false, PlatformLeaderboardState::NotLoggedIn}};
    for (const Case& c : cases) {
        plugin.canAuthenticate = c.canAuthenticate;
        plugin.authenticated = c.authenticated;
        plugin.hasAttempted = true;
        platform->Update();
        EXPECT_EQ(platform->LeaderboardState(), c.state);
    }
    // A plug-in that does not start leaves everything off.
    plugin.startSucceeds = false;
    auto off = MakeIOS();
    EXPECT_FALSE(off->Start());
    EXPECT_EQ(off->LeaderboardState(), PlatformLeaderboardState::NotAvailable);
    StoreBoard board("london");
    // With the plug-in off a download is refused at once and not queued for later.
    EXPECT_FALSE(off->DownloadScores(board, false));
}

// The two parts of the plug-in become ready one after the other: the second update brings the
// achievements, the third the high scores. The fourth is there to show that neither is synced
// again.
TEST_F(GameCenterPlatformTest, TheSyncsRunOnceWhenThePlugInIsReady) {
    plugin.achievementsReady = false;
    plugin.leaderboardsReady = false;
    auto platform = MakeIOS();
    platform->Start();
    platform->Update();
    plugin.achievementsReady = true;
    platform->Update();
    plugin.leaderboardsReady = true;
    platform->Update();
    platform->Update();
    EXPECT_EQ(services.syncs, (std::vector<std::string>{"achievements", "high scores"}));
}

TEST_F(GameCenterPlatformTest, ACityBoardLoadsItsThreeViewsUnderTheSuffixedIdAndReadsTheRowsBack) {
    // The escaped bytes around Ann and Bo are the direction marks that must be gone when the rows
    // are read back. Bo's text is split in two literals because B is a hex digit and would
    // otherwise be taken into the escape before it. The true in the second row makes a friend, and
    // "G:desktop" is the player.
    plugin.boards["london.china"] = {{"G:1", "Ann\xE2\x80\x8F", 900, 0, false},
                                     {"G:2", "\xE2\x80\xAB" "Bo\xE2\x80\xAC", 800, 0, true},
                                     {"G:desktop", "Me", 700, 0, false}};
    // Set apart from the rows: the board is told 250 although only three rows are there to read.
    plugin.entryCounts["london.china"] = 250;
    auto platform = MakeIOS();
    platform->Start();
    StoreBoard board("london");
    EXPECT_TRUE(platform->DownloadScores(board, false));
    // True from the moment the download is accepted, before an update has started any request.
    EXPECT_TRUE(platform->IsLeaderboardDownloading(board));
    Run(*platform);
    EXPECT_EQ(plugin.calls, (std::vector<std::string>{"start", "top london.china 0", "friends london.china 0",
                                                       "surrounding london.china 3 0"}));
    // Three requests, one report: the board hears of the load once, not once a view.
    EXPECT_EQ(board.loads, std::vector<bool>{true});
    EXPECT_EQ(board.count, 250);
    // Only a lower bound, as the other views add rows of their own; the first three are the ones
    // compared.
    ASSERT_GE(board.rows.size(), 3u);
    EXPECT_EQ(board.rows[0].row, (PlatformLeaderboardRow{"Ann", LeaderboardEntryType::GLOBAL, 900, 1}));
    EXPECT_EQ(board.rows[0].playerId, "G:1");
    EXPECT_EQ(board.rows[1].row, (PlatformLeaderboardRow{"Bo", LeaderboardEntryType::FRIEND, 800, 2}));
    EXPECT_EQ(board.rows[2].row, (PlatformLeaderboardRow{"Me", LeaderboardEntryType::LOCAL, 700, 3}));
    EXPECT_EQ(services.syncs.back(), "player score london trusted");
    EXPECT_FALSE(platform->IsLeaderboardDownloading(board));
}

TEST_F(GameCenterPlatformTest, UploadsAndAchievementsReachThePlugInWithTheirIds) {
    auto platform = MakeIOS();
    platform->Start();
    // The number is the board's day. It travels with the upload and is the last part of the
    // plug-in's call, while the 9 given to UploadScore does not appear there.
    StoreBoard daily("monday_0", "daily_2026-12-28", 20261228);
    EXPECT_TRUE(platform->UploadScore(daily, 321, 9, false));
    Run(*platform, 10);
    EXPECT_EQ(plugin.calls.back(), "score monday_0.china 321 20261228");
    EXPECT_EQ(daily.loads, std::vector<bool>{}); // an upload reports nothing to its board
    Achievement record("early_bird");
    EXPECT_TRUE(platform->CompleteAchievement(record, true));
    Run(*platform, 4);
    EXPECT_EQ(plugin.calls.back(), "achievement early_bird.china 1");
    EXPECT_EQ(plugin.completedAchievements, std::set<std::string>{"early_bird.china"});
    // Signed out at the plug-in with no update in between, and the achievement is refused on the
    // spot.
    plugin.authenticated = false;
    EXPECT_FALSE(platform->CompleteAchievement(record, false));
}

// The first view fails, and the friends and surrounding requests, already queued, never reach the
// plug-in. The board therefore gets a single false and not three.
TEST_F(GameCenterPlatformTest, AFailedDownloadFailsTheBoardOnceAndDropsItsOtherViews) {
    plugin.failDownloads = true;
    auto platform = MakeIOS();
    platform->Start();
    StoreBoard board("london");
    platform->DownloadScores(board, false);
    Run(*platform);
    EXPECT_EQ(board.loads, std::vector<bool>{false});
    EXPECT_EQ(plugin.calls, (std::vector<std::string>{"start", "top london.china 0"}));
}

TEST_F(GameCenterPlatformTest, AStaleDailyRowOfThePlayerIsLeftOutWhereIdsCarryNoSuffix) {
    plugin.useScriptedReply = true;
    // The player's row is from 20261227 while the board is for 20261228, so it is left out. Cy's
    // row has the right day and keeps the rank of 2 it came with; it does not move up to 1.
    plugin.scriptedRows = {{"G:desktop", "Me", 500, 1, 20261227, true, false},
                           {"G:3", "Cy", 400, 2, 20261228, false, false}};
    plugin.scriptedCount = 3; // one more than the plug-in has: that row is skipped
    auto platform = MakeMac();
    platform->Start();
    StoreBoard daily("monday_0", "daily_2026-12-28", 20261228);
    platform->DownloadScores(daily, false);
    Run(*platform);
    // Index 0 is the plug-in's start. The id has no suffix on the Mac, and the call ends in 1 for
    // this daily board where the city boards have 0.
    EXPECT_EQ(plugin.calls[1], "top monday_0 1");
    // Each of the three views hands the same reply back: Cy's row comes once a view, the stale one never.
    EXPECT_EQ(daily.Plain(), (std::vector<PlatformLeaderboardRow>(3, {"Cy", LeaderboardEntryType::GLOBAL, 400, 2})));
    // The player's score is still synced although the row was dropped, but as "untrusted", where
    // the city board's was "trusted".
    EXPECT_EQ(services.syncs.back(), "player score monday_0 untrusted");
}

TEST_F(GameCenterPlatformTest, TheMacWaitsForLeaderboardsAsWellAsAchievementsBeforeStartingARequest) {
    // Achievements are left ready, so the leaderboards are the only thing the request can be
    // waiting for.
    plugin.leaderboardsReady = false;
    auto mac = MakeMac();
    mac->Start();
    StoreBoard board("london");
    mac->DownloadScores(board, false);
    Run(*mac, 5);
    // After five updates the plug-in has seen nothing but its start; the download stays queued.
    EXPECT_EQ(plugin.calls, std::vector<std::string>{"start"});
    plugin.leaderboardsReady = true;
    Run(*mac);
    // The waiting request goes out by itself once the leaderboards are ready, without a second
    // DownloadScores.
    EXPECT_EQ(board.loads, std::vector<bool>{true});
    EXPECT_EQ(plugin.calls[1], "top london 0");
}

} // namespace
