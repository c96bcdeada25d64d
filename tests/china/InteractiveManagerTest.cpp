// The publisher's bridge over a recording fake of the plug-in: the calls and their arguments in order, the
// analytics payloads, the channel's and nickname's fallbacks, the replies, and binding that is retried.

#include "china/InteractiveManager.h"

#include "FakePublisherPlugin.h"
#include "TestSupport.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "platform/DeviceIdentifier.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

namespace {

// The binder installed here gives the bridge this fixture's fake. The bridge is one shared
// instance and the nickname and device ids live in preferences, so both are cleared before and
// after each test; otherwise a name stored by one test would answer the next one's request.
class InteractiveManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        InteractiveManager::Reset();
        // The lambda captures this, so it must not stay installed once the fixture is gone; the
        // binder it replaces is kept for TearDown to put back.
        previous = InteractiveManager::InstallPluginBinder([this] {
            // Counted before the check, so attempts that throw are included.
            ++binds;
            if (failBinding) {
                throw std::runtime_error("no class com.publisher.Activity");
            }
            return plugin;
        });
        ClearKeys();
    }
    void TearDown() override {
        // Reset goes first so that no bridge holding this fixture's fake is left when the earlier
        // binder returns.
        InteractiveManager::Reset();
        InteractiveManager::InstallPluginBinder(std::move(previous));
        ClearKeys();
    }
    static void ClearKeys() {
        for (const char* key : {InteractiveManager::NicknamePreference, DesktopPublisherPlugin::DeviceIdPreference,
                                DeviceIdentifier::PreferenceKey}) {
            Engine::Get().Prefs().DeleteKey(key);
        }
    }

    std::shared_ptr<FakePublisherPlugin> plugin = std::make_shared<FakePublisherPlugin>();
    InteractiveManager::PluginBinder previous;
    bool failBinding = false;
    int binds = 0;
};

} // namespace

TEST_F(InteractiveManagerTest, AnalyticsPayloadsKeepTheirPairsInInsertionOrder) {
    InteractiveManager& bridge = InteractiveManager::Instance();
    // The keys are out of alphabetical order, so a payload built from a sorted map would fail by
    // starting with alpha. The values check that a double quote is escaped and that Chinese text
    // is written unescaped.
    bridge.TDAction("custom", {{"zeta", "1"}, {"alpha", "二"}, {"mid", "x\"y"}});
    // The mode comes before the city in the event's title: london and CLASSIC give
    // CLASSIC_london_start. The events built by the Splicing methods carry "1" as their single key
    // and value.
    bridge.SplicingCityAndModeStart("london", "CLASSIC");
    bridge.SplicingCityAndModeEnd("paris", "ZEN");
    bridge.SplicingAchievement("ach_1");
    bridge.SplicingAchievementAndMode("ach_1", "EXTREME");
    bridge.StartMission("london-CLASSIC");
    bridge.EndMission("london-CLASSIC", "quit");
    EXPECT_EQ(plugin->calls,
              (std::vector<std::string>{
                  R"(TDAction(custom, {"eventKey":["zeta","alpha","mid"],"eventValue":["1","二","x\"y"]}))",
                  R"(TDAction(CLASSIC_london_start, {"eventKey":["1"],"eventValue":["1"]}))",
                  R"(TDAction(ZEN_paris_end, {"eventKey":["1"],"eventValue":["1"]}))",
                  R"(TDAction(ach_1_complete, {"eventKey":["1"],"eventValue":["1"]}))",
                  R"(TDAction(ach_1_EXTREME_complete, {"eventKey":["1"],"eventValue":["1"]}))",
                  "StartMission(london-CLASSIC)", "EndMission(london-CLASSIC, quit)"}));
    // With no pairs both arrays are still present, just empty.
    EXPECT_EQ(InteractiveManager::EventPayload({}), R"({"eventKey":[],"eventValue":[]})");
    EXPECT_EQ(EnumName(StatisticEnum::achieveInfo_mode_click), "achieveInfo_mode_click");
    EXPECT_EQ(static_cast<int>(StatisticEnum::dailyChanlenge_end), 25);
}

