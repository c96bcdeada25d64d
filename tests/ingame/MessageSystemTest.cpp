/*
 * Checks the way of a server message from JSON to a notification in the menus. A reply is filtered
 * by id, time window, platform, locale and what the profile has seen; what remains waits in a
 * list, and one message is queued some seconds after the first return from a game. Most tests hand
 * in JSON directly with a fixed time, while two fetch it from a loopback HTTP server and call
 * Update until the request ends. The message system, notifications and profile are shared
 * instances, so the fixture resets them around each test. The countdown needs OnEnterGame before
 * OnEnterMenu, then Update to pass the time.
 */
#include "ingame/MessageSystem.h"

#include "LocaleTestSupport.h"
#include "LoopbackHttpServer.h"
#include "TestSupport.h"
#include "ingame/NotificationSystem.h"
#include "platform/Platform.h"
#include "save/Profile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Fixed, so that the start and end of a message's window can be tested to the second.
constexpr std::int64_t Now = 1500000000;

// A device whose id is matched against a message's platform list, and whose locale a test can
// change while it runs.
class DevicePlatform : public Platform {
public:
    DevicePlatform() { SetId("android"); }
    std::string LocaleId() override { return deviceLocale; }
    std::string deviceLocale = "fr";
};

class MessageSystemTest : public ::testing::Test {
protected:
    // The locale files must be written before the database loads them. Only these three exist, so
    // a text given in German alone finds no locale; English is the current one and French only the
    // device's.
    void SetUp() override {
        resources.WriteLocale("zh_CN", LocaleFile("zh_CN"));
        resources.WriteLocale("en_US", LocaleFile("en_US"));
        resources.WriteLocale("fr", LocaleFile("fr"));
        LocaleDatabase::Instance().Load();
        LocaleDatabase::Instance().SetCurrentLocaleId("en_US");
        ResetAll();
    }
    void TearDown() override { ResetAll(); }
    // Also forgets the viewed ids and the first return to the menus, so tests and cases can use
    // the same ids and each can have its own countdown.
    static void ResetAll() {
        MessageSystem::Instance().Reset();
        NotificationSystem::Instance().Clear();
        Profile::Instance().Reset();
    }
    // Gives nullopt both for JSON that is no dictionary and for a message the filter drops, so a
    // row that expects a drop must itself be well-formed.
    static std::optional<MessageSystem::Message> Read(const std::string& json) {
        std::optional<JSON::Dictionary> d = JSON::ToDictionary(JSON::LoadFromString(json));
        return d ? MessageSystem::Message::FromJSON(*d, Now) : std::nullopt;
    }

    ScratchResources resources;
    DevicePlatform platform;
    // Declared after the platform and so destroyed before it: the installation never outlasts the
    // object it refers to.
    Platform::ScopedInstall installed{platform};
    MessageSystem& system = MessageSystem::Instance();
};

TEST_F(MessageSystemTest, EachFilterRuleDropsOrKeepsAMessage) {
    // Viewed beforehand for the row with id 5 below, which is dropped for this alone.
    Profile::Instance().MessageViewed(5);
    struct Case {
        const char* json;
        const char* locale; // nullptr: dropped
    };
    // Both ends of the window count as inside: a message starting and ending at Now is kept, one
    // starting a second later or ended a second earlier is dropped. An end of -1 sets no limit, or
    // it would long be over. The end in 2100 lies beyond a signed 32-bit number and must survive,
    // while an id that large is dropped and not cut short.
    const Case cases[] = {
        {R"({"id": 1, "text": {"en_US": "hello"}})", "en_US"},
        {R"({"text": {"en_US": "no id"}})", nullptr},
        {R"({"id": -1, "text": {"en_US": "id -1"}})", nullptr},
        {R"({"id": 5, "text": {"en_US": "already viewed"}})", nullptr},
        {R"({"id": 99999999999, "text": {"en_US": "id beyond 32 bits"}})", nullptr},
        {R"({"id": 2, "start": 1500000000, "end": 1500000000, "text": {"en_US": "starts and ends now"}})", "en_US"},
        {R"({"id": 3, "start": 1500000001, "text": {"en_US": "not yet"}})", nullptr},
        {R"({"id": 4, "end": 1499999999, "text": {"en_US": "over"}})", nullptr},
        {R"({"id": 6, "start": -1, "end": -1, "text": {"en_US": "no window"}})", "en_US"},
        {R"({"id": 7, "end": 4102444800, "text": {"en_US": "ends after 2100"}})", "en_US"},
        {R"({"id": 8, "platforms": ["ios", "steam"], "text": {"en_US": "other platforms"}})", nullptr},
        {R"({"id": 9, "platforms": ["ios", "android"], "text": {"en_US": "ours too"}})", "en_US"},
        {R"({"id": 10})", nullptr},
        {R"({"id": 11, "text": {"fr": "bonjour"}})", "fr"}, // the device's locale
        {R"({"id": 12, "text": {"de": "hallo"}})", nullptr},
    };
    for (const Case& c : cases) {
        std::optional<MessageSystem::Message> message = Read(c.json);
        // Stops the test on a mismatch, so the locale comparison below is never reached with a
        // null expectation.
        ASSERT_EQ(message.has_value(), c.locale != nullptr) << c.json;
        if (message) {
            ASSERT_NE(message->Text.GetLocale(), nullptr) << c.json;
            EXPECT_EQ(message->Text.GetLocale()->Id(), c.locale) << c.json;
        }
    }
    // With both texts present the current locale, English, wins over the device's French.
    std::optional<MessageSystem::Message> full =
        Read(R"({"id": 20, "text": {"en_US": "x", "fr": "y"}, "urgent": true, "link": "https://example.invalid/"})");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->Id, 20);
    EXPECT_EQ(full->Text.Text(), "x");
    EXPECT_TRUE(full->IsUrgent);
    EXPECT_EQ(full->Link, "https://example.invalid/");
    platform.deviceLocale = "";
    EXPECT_FALSE(Read(R"({"id": 11, "text": {"fr": "bonjour"}})")); // no device locale to fall back on
}

TEST_F(MessageSystemTest, MalformedRepliesAddNothingAndBadElementsAreSkipped) {
    // In turn: no JSON at all, a list where a dictionary is needed, a "messages" that is no list,
    // and none at all.
    for (const char* reply : {"not json", "[]", R"({"messages": 5})", R"({"other": []})"}) {
        system.ProcessReply(reply, Now);
        EXPECT_TRUE(system.Messages().empty()) << reply;
    }
    // The number, the string and the entry with id -1 are passed over without ending the scan, and
    // the two good messages keep the server's order.
    system.ProcessReply(R"({"messages": [1, "x", {"id": 2, "text": {"en_US": "b"}}, {"id": -1},
                                         {"id": 3, "text": {"en_US": "c"}}]})",
                        Now);
    ASSERT_EQ(system.Messages().size(), 2u);
    EXPECT_EQ(system.Messages()[0].Id, 2);
    EXPECT_EQ(system.Messages()[1].Id, 3);
}

