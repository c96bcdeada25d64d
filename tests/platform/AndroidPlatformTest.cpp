/*
 * Runs AndroidPlatform against fakes of its Java side and checks locale choice, haptics and
 * sharing. An AndroidCalls record is shared by test and fakes: the test sets locales, file paths
 * and the fail flag in it, and the fakes append what was played or shared. The platform keeps
 * using that record, so changes made between calls take effect and the record must outlive the
 * platform. When the fake Java side throws, the error is logged and the call ends with a default,
 * false or no effect.
 */
#include "platform/AndroidPlatform.h"

#include "PlatformFakes.h"
#include "TestSupport.h"
#include "engine/Engine.h"
#include "engine/PngImage.h"
#include "text/LocaleDatabase.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

#include <unistd.h>

namespace {

// The process id in the name keeps test runs going on at the same time apart. The folder is
// created here, and the caller has to remove it.
std::filesystem::path TempFolder(const char* name) {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

AndroidPlatform::Services FakeServices(AndroidCalls& calls) {
    AndroidPlatform::Services services;
    // The record is captured by reference, so it has to be declared before the platform that
    // receives these services.
    services.makePluginObjects = [&calls] { return FakeAndroidPluginObjects(calls); };
    return services;
}

} // namespace

TEST(AndroidPlatform, StartLocaleIsTheFirstDeviceLocaleThatMatches) {
    GlobalStateGuard globals;
    ASSERT_TRUE(LocaleDatabase::Instance().Load());
    struct Case {
        std::vector<std::string> device;
        const char* expected;
    };
    // Device locales are tried in order, and a match on language alone is enough to stop: "fr_CA"
    // gives "fr" before "en_AU" is looked at. In the next case "xx_XX" matches nothing, so "en_AU"
    // is tried and gives "en_GB". An empty list ends at the same default as an unknown language.
    const Case cases[] = {
        {{"fr_CA", "en_AU"}, "fr"},    // the language matches where the region does not
        {{"xx_XX", "en_AU"}, "en_GB"}, // an unknown language: the next preference matches
        {{"zh_Hans_CN"}, "zh_CN"},
        {{"en_US"}, "en_US"},
        {{"xx"}, "zh_CN"}, // nothing matches: the edition's default
        {{}, "zh_CN"},
    };
    for (const auto& c : cases) {
        AndroidCalls calls;
        calls.locales = c.device;
        AndroidPlatform platform(FakeServices(calls));
        EXPECT_EQ(platform.LocaleId(), c.expected);
    }
    LogCapture log;
    AndroidCalls calls;
    // Written with a hyphen, this still matches en_GB, so both separators are accepted.
    calls.locales = {"xx_XX", "en-GB"};
    AndroidPlatform platform(FakeServices(calls));
    platform.LocaleId();
    EXPECT_TRUE(log->Contains("AndroidPlatform: Platform locale #0 is xx_XX."));
    EXPECT_TRUE(log->Contains("AndroidPlatform: Found a match, as en_GB."));
    EXPECT_FLOAT_EQ(platform.GetMaximumAspectRatio(), 1.7777778f);
    EXPECT_FALSE(platform.SupportsUgc());
    EXPECT_TRUE(platform.GetUgcPaths().empty());

    // The Android side failing is logged and the default taken.
    calls.fail = true;
    // The same platform answered en_GB a moment ago, so the device is asked on each call and no
    // earlier answer is kept.
    EXPECT_EQ(platform.LocaleId(), "zh_CN");
    EXPECT_TRUE(log->Contains("Caught Java exception.\njava.lang.IllegalStateException: no locales"));
}

TEST(AndroidPlatform, HapticEventsPlayTheirPatternOnlyWhileThePlayerAllowsThem) {
    struct Case {
        HapticEventType event;
        std::vector<std::string> played;
    };
    // Default and the value 17, which is cast in from outside the listed events, have no pattern
    // and play nothing.
    const Case cases[] = {
        {HapticEventType::LinkStation, {"positive"}},   {HapticEventType::AssetHover, {"light"}},
        {HapticEventType::UnlinkStation, {"negative"}}, {HapticEventType::CloseLine, {"negative"}},
        {HapticEventType::Default, {}},                 {static_cast<HapticEventType>(17), {}},
    };
    bool allowed = true;
    AndroidCalls calls;
    AndroidPlatform::Services services = FakeServices(calls);
    // The permission is a function, not a stored value, so clearing the flag later silences a
    // platform that is already built.
    services.hapticsEnabled = [&allowed] { return allowed; };
    AndroidPlatform platform(std::move(services));
    EXPECT_TRUE(platform.HasHapticEngine());
    for (const Case& c : cases) {
        // Emptied for each event, so the comparison also catches a pattern played twice.
        calls.calls.clear();
        platform.TriggerHapticEvent(c.event);
        EXPECT_EQ(calls.calls, c.played) << static_cast<int>(c.event);
    }
    allowed = false;
    calls.calls.clear();
    platform.TriggerHapticEvent(HapticEventType::LinkStation);
    EXPECT_TRUE(calls.calls.empty());

    allowed = true;
    calls.fail = true;
    LogCapture log;
    platform.TriggerHapticEvent(HapticEventType::LinkStation); // caught: the game goes on
    EXPECT_TRUE(log->Contains("Caught Java exception.\njava.lang.SecurityException: no vibrate permission"));
}

TEST(AndroidPlatform, NotOnAndroidThereIsNoLocaleHapticOrShareObject) {
    GlobalStateGuard globals;
    // Empty services have no function to make the plug-in objects. Each call must cope with that:
    // the locale falls back to the default, the haptic event does nothing and both saves answer
    // false.
    AndroidPlatform platform{AndroidPlatform::Services{}};
    EXPECT_FALSE(platform.HasPluginObjects());
    EXPECT_EQ(platform.LocaleId(), "zh_CN");
    platform.TriggerHapticEvent(HapticEventType::LinkStation);
    EXPECT_FALSE(platform.SaveGIF(std::vector<std::uint8_t>{'G'}, "tag"));
    PngImage picture;
    picture.width = picture.height = 1;
    picture.rgba = {1, 2, 3, 255};
    EXPECT_FALSE(platform.SaveScreenshot(picture, nullptr, "tag"));
}

TEST(AndroidPlatform, SharingWritesTheFileAndOffersItWithTheShareTitle) {
    GlobalStateGuard globals;
    ASSERT_TRUE(LocaleDatabase::Instance().Load());
    // Fixes the language, because the share title "Share" expected below is localized.
    LocaleDatabase::Instance().SetCurrentLocaleId("en_US");
    const std::filesystem::path folder = TempFolder("quelmir-android-share");
    AndroidCalls calls;
    calls.moviePath = (folder / "movie.gif").string();
    calls.photoPath = (folder / "photo.png").string();
    AndroidPlatform platform(FakeServices(calls));

    const std::vector<std::uint8_t> gif{'G', 'I', 'F', '8', '9', 'a'};
    EXPECT_TRUE(platform.SaveGIF(gif, "London (12)"));
    // Read back in binary mode and compared byte for byte, so the file must hold exactly the bytes
    // handed in.
    std::ifstream in(calls.moviePath, std::ios::binary);
    EXPECT_EQ(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}), gif);
    PngImage picture;
    picture.width = picture.height = 1;
    picture.rgba = {1, 2, 3, 255};
    EXPECT_TRUE(platform.SaveScreenshot(picture, nullptr, "tag"));
    EXPECT_TRUE(std::filesystem::exists(calls.photoPath));
    // One share per save, in order, each with the path just written and the type that fits the
    // file.
    EXPECT_EQ(calls.calls, (std::vector<std::string>{"share " + calls.moviePath + " image/gif Share",
                                                     "share " + calls.photoPath + " image/png Share"}));
    EXPECT_TRUE(platform.GIFMessage().Text().empty());
    EXPECT_TRUE(platform.ScreenshotMessage().Text().empty());

    // A path that cannot be written and a share sheet that fails: logged, false.
    LogCapture log;
    // The parent folder does not exist, so the write fails before anything could be shared.
    calls.moviePath = (folder / "no such folder" / "movie.gif").string();
    EXPECT_FALSE(platform.SaveGIF(gif, "tag"));
    // This path can be written, so the second failure comes from the share step alone.
    calls.moviePath = (folder / "movie2.gif").string();
    calls.fail = true;
    EXPECT_FALSE(platform.SaveGIF(gif, "tag"));
    // The whole log is compared, not searched: each failure leaves a general line and then its
    // cause, and any further message would fail the test.
    EXPECT_EQ(log->Texts(), (std::vector<std::string>{"Failed to save screenshot.",
                                                      "could not write " + (folder / "no such folder" / "movie.gif").string(),
                                                      "Failed to save screenshot.",
                                                      "android.content.ActivityNotFoundException: no share target"}));
    std::filesystem::remove_all(folder);
}