TEST_F(InteractiveManagerTest, AnEmptyChannelFallsBackAndAnyOtherIsPassedOn) {
    // The fallback is for an empty answer alone: a single space comes back as a space, so nothing
    // is trimmed. Changing the answer between rounds also shows that the channel is asked for
    // again on each call and not remembered.
    for (auto [answer, expected] : {std::pair{"", "sundrel"}, {"oppo", "oppo"}, {" ", " "}}) {
        plugin->channel = answer;
        EXPECT_EQ(InteractiveManager::Instance().GetChannel(), expected);
    }
    plugin->deviceId = "";
    EXPECT_EQ(InteractiveManager::Instance().GetDeviceID(), "") << "passed on unchanged";
}

TEST_F(InteractiveManagerTest, TheNicknameIsKeptAndDefaultNameErrUntilOneIsChosen) {
    InteractiveManager& bridge = InteractiveManager::Instance();
    EXPECT_EQ(bridge.GetNikeName(), "defaultNameErr");
    int continued = 0;
    // Set before the request, because a reply runs whatever continuation is stored when it
    // arrives.
    bridge.PlayerNikeNameSucess = [&] { ++continued; };
    // The fake only records the request, so the replies are sent by hand below. The id passed
    // along is the game's own device identifier, not the plug-in's "publisher-device".
    bridge.FirstSetPlayerName();
    EXPECT_EQ(plugin->calls, std::vector<std::string>{"FirstSetPlayerName(" + DeviceIdentifier::Get() + ")"});
    // The plug-in answers later, through the engine's message to the object.
    InteractiveManager::SendMessage("PlayerNameSucess", std::string());
    EXPECT_EQ(bridge.GetNikeName(), "defaultNameErr") << "an empty name chooses none";
    EXPECT_EQ(continued, 1) << "but the waiting continuation runs";
    // The continuation was used up by the first reply, yet this name is still stored: keeping a
    // name does not depend on anyone waiting for it.
    InteractiveManager::SendMessage("PlayerNameSucess", std::string("小明"));
    EXPECT_EQ(continued, 1) << "a continuation runs once";
    EXPECT_EQ(bridge.GetNikeName(), "小明");
    // The key is spelled out as text, so changing the key that players' names are stored under
    // fails here.
    EXPECT_EQ(Engine::Get().Prefs().GetString("playerNikeName"), "小明");

    // Kept across a new bridge (the next run).
    InteractiveManager::Reset();
    EXPECT_EQ(InteractiveManager::Instance().GetNikeName(), "小明");
}

TEST_F(InteractiveManagerTest, AFailedBindingReachesTheCallerAndIsRetriedOnTheNextUse) {
    failBinding = true;
    // Instance binds the plug-in itself, so the binder's exception comes straight out of it and
    // callers must expect that.
    EXPECT_THROW(InteractiveManager::Instance(), std::runtime_error);
    EXPECT_FALSE(InteractiveManager::IsPluginBound());
    failBinding = false;
    EXPECT_NO_THROW(InteractiveManager::Instance().ExitGame());
    // One for the attempt that threw and one for the retry.
    EXPECT_EQ(binds, 2);
    InteractiveManager::Instance().PrivacyPolicy(); // bound once, reused
    EXPECT_EQ(binds, 2);
    EXPECT_EQ(plugin->calls, (std::vector<std::string>{"ExitGame()", "PrivacyPolicy()"}));

    // The platform's view of the bridge falls back when no plug-in can be bound.
    InteractiveManager::Reset();
    failBinding = true;
    LogCapture log;
    // Unlike Instance, the identity does not let the binder's exception through: the three queries
    // below each answer with a default.
    InteractiveManagerIdentity identity;
    EXPECT_EQ(identity.DeviceId(), "");
    EXPECT_EQ(identity.Nickname(), "defaultNameErr");
    EXPECT_EQ(identity.Channel(), "sundrel");
    EXPECT_TRUE(log->Contains("InteractiveManager: No channel from the publisher's plug-in: no class "
                              "com.publisher.Activity"));
}

