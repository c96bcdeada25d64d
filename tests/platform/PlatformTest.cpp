/*
 * Checks the base Platform and its Android and DRM-free variants: which one is installed, what
 * each offers, and how state changes reach listeners. The installed platform is shared by the
 * whole process, so the tests that install or remove one use the PlatformTest fixture, which
 * remembers it beforehand and restores it afterwards. The other tests work on local platform
 * objects and read results from return values, from a recording subclass or from handlers on the
 * signals. One of them swaps the shared screen-height reader and has to put it back itself.
 */
#include "platform/Platform.h"
#include "platform/AndroidPlatform.h"

#include "PlatformFakes.h"
#include "TestSupport.h"
#include "save/Achievement.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Puts back whatever platform was installed when the test began.
class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override { previous = Platform::HasInstance() ? &Platform::Instance() : nullptr; }
    void TearDown() override {
        // What the test left installed is taken out first. A test may have removed the platform
        // itself, and Instance throws when there is none, hence the check.
        if (Platform::HasInstance()) {
            Platform::Uninstall(Platform::Instance());
        }
        if (previous) {
            Platform::Install(*previous);
        }
    }
    Platform* previous = nullptr;
};

// -1 is the value for no limit; 16:9 gives 16 / 9 = 1.7777778.
TEST_F(PlatformTest, WidestAspectRatioIsUnlimitedOnTheBaseAndSixteenByNineOnAndroid) {
    Platform base;
    AndroidPlatform android;
    DRMFreePlatform drmFree;
    EXPECT_FLOAT_EQ(base.GetMaximumAspectRatio(), -1.0f);
    EXPECT_FLOAT_EQ(android.GetMaximumAspectRatio(), 1.7777778f);
    EXPECT_FLOAT_EQ(drmFree.GetMaximumAspectRatio(), -1.0f);
}

TEST_F(PlatformTest, ConstructingAPlatformNeverReplacesTheInstalledOne) {
    if (Platform::HasInstance()) {
        Platform::Uninstall(Platform::Instance());
    }
    AndroidPlatform installed;
    Platform::Install(installed);
    {
        // Two more platforms are built and destroyed in this block. The check inside covers their
        // constructors, the one after it their destructors.
        Platform temporary;
        DRMFreePlatform another;
        EXPECT_EQ(&Platform::Instance(), &installed);
    }
    EXPECT_EQ(&Platform::Instance(), &installed);
    Platform stranger;
    Platform::Uninstall(stranger); // not the installed one: nothing happens
    EXPECT_EQ(&Platform::Instance(), &installed);
    Platform::Uninstall(installed);
    EXPECT_FALSE(Platform::HasInstance());
}

TEST_F(PlatformTest, InstanceWithoutAnInstalledPlatformIsAReportedError) {
    if (Platform::HasInstance()) {
        Platform::Uninstall(Platform::Instance());
    }
    LogCapture log;
    EXPECT_THROW(Platform::Instance(), std::logic_error);
    EXPECT_TRUE(log->Contains("Platform.Instance: no platform is installed."));
}

TEST_F(PlatformTest, ScopedInstallPutsThePreviousPlatformBack) {
    Platform outer;
    Platform::ScopedInstall outerGuard(outer);
    {
        // The platform is declared before its guard, so the guard is destroyed first and puts the
        // outer platform back while the inner one still exists.
        Platform inner;
        Platform::ScopedInstall innerGuard(inner);
        EXPECT_EQ(&Platform::Instance(), &inner);
    }
    EXPECT_EQ(&Platform::Instance(), &outer);
}

// The histogram id is separate from the platform id: "android" goes with "arcade" and "drmfree"
// with "steam". The ids and the state are read only after Start has run.
TEST_F(PlatformTest, StartSetsTheIdsAndTheLeaderboardState) {
    struct Case {
        std::unique_ptr<Platform> platform;
        const char* id;
        const char* histogramId;
        PlatformLeaderboardState state;
    };
    Case cases[] = {{std::make_unique<AndroidPlatform>(), "android", "arcade", PlatformLeaderboardState::Available},
                    {std::make_unique<DRMFreePlatform>(), "drmfree", "steam", PlatformLeaderboardState::NotSupported}};
    for (Case& c : cases) {
        EXPECT_TRUE(c.platform->Start());
        EXPECT_EQ(c.platform->Id(), c.id);
        EXPECT_EQ(c.platform->HistogramPlatformId(), c.histogramId);
        EXPECT_EQ(c.platform->LeaderboardState(), c.state);
    }
}

