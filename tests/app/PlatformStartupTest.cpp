// What start-up does with the platform services: the build's identity and the leaderboard state once each in
// the log, the Android platform over the desktop bridge with its plug-in objects, and the platform setting
// refused when it names no platform.

#include "app/Main.h"

#include "MainTestSupport.h"
#include "TestSupport.h"
#include "china/InteractiveManager.h"
#include "engine/Engine.h"
#include "platform/AndroidPlatform.h"
#include "platform/PlatformChoice.h"
#include "save/Profile.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Compares whole lines, so a line that merely contains the text is not counted. A result of 1
// therefore rules out both a missing line and a repeated one.
int Count(RecordingLog& log, const std::string& line) {
    int n = 0;
    for (const std::string& text : log.Texts()) {
        n += text == line ? 1 : 0;
    }
    return n;
}

} // namespace

// Runs a whole start with no platform setting, which FromSetting resolves to android. The screen,
// clock and profile are shared by the process, so they are put in a known state before Main is
// created.
TEST(PlatformStartup, LogsTheVersionAndTheLeaderboardStateOnceAndStartsTheAndroidPlatform) {
    GlobalStateGuard globals;
    ScopedEnvironment platformSetting("QUELMIR_PLATFORM", nullptr);
    Engine::Get().SetScreen(std::make_shared<NullScreen>(1280, 720, 0.0f));
    Engine::Get().Time() = EngineTime();
    Profile::Instance().Reset();
    LogCapture log;
    {
        // Main lives in this inner block so that it is destroyed before the check that the plug-in
        // is no longer bound.
        Main main;
        main.Start();
        // Several frames run so that a line logged again on each update would raise its count
        // above 1.
        for (int i = 0; i < 5; ++i) {
            RunMainFrame(main);
        }
        EXPECT_EQ(Count(*log, "Version: 0 (dev)"), 1);
        EXPECT_EQ(Count(*log, "Platform: LeaderboardState = Available."), 1);
        EXPECT_LT(log->IndexOf("Version: 0 (dev)"), log->IndexOf("Platform: LeaderboardState = Available."));
        auto* android = dynamic_cast<AndroidPlatform*>(&Platform::Instance());
        ASSERT_NE(android, nullptr);
        EXPECT_EQ(android->Id(), "android");
        EXPECT_TRUE(android->HasPluginObjects()) << "the desktop bridge's plug-in objects";
        EXPECT_EQ(InteractiveManager::Instance().GetChannel(), "sundrel");
    }
    EXPECT_FALSE(InteractiveManager::IsPluginBound()) << "the bridge goes with the application";
    Engine::Get().SetScreen(std::make_shared<NullScreen>());
}

TEST(PlatformStartup, ThePlatformSettingNamesAPlatformOrIsRefusedWithTheirNames) {
    // Only the program name is passed, so the error can come from the environment setting alone.
    const char* argv[] = {"quelmir"};
    {
        ScopedEnvironment setting("QUELMIR_PLATFORM", "steam");
        EXPECT_EQ(LaunchOptions::Parse(1, argv).error,
                  "QUELMIR_PLATFORM: no platform 'steam'; the platforms are: android, drmfree, gamecenter, "
                  "macappstore, origin, ios, googleplay, appgallery, gamecenterchina.");
    }
    for (const char* name : {"drmfree", "android", "gamecenter", "macappstore", "origin", "gamecenterchina", ""}) {
        ScopedEnvironment setting("QUELMIR_PLATFORM", name);
        EXPECT_EQ(LaunchOptions::Parse(1, argv).error, "") << name;
    }
    // Without a setting the choice falls back to android, while a name that matches no platform
    // gives an empty result.
    EXPECT_EQ(PlatformChoice::FromSetting(nullptr), "android");
    EXPECT_FALSE(PlatformChoice::FromSetting("Android")) << "names are exact";
    std::unique_ptr<Platform> drmFree = PlatformChoice::Create("drmfree", {});
    // The cast gives null for a wrong type and for a null pointer alike, so this one check covers
    // both.
    EXPECT_NE(dynamic_cast<DRMFreePlatform*>(drmFree.get()), nullptr);
    std::unique_ptr<Platform> android = PlatformChoice::Create("android", {});
    EXPECT_NE(dynamic_cast<AndroidPlatform*>(android.get()), nullptr);
}