TEST_F(InteractiveManagerTest, ThePopUpSendsNilForMissingButtonsAndItsRepliesRunTheirActions) {
    InteractiveManager& bridge = InteractiveManager::Instance();
    std::vector<int> ran;
    // The first label is sent even when empty, which is the blank between two commas in the
    // recorded call. An empty second label and an absent third one both become nil, but the second
    // keeps its action.
    bridge.PopUpAndroid("T", "M", std::string(), [&] { ran.push_back(1); }, std::string(), [&] { ran.push_back(2); },
                        std::nullopt, nullptr);
    EXPECT_EQ(plugin->calls, std::vector<std::string>{"AndroidActionPopup(T, M, , nil, nil)"});
    LogCapture log;
    // A reply's code is the button's number counted from 1. "2" runs the second action both times,
    // so the pop-up's actions stay set after a reply; "3" has no action, and "4" and the empty
    // text match no button, so they run nothing.
    for (const char* code : {"2", "2", "3", "4", ""}) {
        InteractiveManager::SendMessage("PopupActionBack", std::string(code));
    }
    InteractiveManager::SendMessage("PopupActionBack");
    EXPECT_EQ(ran, (std::vector<int>{2, 2}));
    EXPECT_TRUE(log->Contains("PopupActionBack-2"));
    EXPECT_TRUE(log->Contains("PopupActionBack-4"));

    int invoked = 0;
    // This action, unlike the pop-up's, is cleared when it runs: two messages give one call.
    bridge.InvokeAction = [&] { ++invoked; };
    InteractiveManager::SendMessage("ExecuteInvokeAction");
    InteractiveManager::SendMessage("ExecuteInvokeAction");
    EXPECT_EQ(invoked, 1);
}

TEST_F(InteractiveManagerTest, TimeStampsCountFromEightOClockAndRoundHalvesToEven) {
    using namespace std::chrono;
    // Second zero is 08:00 on 1 January 1970, not midnight. Midnight of that day is therefore 8 *
    // 3600 seconds early, which is the -28800 in the table.
    const InteractiveManager::DateTime base = sys_days(year(1970) / January / 1) + hours(8);
    struct Case {
        microseconds offset;
        const char* expected;
    };
    // A half goes to the even neighbour: 0.5 gives 0, while 1.5 and 2.5 both give 2. 2.501 is past
    // the half and gives 3. The same holds below zero, where -1.5 gives -2 and -0.5 must print as
    // "0" without a sign.
    const Case cases[] = {
        {seconds(0), "0"},           {milliseconds(500), "0"},   {milliseconds(1500), "2"},
        {milliseconds(2500), "2"},   {milliseconds(2501), "3"},  {milliseconds(-500), "0"},
        {milliseconds(-1500), "-2"}, {hours(-8), "-28800"},      {seconds(1798761600), "1798761600"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InteractiveManager::GetTimeStamp(base + c.offset), c.expected) << c.offset.count();
    }
    EXPECT_EQ(InteractiveManager::TimeStampToDateTime("3600"), base + hours(1));
    // Text after the digits, or a number too large for 64 bits, gives no value instead of a
    // partial or wrapped one.
    EXPECT_FALSE(InteractiveManager::TimeStampToDateTime("12x"));
    EXPECT_FALSE(InteractiveManager::TimeStampToDateTime("99999999999999999999"));
    EXPECT_FLOAT_EQ(InteractiveManager::Instance().IsTenYear(), 0.0f);
}

TEST_F(InteractiveManagerTest, TheDesktopPluginMakesItsDeviceIdOnceAndAnswersThroughTheBridge) {
    auto desktop = std::make_shared<DesktopPublisherPlugin>();
    const std::string first = desktop->GetDeviceID();
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(desktop->GetDeviceID(), first) << "stored";
    Engine::Get().Prefs().DeleteKey(DesktopPublisherPlugin::DeviceIdPreference);
    EXPECT_NE(desktop->GetDeviceID(), first) << "made from the random source, never a fixed text";

    // The nickname comes from the game's own prompt, answered through the bridge's reply.
    std::function<void(const std::string&)> pending;
    DesktopPublisherPlugin::Hooks hooks;
    // The hook stores the prompt's callback instead of calling it, so the test decides when the
    // player answers. It writes to pending by reference, so pending must outlive the prompt.
    hooks.askNickname = [&pending](std::function<void(const std::string&)> done) { pending = std::move(done); };
    InteractiveManager::InstallPluginBinder(
        [hooks] { return std::make_shared<DesktopPublisherPlugin>(hooks); });
    // A bridge that is already bound keeps its plug-in, so it is dropped here to make the next
    // Instance use the desktop binder.
    InteractiveManager::Reset();
    InteractiveManager& bridge = InteractiveManager::Instance();
    bool continued = false;
    bridge.PlayerNikeNameSucess = [&] { continued = true; };
    bridge.FirstSetPlayerName();
    ASSERT_TRUE(pending);
    EXPECT_FALSE(continued);
    // The reply travels through the bridge within this call, so its effects can be checked on the
    // next lines.
    pending("Ada");
    EXPECT_TRUE(continued);
    EXPECT_EQ(bridge.GetNikeName(), "Ada");
}

