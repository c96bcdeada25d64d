// The bridge to the anti-addiction kit: which kit call each operation makes, the proxy's result method, and the
// hand-over of results to the main thread.

#include "platform/stores/AntiAddiction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace AntiAddiction::StandAlone;
using Bridge = ::AntiAddiction::StandAlone::AntiAddiction;

namespace {

// Records every kit call; the native plug-in's group keeps the kit's default (no call).
class RecordingKit final : public IAntiAddictionKit {
public:
    // Copies the handler, so a test can invoke it after init() has returned and even after the
    // bridge is destroyed.
    void init(const AntiAddictionHandler& given) override {
        calls.push_back("init");
        handler.emplace(given);
    }
    void resetFunctionConfig(bool a, bool b, bool c) override { calls.push_back("resetFunctionConfig " + Flags({a, b, c})); }
    void getFunctionConfig(bool a, bool b, bool c, bool d) override {
        calls.push_back("getFunctionConfig " + Flags({a, b, c, d}));
    }
    void updateUserType(std::int32_t type) override { calls.push_back("updateUserType " + std::to_string(type)); }
    void logout() override { calls.push_back("logout"); }
    // Returns a fixed 3, while checkCurrentPayLimit() returns 7. The different numbers let a test
    // see that the bridge passes back the answer of the right call.
    std::int32_t getUserType(const std::string& userId) override {
        calls.push_back("getUserType " + userId);
        return 3;
    }
    void checkPayLimit(std::int32_t price) override { calls.push_back("checkPayLimit " + std::to_string(price)); }
    void paySuccess(std::int32_t price) override { calls.push_back("paySuccess " + std::to_string(price)); }
    std::int32_t checkCurrentPayLimit(std::int32_t price) override {
        calls.push_back("checkCurrentPayLimit " + std::to_string(price));
        return 7;
    }
    void checkChatLimit() override { calls.push_back("checkChatLimit"); }
    void openRealName() override { calls.push_back("openRealName"); }
    void onResume() override { calls.push_back("onResume"); }
    void onStop() override { calls.push_back("onStop"); }

    // Writes the flags as digits in argument order, so {true, false, false, true} becomes "1001"
    // and two swapped options show up in the recorded text.
    static std::string Flags(std::initializer_list<bool> flags) {
        std::string text;
        for (bool flag : flags) {
            text += flag ? '1' : '0';
        }
        return text;
    }

    std::vector<std::string> calls;
    // Empty until init() is called, so a test has to initialise the bridge before it invokes the
    // handler.
    std::optional<AntiAddictionHandler> handler;
};

// The defaulted equality lets whole lists of results be compared, which checks codes, messages and
// order in one step.
struct Heard {
    std::int32_t code;
    std::string message;
    bool operator==(const Heard&) const = default;
};

} // namespace

// The two calls made before init() are dropped, not saved for later: after init() the list holds
// one onResume and one onStop, not two of each.
TEST(AntiAddictionBridge, ResumeAndStopReachTheKitOnlyAfterInit) {
    RecordingKit kit;
    Bridge bridge(kit);
    bridge.onResume();
    bridge.onStop();
    EXPECT_TRUE(kit.calls.empty());
    bridge.init([](std::int32_t, const std::string&) {});
    bridge.onResume();
    bridge.onStop();
    EXPECT_EQ(kit.calls, (std::vector<std::string>{"init", "onResume", "onStop"}));
    EXPECT_TRUE(bridge.SdkInited());
}

TEST(AntiAddictionBridge, TheOptionObjectBeforeInitBindsTheKitAndSendsTheFourOptionsInOrder) {
    RecordingKit kit;
    Bridge bridge(kit);
    EXPECT_FALSE(bridge.HasClassHandle());
    // Passing options binds the kit's class but does not count as initialising it, so
    // HasClassHandle() turns true while SdkInited() stays false.
    bridge.fuctionConfig(AntiAddictionConfig::Builder().UseSdkRealName(true).ShowSwitchAccountButton(true).Build());
    EXPECT_TRUE(bridge.HasClassHandle());
    EXPECT_FALSE(bridge.SdkInited());
    bridge.fuctionConfig(true, false, true);
    // The digits follow the order real name, payment limit, online time limit, switch-account
    // button. Setting the first and the last gives 1001. The overload with three flags goes to
    // resetFunctionConfig instead, and true, false, true gives 101.
    EXPECT_EQ(kit.calls, (std::vector<std::string>{"getFunctionConfig 1001", "resetFunctionConfig 101"}));
}

