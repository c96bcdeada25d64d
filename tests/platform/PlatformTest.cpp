#include "platform/Platform.h"
#include "platform/AndroidPlatform.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Puts back whatever platform was installed when the test began.
class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override { previous = Platform::HasInstance() ? &Platform::Instance() : nullptr; }
    void TearDown() override {
        if (Platform::HasInstance()) {
            Platform::Uninstall(Platform::Instance());
        }
        if (previous) {
            Platform::Install(*previous);
        }
    }
    Platform* previous = nullptr;
};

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
        Platform inner;
        Platform::ScopedInstall innerGuard(inner);
        EXPECT_EQ(&Platform::Instance(), &inner);
    }
    EXPECT_EQ(&Platform::Instance(), &outer);
}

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

class PresenceRecorder : public Platform {
public:
    void SetRichPresence(const std::string& location, bool translated, const std::string& mode, int score) override {
        calls.push_back(location + "|" + (translated ? "T" : "F") + "|" + mode + "|" + std::to_string(score));
    }
    std::vector<std::string> calls;
};

TEST(Platform, RichPresenceNamesTheProductsCityLondon) {
    PresenceRecorder platform;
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
        {"HasHapticEngine", &Platform::HasHapticEngine, false, false, false}, // no engine over the desktop bridge
        {"HasInternetConnection", &Platform::HasInternetConnection, true, true, true},
        {"SupportsUgc", &Platform::SupportsUgc, false, false, true},
        {"CanUploadUgc", &Platform::CanUploadUgc, false, false, false},
        {"SupportsAntiAddictionProfiles", &Platform::SupportsAntiAddictionProfiles, false, false, false},
        {"SupportsSocialMediaLinks", &Platform::SupportsSocialMediaLinks, true, true, true},
        {"SuppressOfflineErrors", &Platform::SuppressOfflineErrors, false, false, false},
    };
    for (const Row& row : rows) {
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

} // namespace