TEST_F(InteractiveManagerTest, ThePlatformsNicknameRequestAnswersTheStoredNameOrAsksThePlugin) {
    InteractiveManagerIdentity identity;
    Platform platform;
    Platform::ScopedInstall installed(platform);
    // The publisher is installed as a bare pointer, later to an identity on this stack, so the
    // earlier one is kept and put back at the end.
    IPublisherIdentity* before = Platform::InstallPublisher(nullptr);
    std::vector<std::string> heard;
    auto listen = [&heard](const std::string& name) { heard.push_back(name); };
    {
        LogCapture log;
        platform.RequestNickname(listen);
        EXPECT_EQ(heard, std::vector<std::string>{"defaultNameErr"}) << "nothing to ask with: answered at once";
        EXPECT_TRUE(log->Contains("Platform: No publisher to ask for a nickname."));
    }
    Platform::InstallPublisher(&identity);
    heard.clear();

    // None stored: the plug-in is asked, and the answer comes with its reply.
    platform.RequestNickname(listen);
    EXPECT_EQ(plugin->calls, std::vector<std::string>{"FirstSetPlayerName(" + DeviceIdentifier::Get() + ")"});
    EXPECT_TRUE(heard.empty());
    InteractiveManager::SendMessage("PlayerNameSucess", std::string());
    EXPECT_EQ(heard, std::vector<std::string>{"defaultNameErr"}) << "cancelled: none chosen";

    // A later request replaces the waiting one, whose listener never hears.
    heard.clear();
    int replaced = 0;
    platform.RequestNickname([&replaced](const std::string&) { ++replaced; });
    platform.RequestNickname(listen);
    InteractiveManager::SendMessage("PlayerNameSucess", std::string("Zoë & 李"));
    EXPECT_EQ(replaced, 0);
    EXPECT_EQ(heard, std::vector<std::string>{"Zoë & 李"});
    EXPECT_EQ(platform.Nickname(), "Zoë & 李");

    // Stored: answered at once, the plug-in not asked again.
    heard.clear();
    // Earlier requests left lines here; with them gone, an empty list shows that the stored name
    // was enough.
    plugin->calls.clear();
    platform.RequestNickname(listen);
    EXPECT_EQ(heard, std::vector<std::string>{"Zoë & 李"});
    EXPECT_TRUE(plugin->calls.empty());

    // A plug-in that cannot be bound or fails the call answers none at once, and no action is left waiting.
    Engine::Get().Prefs().DeleteKey(InteractiveManager::NicknamePreference);
    // The stored nickname had to go first, or it would answer both rounds without reaching the
    // plug-in. The first round throws in the binder; the second binds and then throws from the
    // call itself.
    for (bool bindingFails : {true, false}) {
        InteractiveManager::Reset();
        failBinding = bindingFails;
        plugin->fail = !bindingFails;
        heard.clear();
        LogCapture log;
        platform.RequestNickname(listen);
        EXPECT_EQ(heard, std::vector<std::string>{"defaultNameErr"}) << bindingFails;
        EXPECT_TRUE(log->Contains(std::string("InteractiveManager: No nickname from the publisher's plug-in: ") +
                                  (bindingFails ? "no class com.publisher.Activity" : "java.lang.NullPointerException")))
            << bindingFails;
    }
    plugin->fail = false;
    failBinding = false;
    // An action left here would pass a later reply to a listener that has already had its answer.
    // Instance throws while failBinding is set, so the switch is turned off before this check.
    EXPECT_FALSE(InteractiveManager::Instance().PlayerNikeNameSucess);
    Platform::InstallPublisher(before);
}