// Three settings, one change: NotSupported is already the state at the start, so it is neither
// logged nor signalled; Available is both; Available again raises no second signal.
TEST_F(PlatformTest, LeaderboardStateLogsAndSignalsOnlyOnChange) {
    Platform platform;
    int changes = 0;
    ScopedConnection connection = platform.SignalConnectionChange.Connect([&](Platform& p) {
        EXPECT_EQ(&p, &platform);
        ++changes;
    });
    LogCapture log;
    platform.SetLeaderboardState(PlatformLeaderboardState::NotSupported);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(log->Contains("Platform: LeaderboardState = NotSupported."));
    platform.SetLeaderboardState(PlatformLeaderboardState::Available);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(log->Contains("Platform: LeaderboardState = Available."));
    platform.SetLeaderboardState(PlatformLeaderboardState::Available);
    EXPECT_EQ(changes, 1);
}

} // namespace

namespace {

// Overrides the call that SetRichPresenceString ends in and writes its arguments down as one
// string, so a test sees the location after any renaming.
class PresenceRecorder : public Platform {
public:
    void SetRichPresence(const std::string& location, bool translated, const std::string& mode, int score) override {
        calls.push_back(location + "|" + (translated ? "T" : "F") + "|" + mode + "|" + std::to_string(score));
    }
    std::vector<std::string> calls;
};

TEST(Platform, RichPresenceNamesTheProductsCityLondon) {
    PresenceRecorder platform;
    // The whole word is compared without regard to letter case, and a match becomes the lower-case
    // "london". "LONDON" itself is no match and keeps its capitals; "quelmirs" has one letter too
    // many and passes unchanged.
    for (const char* location : {"QUELMIR", "quelmir", "QuelMir", "LONDON", "Menu", "quelmirs"}) {
        platform.SetRichPresenceString(location, true, "CLASSIC", 7);
    }
    EXPECT_EQ(platform.calls,
              (std::vector<std::string>{"london|T|CLASSIC|7", "london|T|CLASSIC|7", "london|T|CLASSIC|7",
                                        "LONDON|T|CLASSIC|7", "Menu|T|CLASSIC|7", "quelmirs|T|CLASSIC|7"}));
}

TEST(Platform, ServicePropertiesOfEachPlatform) {
    Platform base;
    AndroidPlatform android;
    DRMFreePlatform drmFree;
    struct Row {
        const char* name;
        // A pointer to a virtual member of Platform still calls the override of the object it is
        // used on, so one row can query the base and both variants.
        bool (Platform::*get)() const;
        bool base, android, drmFree;
    };
    const Row rows[] = {
        {"CanGameStart", &Platform::CanGameStart, true, true, true},
        {"CanStop", &Platform::CanStop, true, true, true},
        {"HasOverlay", &Platform::HasOverlay, false, false, false},
        {"HasSocialLeaderboard", &Platform::HasSocialLeaderboard, true, false, false},
        {"HasPersistentLeaderboard", &Platform::HasPersistentLeaderboard, true, false, false},
        {"HasDailyLeaderboard", &Platform::HasDailyLeaderboard, true, true, false},
        {"HasSurroundingDailyLeaderboard", &Platform::HasSurroundingDailyLeaderboard, true, true, true},
        {"HasHistogram", &Platform::HasHistogram, true, true, true},
        {"CanStoreArchivesInCloud", &Platform::CanStoreArchivesInCloud, false, false, false},
        {"CanResumeForeignArchives", &Platform::CanResumeForeignArchives, false, false, false},
        {"HasHapticEngine", &Platform::HasHapticEngine, false, false, false}, // no motor on the desktop bridge
        {"HasInternetConnection", &Platform::HasInternetConnection, true, true, true},
        {"SupportsUgc", &Platform::SupportsUgc, false, false, true},
        {"CanUploadUgc", &Platform::CanUploadUgc, false, false, false},
        {"SupportsAntiAddictionProfiles", &Platform::SupportsAntiAddictionProfiles, false, false, false},
        {"SupportsSocialMediaLinks", &Platform::SupportsSocialMediaLinks, true, true, true},
        {"SuppressOfflineErrors", &Platform::SuppressOfflineErrors, false, false, false},
    };
    for (const Row& row : rows) {
        // The rows share these three checks, so the name is what tells which property failed.
        EXPECT_EQ((base.*row.get)(), row.base) << row.name;
        EXPECT_EQ((android.*row.get)(), row.android) << row.name;
        EXPECT_EQ((drmFree.*row.get)(), row.drmFree) << row.name;
    }
    EXPECT_EQ(base.PlatformStoreRatingType(), Platform::StoreRatingType::OptInRating);
    EXPECT_TRUE(base.SubscribedToUgc("anything"));
    EXPECT_EQ(base.LocaleId(), "zh_CN");
    EXPECT_EQ(drmFree.LocaleId(), "zh_CN");

    base.SetIsIdleTimerDisabled(true); // the base has no idle timer to disable
    EXPECT_FALSE(base.IsIdleTimerDisabled());
    android.SetIsIdleTimerDisabled(true);
    EXPECT_TRUE(android.IsIdleTimerDisabled());
}

// Expects three kinds of answer: false for scores, cloud writes and rating, true for an
// achievement, and std::logic_error for the anti-addiction calls.
TEST(Platform, TheBaseOperationsAnswerAsAPlatformWithoutServices) {
    Platform base;
    FakeLeaderboard daily{"board", std::string("daily_2026-12-28")};
    EXPECT_FALSE(base.UploadScore(daily, 10, 2, true));
    EXPECT_FALSE(base.DownloadScores(daily, false));
    EXPECT_FALSE(base.IsLeaderboardDownloading(daily));
    // The refused download must not report an end either: OnLoad would have added an entry here.
    EXPECT_TRUE(daily.loads.empty());
    Achievement record("ach");
    EXPECT_TRUE(base.CompleteAchievement(record, true)) << "counts as awarded on the platform";
    const std::vector<std::uint8_t> bytes{1, 2};
    EXPECT_FALSE(base.WriteProfileToCloud(bytes));
    EXPECT_FALSE(base.WriteGameArchiveToCloud(bytes));
    EXPECT_FALSE(base.DeleteGameArchiveFromCloud("device"));
    EXPECT_FALSE(base.RateURL());
    EXPECT_THROW(base.OnAntiAddictionProfileLogin("aa"), std::logic_error);
    EXPECT_THROW(base.AntiAddictionLogout(), std::logic_error);

    // The safe-area height is the framework screen's, read through the reader the framework installs.
    Platform::ScreenHeightReader previous = Platform::InstallScreenHeightReader([] { return 720.0f; });
    EXPECT_FLOAT_EQ(base.SafeAreaHeight(), 720.0f);
    // With no reader the height is 0. The reader is static, not part of `base`, so the one found
    // at the start has to go back at the end; otherwise later tests would run with this test's
    // setting.
    Platform::InstallScreenHeightReader(nullptr);
    EXPECT_FLOAT_EQ(base.SafeAreaHeight(), 0.0f);
    Platform::InstallScreenHeightReader(std::move(previous));
}

TEST(Platform, EachOfTheNineSignalsCallsItsHandlersInTheOrderTheyWereAdded) {
    Platform platform;
    std::vector<std::string> calls;
    // Keeps the connections for the length of the test. Declared after the platform and `calls`,
    // so they are destroyed before both.
    std::vector<ScopedConnection> connections;
    auto on = [&](Signal<Platform&>& signal, const std::string& name) {
        for (const char* which : {"1", "2"}) {
            // `name` is copied because the argument is gone once `on` returns; `which` points to a
            // string literal, which lives as long as the program.
            connections.emplace_back(signal.Connect([&calls, name, which](Platform&) { calls.push_back(name + which); }));
        }
    };
    on(platform.SignalConnectionChange, "connection");
    on(platform.SignalAaAsyncFunctionStart, "aaStart");
    on(platform.SignalAaAsyncFunctionEnd, "aaEnd");
    on(platform.SignalAaTimeLimitReached, "aaTime");
    on(platform.SignalAaProfileCreated, "aaCreated");
    on(platform.SignalAaProfileLogin, "aaLogin");
    on(platform.SignalAaProfileEdit, "aaEdit");
    // This signal and the next carry a second argument, so they do not fit `on` and get one
    // handler each; their entries in the expected list therefore have no number.
    connections.emplace_back(platform.SignalInternetConnectivityChange.Connect(
        [&calls](Platform&, bool online) { calls.push_back(online ? "online" : "offline"); }));
    connections.emplace_back(platform.SignalStatusChange.Connect(
        [&calls](Platform&, const std::optional<std::string>& text) { calls.push_back("status " + text.value_or("-")); }));
    platform.OnConnectionChange();
    platform.OnAaAsyncFunctionStart();
    platform.OnAaAsyncFunctionEnd();
    platform.OnAaTimeLimitReached();
    platform.OnAaProfileCreated();
    platform.OnAaProfileLogin();
    platform.OnAaProfileEdit();
    platform.OnInternetConnectivityChange(false);
    platform.SetStatusMessage(std::string("syncing"));
    platform.SetStatusMessage(std::string("syncing")); // the same text: nothing
    // Seven signals with two handlers give 14 entries, and the last two signals add one each, 16
    // in all.
    EXPECT_EQ(calls, (std::vector<std::string>{"connection1", "connection2", "aaStart1", "aaStart2", "aaEnd1", "aaEnd2",
                                               "aaTime1", "aaTime2", "aaCreated1", "aaCreated2", "aaLogin1",
                                               "aaLogin2", "aaEdit1", "aaEdit2", "offline", "status syncing"}));
}

} // namespace