TEST_F(MessageSystemTest, OneMessageThreeSecondsAfterTheFirstReturnToTheMenusFromAGame) {
    system.ProcessReply(R"({"messages": [{"id": 1, "text": {"en_US": "first"}, "link": "https://example.invalid/"},
                                         {"id": 2, "text": {"en_US": "second"}}]})",
                        Now);
    system.OnEnterMenu(); // start-up: no game yet
    // -1 means that no countdown is running.
    EXPECT_FLOAT_EQ(system.TimeTillMessage(), -1.0f);
    system.Update(10.0f);
    EXPECT_EQ(NotificationSystem::Instance().QueuedCount(), 0u);

    system.OnEnterGame();
    system.OnEnterMenu();
    EXPECT_FLOAT_EQ(system.TimeTillMessage(), MessageSystem::MessageDelay);
    // 2.75 s is still too early and the next 0.25 s reaches the three seconds. Both are exact in
    // binary, so no rounding blurs the boundary.
    system.Update(2.75f);
    EXPECT_EQ(NotificationSystem::Instance().QueuedCount(), 0u);
    const int saves = Profile::Instance().SaveCount();
    system.Update(0.25f);
    ASSERT_EQ(NotificationSystem::Instance().QueuedCount(), 1u);
    // Passing no time, this only takes the queued notification up as the current one.
    NotificationSystem::Instance().Update(0.0f);
    ASSERT_NE(NotificationSystem::Instance().Current(), nullptr);
    EXPECT_EQ(NotificationSystem::Instance().Current()->message.Text(), "first");
    EXPECT_EQ(NotificationSystem::Instance().Current()->position, NotificationSystem::Position::BOTTOM_LEFT);
    EXPECT_EQ(NotificationSystem::Instance().Current()->link, "https://example.invalid/");
    EXPECT_TRUE(Profile::Instance().HasMessageBeenViewed(1));
    EXPECT_FALSE(Profile::Instance().HasMessageBeenViewed(2));
    // Showing a message marks it as viewed and saves the profile once, so it stays seen in the
    // next run.
    EXPECT_EQ(Profile::Instance().SaveCount(), saves + 1);
    ASSERT_EQ(system.Messages().size(), 1u);

    system.OnEnterGame(); // later returns in the same run show nothing
    system.OnEnterMenu();
    system.Update(10.0f);
    EXPECT_EQ(system.Messages().size(), 1u);
    EXPECT_FALSE(Profile::Instance().HasMessageBeenViewed(2));
}

// The first return is used up even with an empty list: a message that arrives afterwards is kept
// but not shown in this run.
TEST_F(MessageSystemTest, NoCountdownWhenNothingWaitsAtTheFirstReturn) {
    system.OnEnterGame();
    system.OnEnterMenu();
    EXPECT_TRUE(system.HasEnteredMenu());
    EXPECT_FLOAT_EQ(system.TimeTillMessage(), -1.0f);
    system.ProcessReply(R"({"messages": [{"id": 1, "text": {"en_US": "late"}}]})", Now);
    system.OnEnterMenu();
    system.Update(10.0f);
    EXPECT_FALSE(Profile::Instance().HasMessageBeenViewed(1));
}

