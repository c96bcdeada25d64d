// The bindings of the Apple platforms' system services: native answers read as the callers expect, texts copied and
// freed, and the reachability monitor raising only real changes.

#include "platform/NativePlatformApis.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Record what reaches the fake native library. They live outside the tests because the fake entry
// points capture nothing and can only reach state of static lifetime; a test must therefore reset
// them before it starts counting.
std::vector<std::string> calls;
int freed = 0;

// Starts from the native bindings and replaces only the entries under test, so the others keep
// this build's own behaviour. The answer sits in one static variable shared by every set made
// here: a second call changes what an earlier set returns too.
NativePlatformBindings Answering(std::int32_t answer) {
    NativePlatformBindings b = NativePlatformBindings::Native();
    static std::int32_t value;
    value = answer;
    b.canShareImage = [] { return value; };
    b.isRatingDialogSupported = [] { return value; };
    b.shareImage = [](const std::uint8_t* data, std::int32_t length) {
        // The picture bytes carry no terminating zero, so the text is built from the given length.
        calls.push_back("share " + std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length)));
        return value;
    };
    b.getLocaleCount = [] { return 2; };
    // The copy comes from the C heap to match std::free in freeText. Index 1 lies within the count
    // of 2 and still yields null, a case the caller must handle.
    b.getLocale = [](std::int32_t index) -> char* { return index == 0 ? strdup("zh-Hans-CN") : nullptr; };
    b.freeText = [](char* text) {
        ++freed;
        std::free(text);
    };
    b.setIdleTimerDisabled = [](std::int32_t disabled) { calls.push_back("idle " + std::to_string(disabled)); };
    b.triggerHapticCloseLine = [] { calls.push_back("close line"); };
    return b;
}

} // namespace

TEST(NativePlatformApis, NativeAnswersReadAsTheCallersExpect) {
    calls.clear();
    freed = 0;
    {
        // The fake bindings hold for this block only; once it ends, calls go to the previous ones
        // again.
        ScopedNativePlatformBindings two(Answering(2));
        EXPECT_TRUE(ShareAPI::CanShareImage()) << "any answer but 0 is true";
        EXPECT_TRUE(GameRatingDialogAPI::IsRatingDialogSupported());
        const std::uint8_t png[] = {'p', 'n', 'g'};
        EXPECT_TRUE(ShareAPI::ShareImage(png));
        EXPECT_EQ(LocaleAPI::GetLocaleCount(), 2);
        EXPECT_EQ(LocaleAPI::GetLocale(0), "zh-Hans-CN");
        EXPECT_EQ(LocaleAPI::GetLocale(1), "");
        // Two texts were asked for but one was freed: the null answer for index 1 becomes an empty
        // text and is not passed to freeText.
        EXPECT_EQ(freed, 1) << "the library's text is freed once copied";
        PowerAPI::SetIdleTimerDisabled(true);
        PowerAPI::SetIdleTimerDisabled(false);
        HapticFeedbackAPI::TriggerHapticCloseLine();
        // The flag crosses the native boundary as an integer, 1 for true and 0 for false.
        EXPECT_EQ(calls, (std::vector<std::string>{"share png", "idle 1", "idle 0", "close line"}));
    }
    {
        ScopedNativePlatformBindings zero(Answering(0));
        EXPECT_FALSE(ShareAPI::CanShareImage());
        EXPECT_FALSE(GameRatingDialogAPI::IsRatingDialogSupported());
    }
    // This build's own library has none of the services.
    EXPECT_FALSE(ShareAPI::CanShareImage());
    EXPECT_EQ(LocaleAPI::GetLocaleCount(), 0);
    EXPECT_EQ(LocaleAPI::GetLocale(0), "");
    // Without a reachability service the answer is true, so the missing service does not make the
    // game believe it is offline.
    EXPECT_TRUE(AppleReachability::IsReachable());
}

// The monitor starts as Unknown, so the first report counts as a change even when it is good news.
// Each report is compared with the last state, and listeners hear only the differences.
TEST(NativePlatformApis, ReachabilityRaisesOnlyChanges) {
    LogCapture log;
    AppleReachability monitor;
    EXPECT_EQ(monitor.Connectivity(), InternetConnectivity::Unknown);
    std::vector<InternetConnectivity> heard;
    ScopedConnection listening = monitor.ConnectivityChanged().Connect([&](InternetConnectivity c) { heard.push_back(c); });
    monitor.OnReachabilityChanged(true);
    // The repeated report must not be raised: three reports lead to two entries in heard.
    monitor.OnReachabilityChanged(true);
    monitor.OnReachabilityChanged(false);
    EXPECT_EQ(heard, (std::vector<InternetConnectivity>{InternetConnectivity::Connected, InternetConnectivity::Disconnected}));
    EXPECT_EQ(monitor.Connectivity(), InternetConnectivity::Disconnected);
    EXPECT_TRUE(log->Contains("Reachability changed to True."));
    EXPECT_TRUE(log->Contains("Reachability changed to False."));
}
