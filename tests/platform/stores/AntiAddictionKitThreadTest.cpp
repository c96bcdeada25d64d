// The desktop anti-addiction kit answers on its own thread while the main thread asks and drains: every result
// reaches the game callback once, in order, on the thread that drains (also built under ThreadSanitizer).

#include "platform/stores/AntiAddiction.h"
#include "platform/stores/DesktopAntiAddictionKit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace AntiAddiction::StandAlone;

TEST(AntiAddictionKitThreads, ResultsFromTheKitsThreadAreHandedOverInOrderOnTheDrainingThread) {
    DesktopAntiAddictionKit kit;
    ::AntiAddiction::StandAlone::AntiAddiction bridge(kit);
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::int32_t> heard;
    bool onMainThread = true;
    bridge.init([&](std::int32_t code, const std::string&) {
        onMainThread = onMainThread && std::this_thread::get_id() == mainThread;
        heard.push_back(code);
    });
    constexpr int Count = 400;
    // A second thread of the game's (a stand-in for the kit's own callers) posts while the main thread drains.
    std::thread poster([&kit] {
        for (int i = 0; i < Count; ++i) {
            kit.Deliver(10000 + i, "m");
        }
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (static_cast<int>(heard.size()) < Count && std::chrono::steady_clock::now() < deadline) {
        bridge.DeliverResults();
        std::this_thread::yield();
    }
    poster.join();
    ASSERT_TRUE(kit.WaitIdle());
    bridge.DeliverResults();
    ASSERT_EQ(static_cast<int>(heard.size()), Count);
    for (int i = 0; i < Count; ++i) {
        EXPECT_EQ(heard[static_cast<std::size_t>(i)], 10000 + i);
    }
    EXPECT_TRUE(onMainThread);
}

TEST(AntiAddictionKitThreads, TheKitMayOutliveTheBridgeAndStopWithAnswersStillDue) {
    DesktopAntiAddictionKit kit;
    kit.SetPlayTimeLimit(std::chrono::milliseconds(5));
    {
        ::AntiAddiction::StandAlone::AntiAddiction bridge(kit);
        bridge.init([](std::int32_t, const std::string&) {});
        bridge.fuctionConfig(AntiAddictionConfig::Builder().UseSdkOnlineTimeLimit(true).Build());
        bridge.login("u", 4, "pi");
    }
    // The bridge is gone: the login's answers and its time limit find no one, harmlessly.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(kit.WaitIdle());
}