// Options that are not set stay false, so a caller needs to name just those it wants. Since all
// four can be set in one chain, no setter may undo an earlier one.
TEST(AntiAddictionBridge, ABuilderWithoutSettersBuildsAllFalseAndSettersChain) {
    const AntiAddictionConfig none = AntiAddictionConfig::Builder().Build();
    EXPECT_FALSE(none.useSdkRealName() || none.useSdkPaymentLimit() || none.useSdkOnlineTimeLimit() ||
                 none.showSwitchAccountButton());
    const AntiAddictionConfig all = AntiAddictionConfig::Builder()
                                        .UseSdkRealName(true)
                                        .UseSdkPaymentLimit(true)
                                        .UseSdkOnlineTimeLimit(true)
                                        .ShowSwitchAccountButton(true)
                                        .Build();
    EXPECT_TRUE(all.useSdkRealName() && all.useSdkPaymentLimit() && all.useSdkOnlineTimeLimit() &&
                all.showSwitchAccountButton());
}

TEST(AntiAddictionBridge, EachOperationMakesItsKitCallAndTheNativeOnesMakeNoneOnTheAndroidKit) {
    RecordingKit kit;
    Bridge bridge(kit);
    bridge.init([](std::int32_t, const std::string&) {});
    // Drops the recorded "init", so the list compared below holds just what the operations add.
    kit.calls.clear();
    bridge.updateUserType(2);
    bridge.logout();
    EXPECT_EQ(bridge.getUserType("u1"), 3);
    bridge.checkPayLimit(600);
    bridge.paySuccess(600);
    EXPECT_EQ(bridge.checkPayLimitSync(300), 7);
    bridge.checkChatLimit();
    bridge.openRealName();
    // From here to logCurrentUserInfo() the five operations belong to the native group. The
    // expected list ends at openRealName, so a kit call recorded for one of them would fail the
    // comparison.
    bridge.login("u1", 4, "pi");
    bridge.checkLogin("u1");
    bridge.saveBizIdAndSku("1234567890", "1234");
    bridge.closeCheckID();
    bridge.logCurrentUserInfo();
    EXPECT_EQ(kit.calls, (std::vector<std::string>{"updateUserType 2", "logout", "getUserType u1",
                                                   "checkPayLimit 600", "paySuccess 600", "checkCurrentPayLimit 300",
                                                   "checkChatLimit", "openRealName"}));
    // Asked of the class itself, so a device id can be had without a bridge object or an
    // initialised kit.
    EXPECT_EQ(Bridge::getDeviceId(), "123456");
}

TEST(AntiAddictionBridge, OnlyTheResultMethodReachesTheCallbackAndOnlyOnTheMainThreadsDelivery) {
    RecordingKit kit;
    Bridge bridge(kit);
    std::vector<Heard> heard;
    bridge.init([&](std::int32_t code, const std::string& message) { heard.push_back({code, message}); });
    ASSERT_TRUE(kit.handler);
    // The result method takes exactly this shape: an integer code, then a string message. The two
    // arrays after it break the shape by order and by length.
    const KitValue result[] = {std::int32_t{500}, std::string("ok")};
    const KitValue swapped[] = {std::string("ok"), std::int32_t{500}};
    const KitValue shortArgs[] = {std::int32_t{500}};
    // Invoke() returns false for an unknown method name, for arguments of the wrong types and for
    // too few of them. None of these three calls may queue anything, which the pending count of 2
    // confirms further down.
    EXPECT_FALSE(kit.handler->Invoke("onSomethingElse", result));
    EXPECT_FALSE(kit.handler->Invoke(AntiAddictionHandler::ResultMethodName, swapped));
    EXPECT_FALSE(kit.handler->Invoke(AntiAddictionHandler::ResultMethodName, shortArgs));
    EXPECT_TRUE(kit.handler->Invoke(AntiAddictionHandler::ResultMethodName, result));
    // An empty message is still a valid result and is handed over like any other.
    const KitValue second[] = {std::int32_t{1030}, std::string("")};
    EXPECT_TRUE(kit.handler->Invoke(AntiAddictionHandler::ResultMethodName, second));
    EXPECT_TRUE(heard.empty()) << "results wait for the main thread";
    EXPECT_EQ(bridge.PendingResults(), 2);
    // Returns how many results it handed to the callback, here both, in the order they were
    // invoked. The queue is then empty, so the second call returns 0 and nothing is heard twice.
    EXPECT_EQ(bridge.DeliverResults(), 2);
    EXPECT_EQ(heard, (std::vector<Heard>{{500, "ok"}, {1030, ""}}));
    EXPECT_EQ(bridge.DeliverResults(), 0);
}

TEST(AntiAddictionBridge, AKitCallingBackAfterTheBridgeIsGoneIsHarmless) {
    RecordingKit kit;
    {
        Bridge bridge(kit);
        // The callback fails the test if it ever runs. The kit is declared outside this scope, so
        // its copy of the handler outlives the bridge.
        bridge.init([](std::int32_t, const std::string&) { ADD_FAILURE() << "no bridge to hear it"; });
    }
    const KitValue result[] = {std::int32_t{500}, std::string("late")};
    // The proxy still takes the call; the result has nowhere to go and nothing is called.
    EXPECT_TRUE(kit.handler->Invoke(AntiAddictionHandler::ResultMethodName, result));
}