// A message holds the text chosen for the locale it was read in, so the list is dropped when the
// locale changes, even though this message has a French text as well.
TEST_F(MessageSystemTest, ALocaleChangeEmptiesTheList) {
    system.ProcessReply(R"({"messages": [{"id": 1, "text": {"en_US": "a", "fr": "b"}}]})", Now);
    ASSERT_EQ(system.Messages().size(), 1u);
    LocaleDatabase::Instance().SetCurrentLocaleId("fr");
    EXPECT_TRUE(system.Messages().empty());
}

// Frames of the menu until the request has ended (bounded by its own time-outs).
void UpdateUntilFetched(MessageSystem& system) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (system.IsWaitingOnFetch() && std::chrono::steady_clock::now() < giveUp) {
        // Update is what notices the end of the request; with zero seconds it does so without
        // running down a countdown.
        system.Update(0.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

TEST_F(MessageSystemTest, AMessageFetchedFromTheServerShowsAfterTheFirstReturnAndIsStoredAsViewed) {
    LoopbackHttpServer server(LoopbackHttpServer::Mode::Reply, 200,
                              R"({"messages": [{"id": 7, "text": {"en_US": "news"}, "link": "https://example.invalid/"},
                                               {"id": 8, "platforms": ["ios"], "text": {"en_US": "other"}}]})");
    // This address ends in a slash, and the request line below still has just one before the path.
    system.SetBaseAddress(server.BaseAddress() + "/");
    system.LoadMessages();
    EXPECT_TRUE(system.IsWaitingOnFetch());
    UpdateUntilFetched(system);
    ASSERT_EQ(server.RequestLines().size(), 1u);
    EXPECT_EQ(server.RequestLines()[0], "GET /1/quelmir/messages/ HTTP/1.1");
    // Id 8 is for another platform and was filtered out on arrival.
    ASSERT_EQ(system.Messages().size(), 1u);

    system.OnEnterGame();
    system.OnEnterMenu();
    system.Update(2.9f);
    EXPECT_EQ(NotificationSystem::Instance().QueuedCount(), 0u);
    system.Update(0.1f);
    ASSERT_EQ(NotificationSystem::Instance().QueuedCount(), 1u);
    EXPECT_TRUE(Profile::Instance().HasMessageBeenViewed(7));

    // Fetched again (a locale change), the viewed message stays out of the list.
    system.LoadMessages();
    UpdateUntilFetched(system);
    EXPECT_TRUE(system.Messages().empty());
    EXPECT_EQ(server.RequestLines().size(), 2u);
}

// Whichever way the fetch fails, the request must end, leave an empty list and log exactly one
// line naming the cause. A game and a return to the menus then queue nothing.
TEST_F(MessageSystemTest, AServerThatHangsAnswersGarbageOrFailsLogsOneLineAndLeavesTheMenuRunning) {
    struct Case {
        const char* name;
        LoopbackHttpServer::Mode mode;
        int status;
        const char* body;
        const char* logged;
    };
    const Case cases[] = {
        {"hangs", LoopbackHttpServer::Mode::Hang, 0, "", "MessageSystem: Could not fetch the messages from "},
        {"garbage", LoopbackHttpServer::Mode::Garbage, 0, "", "MessageSystem: Could not fetch the messages from "},
        {"500", LoopbackHttpServer::Mode::Reply, 500, "{}", "HTTP status 500"},
        {"not a list", LoopbackHttpServer::Mode::Reply, 200, "<html>busy</html>", "holds no list of messages"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so that only that case's lines are counted.
        LogCapture log;
        LoopbackHttpServer server(c.mode, c.status, c.body);
        system.SetBaseAddress(server.BaseAddress());
        // Short time-outs, so that the hanging server does not hold the test up for long.
        system.SetTimeouts(1000, 300);
        system.LoadMessages();
        UpdateUntilFetched(system);
        EXPECT_FALSE(system.IsWaitingOnFetch());
        EXPECT_TRUE(system.Messages().empty());
        int lines = 0;
        for (const RecordingLog::Line& line : log->Lines()) {
            if (line.text.find("MessageSystem:") != std::string::npos) {
                ++lines;
                EXPECT_NE(line.text.find(c.logged), std::string::npos) << line.text;
            }
        }
        EXPECT_EQ(lines, 1);
        system.OnEnterGame();
        system.OnEnterMenu();
        // Longer than the message delay, so a countdown started by mistake would have run out.
        system.Update(5.0f);
        EXPECT_EQ(NotificationSystem::Instance().QueuedCount(), 0u);
        // Without this the next case would find its first return already used up, and its check
        // for an empty queue would prove nothing.
        ResetAll();
    }
}

TEST_F(MessageSystemTest, WithNoAddressNothingIsFetchedAndNothingWaits) {
    system.LoadMessages();
    EXPECT_FALSE(system.IsWaitingOnFetch());
    EXPECT_EQ(system.Url(), "");
    // Here the address has no slash at its end, and the URL gets one.
    system.SetBaseAddress("https://api.example.org");
    EXPECT_EQ(system.Url(), "https://api.example.org/1/quelmir/messages/");
}

} // namespace
