// The edition's achievement controller: the six kinds judged against the cities and the profile, the records and
// analytics events that follow, the count of complete achievements, and the statistics request.

#include "AchievementPanelTestSupport.h"
#include "LoopbackHttpServer.h"
#include "save/Achievement.h"
#include "save/Profile.h"
#include "content/CityProfile.h"
#include "content/CityStatistics.h"

#include <array>
#include <chrono>
#include <functional>
#include <thread>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class AchievementControllerTest : public AchievementPanelTest {
public:
    // The base set-up resets the controller, so the name table has to be installed after it. Event
    // titles are built from these names: "counted" completed in ZEN gives "cnt_kf_complete", and
    // FAQ stands for all modes together, as in "cnt_all_complete". An id left out of the table
    // shows up as "null", which is why many cases expect "null_complete".
    void SetUp() override {
        AchievementPanelTest::SetUp();
        PellwickTable names;
        names.Add("counted", "cnt");
        names.Add("CLASSIC", "zc");
        names.Add("ZEN", "kf");
        names.Add("EXTREME", "jx");
        names.Add("SANDBOX", "cy");
        names.Add("FAQ", "all");
        AchievementController::Instance().SetNameTable(names);
    }
    AchievementController& Controller() { return AchievementController::Instance(); }
    Achievement& Record(const std::string& id) { return Profile::Instance().GetOrCreateAchievement(id); }
    // The result refers into the icon itself. A missing icon fails the expectation and yields a
    // shared empty message, so the caller's comparisons fail normally instead of dereferencing
    // null.
    const AchieveInfoPanelMessage& IconMessage(const std::string& id) {
        V_AchIcon* icon = AchievementView::Instance().FindIcon(id);
        EXPECT_NE(icon, nullptr) << id;
        static const AchieveInfoPanelMessage none;
        return icon ? icon->msg : none;
    }
};

// Bare labels for the four progress lines. Kinds that count cities append their figures to them,
// so "L1" is shown as "L1 3/8", while other kinds show the label as it is.
const char* const BlockMessage = R"("progressText01":"L1","progressText02":"L2","progressText03":"L3","progressText04":"L4")";

// One row of the table: what to install, how to set up the world after that, and what a single
// refresh must leave behind. The two arrays are in the order classic, zen, extreme, sandbox, and
// an empty initialiser means four empty lines or four false flags.
struct KindCase {
    const char* name;
    std::string definition;
    std::string message;
    std::function<void(AchievementControllerTest&)> prepare;
    // The record's flag after the refresh. It can be true while fresh is false, when the record
    // was already complete beforehand.
    bool complete;
    bool fresh; // newly awarded by the refresh: badge and new-achievement state
    std::vector<std::string> events;
    // What the icon's message then says: the single line, and the block's four lines with their flags.
    std::string progressText;
    std::array<std::string, 4> lines;
    std::array<bool, 4> reached;
};

// Builds one panel text as JSON. The extra members follow a comma, so they need at least one
// member and no leading comma; passing them replaces the four default labels.
std::string Message(const std::string& type, const std::string& id, const std::string& extra = BlockMessage) {
    return R"({"type":")" + type + R"(","achieveTitleText":")" + id + R"(",)" + extra + "}";
}

// A static inside the function is built on first use, so the suite's registration can read the
// table without depending on the initialisation order of globals.
const std::vector<KindCase>& KindCases() {
    using T = AchievementControllerTest;
    static const std::vector<KindCase> cases = {
        {"CountReachedInZenOnly",
         R"({"id":"counted","type":"UNLOCKCOUNT","classicUnlockCount":8,"zenUnlockCount":2})",
         Message("UNLOCKCOUNT", "counted", R"("scoreText":"x","progressText":"0/0")"),
         [](T& t) {
             // Classic stays short at 3 of 8 while zen passes its target of 2, and one mode is
             // enough to complete. The single line still shows the classic figure, 3/8.
             t.Unlock(GameMode::CLASSIC, 3);
             t.Unlock(GameMode::ZEN, 5);
         },
         true, true, {"cnt_kf_complete"}, "3/8", {}, {}},
        {"AnyCityAllModesHeld",
         R"({"id":"one","type":"UnlockAnyCityAllMode","city":"a","classic":true,"zen":false,"extreme":false,"sandbox":false})",
         Message("UnlockAnyCityAllMode", "one"), [](T& t) { t.Unlock(GameMode::CLASSIC, 1); }, true, true,
         {"null_complete"}, "1/4", {"L1", "L2", "L3", "L4"}, {true, false, false, false}},
        {"AnyCityAllModesFallsBackWhenAnotherModeUnlocks",
         R"({"id":"one","type":"UnlockAnyCityAllMode","city":"a","classic":true,"zen":false,"extreme":false,"sandbox":false})",
         Message("UnlockAnyCityAllMode", "one"),
         [](T& t) {
             // City a is now open in two modes, but the definition has zen as false, so the match
             // is lost. The flag set beforehand must be cleared without an event, and the line
             // counts 2 of 4 modes.
             t.Unlock(GameMode::CLASSIC, 1);
             t.Unlock(GameMode::ZEN, 1);
             t.Record("one").SetIsCompleteFlag(true);
         },
         false, false, {}, "2/4", {"L1", "L2", "L3", "L4"}, {true, true, false, false}},
        {"AllCitiesInAnyModeCompletesOnTheFirstModeThatReaches",
         R"({"id":"any","type":"UnlockAllCityAnyMode","classicUnlockCount":8,"zenUnlockCount":8,"extremeUnlockCount":8,"sandboxUnlockCount":8})",
         Message("UnlockAllCityAnyMode", "any"),
         [](T& t) {
             // Classic misses with 3 of 8, while zen and sandbox both reach 8. Only one event is
             // expected, and it names zen, the first mode in order that reached its target.
             t.Unlock(GameMode::CLASSIC, 3);
             t.Unlock(GameMode::ZEN, 8);
             t.Unlock(GameMode::SANDBOX, 8);
         },
         true, true, {"null_kf_complete"}, "", {"L1 3/8", "L2 8/8", "L3 0/8", "L4 8/8"}, {false, true, false, true}},
        {"AllCitiesInAllModesNeverFallsBack",
         R"({"id":"all","type":"UnlockAllCityAllMode","classicUnlockCount":2,"zenUnlockCount":2,"extremeUnlockCount":2,"sandboxUnlockCount":2})",
         Message("UnlockAllCityAllMode", "all"),
         [](T& t) {
             for (GameMode mode : AchievementModel::CountedModes) {
                 // Opens cities a and b only, of eight. All four lines read 2/2 and are marked
                 // reached, yet that alone does not award this kind.
                 t.Unlock(mode, 2); // every count reached, but not every city
             }
             // Set beforehand to show that the refresh leaves a completed record of this kind
             // alone: it stays complete, with no event and no badge.
             t.Record("all").SetIsCompleteFlag(true);
         },
         true, false, {}, "", {"L1 2/2", "L2 2/2", "L3 2/2", "L4 2/2"}, {true, true, true, true}},
        {"AllCitiesInAllModesCompletes",
         R"({"id":"all","type":"UnlockAllCityAllMode","classicUnlockCount":2,"zenUnlockCount":2,"extremeUnlockCount":2,"sandboxUnlockCount":2})",
         Message("UnlockAllCityAllMode", "all"),
         [](T& t) {
             for (GameMode mode : AchievementModel::CountedModes) {
                 // All eight cities in each counted mode, which does award it. The lines then read
                 // 8/2, as these figures are not capped at the target.
                 t.Unlock(mode, 8);
             }
         },
         true, true, {"null_complete"}, "", {"L1 8/2", "L2 8/2", "L3 8/2", "L4 8/2"}, {true, true, true, true}},
        {"TutorialNotPlayedFallsBack", R"({"id":"tut","type":"FinishMession","TurtorailIsDone":true})",
         Message("FinishMession", "tut"), [](T& t) { t.Record("tut").SetIsCompleteFlag(true); }, false, false, {},
         "新手引导还未完成！", {"L1", "L2", "L3", "L4"}, {}},
        {"TutorialPlayedButHiddenHereIsAwardedAgain", R"({"id":"tut","type":"FinishMession","TurtorailIsDone":true})",
         Message("FinishMession", "tut"),
         [](T& t) {
             Profile::Instance().SetHasPlayedTutorial(true);
             t.Record("tut").SetIsCompleteFlag(true);
             // The record is complete but hidden on this device, so the refresh treats the
             // achievement as new: event, badge and new-achievement state all follow.
             t.Record("tut").SetIsHiddenLocally(true);
         },
         true, true, {"null_complete"}, "新手引导已经完成！", {"L1", "L2", "L3", "L4"}, {}},
        {"ScoreEqualToTheListedOneDoesNotPass",
         R"({"id":"tour","type":"ScoreLimit","citys":"a,b","scores":"500,500"})",
         Message("ScoreLimit", "tour", R"("progressText01":"L1","progressText02":"L2")"),
         [](T&) {
             // Both listed scores are 500. City a's 501 passes and city b's 500 does not, so only
             // the first line is marked and the achievement stays open: a score has to be beaten,
             // not matched.
             Profile& profile = Profile::Instance();
             profile.GetCityProfile("a").GetStatistics(GameMode::CLASSIC).SetMaxTrips(501);
             profile.GetCityProfile("b").GetStatistics(GameMode::CLASSIC).SetMaxTrips(500);
         },
         false, false, {}, "", {"L1", "L2", "", ""}, {true, false, false, false}},
        {"EventAchievementIsNotJudgedOutsideItsPeriod",
         R"({"id":"劳动新干线","type":"ScoreLimit","citys":"a","scores":"1"})",
         Message("ScoreLimit", "劳动新干线"), [](T&) {}, false, false, {}, "", {"L1", "L2", "L3", "L4"}, {}},
    };
    return cases;
}

class AchievementKindTest : public AchievementControllerTest, public ::testing::WithParamInterface<KindCase> {};

// Install comes first because it starts the controller and then drops the recorded plug-in calls;
// the case's own preparation follows, then exactly one refresh. One definition is installed, so it
// is item 0 and the total reads "0/1" or "1/1".
TEST_P(AchievementKindTest, RefreshJudgesTheKind) {
    const KindCase& c = GetParam();
    Install(c.definition, c.message);
    c.prepare(*this);
    Controller().UpdateController();

    const AchievementDefinition* definition = AchievementDatabase::Instance().Item(0);
    ASSERT_NE(definition, nullptr);
    const Achievement& record = Record(definition->Id());
    EXPECT_EQ(record.IsCompleteFlag(), c.complete);
    EXPECT_EQ(Controller().hasNewAchiveComplete, c.fresh);
    EXPECT_EQ(AchievementView::Instance().FindIcon(definition->Id())->badgeShown, c.fresh);
    EXPECT_EQ(TakeEvents(), c.events);
    const AchieveInfoPanelMessage& shown = IconMessage(definition->Id());
    EXPECT_EQ(shown.progressText, c.progressText);
    for (int line = 0; line < 4; ++line) {
        EXPECT_EQ(shown.ProgressLine(line), c.lines[static_cast<std::size_t>(line)]) << "line " << line;
        EXPECT_EQ(shown.ProgressImage(line), c.reached[static_cast<std::size_t>(line)]) << "line " << line;
    }
    EXPECT_EQ(AchievementView::Instance().achievementGetText, std::string(c.complete ? "1" : "0") + "/1");
    EXPECT_EQ(Controller().localCompleteCount, c.complete ? 1 : 0);
}

// The case's name becomes part of the test's name, so it must be unique and made of ASCII letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, AchievementKindTest, ::testing::ValuesIn(KindCases()),
                         [](const ::testing::TestParamInfo<KindCase>& param) { return std::string(param.param.name); });

// Follows one achievement through three refreshes: two modes complete, then the other two along
// with the all-modes award, then nothing new.
TEST_F(AchievementControllerTest, CountModesCompleteOncePerModeAndAllModesOnce) {
    Install(R"({"id":"counted","type":"UNLOCKCOUNT","classicUnlockCount":2,"zenUnlockCount":2,"extremeUnlockCount":2,"sandboxUnlockCount":2})",
            Message("UNLOCKCOUNT", "counted", R"("scoreText":"x")"));
    Unlock(GameMode::CLASSIC, 2);
    Unlock(GameMode::ZEN, 3);
    Controller().UpdateController();
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"cnt_zc_complete", "cnt_kf_complete"}));
    const AchievementModel& model = AchievementModel::Instance();
    // Entry 4, under FAQ, is the all-modes one: it counts completed modes, here classic and zen,
    // so 2 of 4.
    EXPECT_EQ(model.FindModeMessage("counted", 4, GameMode::FAQ)->progressText, "2/4");
    EXPECT_EQ(model.FindModeMessage("counted", 1, GameMode::ZEN)->progressText, "2/2"); // never above the target
    // The reference is kept across the later refreshes, so it relies on the icon staying the same
    // object. Marks 0 to 3 follow the mode order and mark 4 is for all modes.
    V_AchIcon& icon = *AchievementView::Instance().FindIcon("counted");
    EXPECT_EQ(icon.markColors[0], AchievementColors::Classic);
    EXPECT_EQ(icon.markColors[1], AchievementColors::Zen);
    EXPECT_EQ(icon.markColors[2], AchievementColors::UnlitMark);

    Unlock(GameMode::EXTREME, 2);
    Unlock(GameMode::SANDBOX, 2);
    Controller().UpdateController();
    // Classic and zen are not reported again, and the all-modes event follows in the same refresh
    // that completes the last mode.
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"cnt_jx_complete", "cnt_cy_complete", "cnt_all_complete"}));
    EXPECT_TRUE(Record("counted").IsAllModeComplete());
    EXPECT_EQ(icon.markColors[4], AchievementColors::AllModes);

    // Nothing new: no events, and the new-achievement state of the last refresh goes.
    Controller().UpdateController();
    EXPECT_TRUE(TakeEvents().empty());
    EXPECT_FALSE(Controller().hasNewAchiveComplete);
}

TEST_F(AchievementControllerTest, CountModesIgnoreTheHiddenFlag) {
    Install(R"({"id":"counted","type":"UNLOCKCOUNT","classicUnlockCount":1})",
            Message("UNLOCKCOUNT", "counted", R"("scoreText":"x")"));
    Unlock(GameMode::CLASSIC, 1);
    // The mode itself is recorded as complete, and that is what keeps its event from being sent
    // again. The hidden flag does not reopen it, unlike in the tutorial case above.
    Record("counted").SetModeComplete(GameMode::CLASSIC, true);
    Record("counted").SetIsCompleteFlag(true);
    Record("counted").SetIsHiddenLocally(true);
    Controller().UpdateController();
    EXPECT_TRUE(TakeEvents().empty());
    EXPECT_FALSE(Controller().hasNewAchiveComplete);
    EXPECT_EQ(AchievementView::Instance().achievementGetText, "0/1"); // hidden here: not counted
}

// ---- The statistics request ----

class SurpassRequestTest : public AchievementControllerTest {
protected:
    // Sends one request to the test's server and returns when none is in flight. Poll runs on this
    // thread inside the wait. The host setting is put back on return, so it covers the whole
    // exchange. A timeout fails the test but only leaves this helper, and the caller's later lines
    // still run.
    void Post(LoopbackHttpServer& server) {
        ScopedEnvironment host(AchievementController::StatisticsHostSetting, server.BaseAddress().c_str());
        Controller().UploadLoacalSurpass();
        ASSERT_TRUE(WaitFor([&] {
            Controller().Poll();
            return Controller().RequestsInFlight() == 0;
        }));
    }
    // Tries up to 1000 times with 10 ms between tries, so it gives up after roughly ten seconds.
    // The condition is checked before the first sleep, so one already met costs no delay.
    static bool WaitFor(const std::function<bool()>& done) {
        for (int i = 0; i < 1000; ++i) {
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

TEST_F(SurpassRequestTest, PostsTheCountAndShowsTheShareOfPlayersPassed) {
    Install(R"({"id":"tut","type":"FinishMession","TurtorailIsDone":true})", Message("FinishMession", "tut"));
    // Makes the only achievement complete at the refresh below, which is where the achieveNum of 1
    // in the request body comes from.
    Profile::Instance().SetHasPlayedTutorial(true);
    plugin->deviceId = "device-7";
    plugin->channel = "huawei";
    Controller().UpdateController();
    LoopbackHttpServer server(LoopbackHttpServer::Mode::Reply, 200, R"({"code":0,"data":0.4567})");
    // Opened before the request goes out, so that the check for the device id covers what is
    // logged while sending and while reading the reply.
    LogCapture log;
    Post(server);

    ASSERT_EQ(server.Requests().size(), 1u);
    const std::string request = server.Requests()[0];
    EXPECT_EQ(server.RequestLines()[0],
              "POST /addiction/public/index.php/vosk/achievement/voskAchieveScale HTTP/1.1");
    EXPECT_NE(request.find("Content-Type: application/json\r\n"), std::string::npos);
    // The body starts after the blank line that ends the headers, hence the skip of four
    // characters.
    EXPECT_EQ(request.substr(request.find("\r\n\r\n") + 4),
              R"({"userId":"device-7","channelId":"huawei","achieveNum":1})");
    // The share 0.4567 is shown as a percentage.
    EXPECT_EQ(Controller().localSurpass, "45.67");
    EXPECT_TRUE(AchievementView::Instance().surpassShown);
    EXPECT_EQ(AchievementView::Instance().surpassText, "恭喜您超越45.67%的玩家，继续加油！");
    EXPECT_FALSE(log->Contains("device-7")); // the device id is personal
}

TEST_F(SurpassRequestTest, AnUnreadableReplyShowsTheLabelUnchangedAndNoConnectionHidesIt) {
    Install("", "");
    AchievementView& view = AchievementView::Instance();
    // A known figure to start from: after a reply without a usable number, the label must still
    // say 12.
    view.UpdateSurpass("12");
    {
        LoopbackHttpServer server(LoopbackHttpServer::Mode::Reply, 500, R"({"data":"abc"})");
        Post(server);
        EXPECT_TRUE(view.surpassShown);
        EXPECT_EQ(view.surpassText, "恭喜您超越12%的玩家，继续加油！");
    }
    {
        LoopbackHttpServer server(LoopbackHttpServer::Mode::Garbage);
        Post(server);
        EXPECT_FALSE(view.surpassShown);
    }
    ScopedEnvironment none(AchievementController::StatisticsHostSetting, nullptr);
    // Shows the label first, so that its being hidden below can only come from the upload. Without
    // a host setting no request is started, and nothing is in flight even after a poll.
    view.SurpassByWebLockState(true);
    Controller().UploadLoacalSurpass();
    Controller().Poll();
    EXPECT_EQ(Controller().RequestsInFlight(), 0);
    EXPECT_FALSE(view.surpassShown);
}

TEST_F(SurpassRequestTest, AReplyBeyondTheCapIsNotRead) {
    Install("", "");
    // The padding alone is as long as the cap, so the whole reply exceeds it. The valid share sits
    // at the front, so reading even a cut-off part could have produced a figure.
    const std::string huge = R"({"data":0.5,"pad":")" + std::string(AchievementController::MaxReplyBytes, 'x') + "\"}";
    LoopbackHttpServer server(LoopbackHttpServer::Mode::Reply, 200, huge);
    Post(server);
    EXPECT_EQ(Controller().localSurpass, "");
}

// A share becomes a percentage with at most seven significant digits: 0.123456789 gives 12.34568.
// A number written as a string is accepted. Other text, null, a missing member, a top-level array
// and malformed JSON give no figure, and neither does 1e39, which is beyond the range of a float.
TEST(SurpassFigure, ReadsTheDataMemberAsAShare) {
    struct Case {
        const char* reply;
        std::optional<std::string> figure;
    } cases[] = {
        {R"({"data":0.4567})", "45.67"},  {R"({"data":"0.5"})", "50"},  {R"({"data":1})", "100"},
        {R"({"data":0.123456789})", "12.34568"}, {R"({"data":"abc"})", std::nullopt}, {R"({"data":null})", std::nullopt},
        {R"({"other":1})", std::nullopt}, {"[0.5]", std::nullopt},     {"not json", std::nullopt},
        {R"({"data":1e39})", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AchievementController::SurpassFigure(c.reply), c.figure) << c.reply;
    }
}

// Scheme and port are filled in separately: a bare host gets https and 8080, and a setting with a
// scheme but no port still gets 8080. The colons inside a bracketed IPv6 host are not taken for a
// port. No setting gives an empty URL.
TEST(StatisticsUrl, TakesHttpsAndThePortUnlessTheSettingNamesThem) {
    struct Case {
        const char* setting;
        const char* url;
    } cases[] = {
        {nullptr, ""},
        {"stats.example", "https://stats.example:8080/addiction/public/index.php/vosk/achievement/voskAchieveScale"},
        {"http://127.0.0.1:9000", "http://127.0.0.1:9000/addiction/public/index.php/vosk/achievement/voskAchieveScale"},
        {"https://[::1]", "https://[::1]:8080/addiction/public/index.php/vosk/achievement/voskAchieveScale"},
    };
    for (const Case& c : cases) {
        ScopedEnvironment host(AchievementController::StatisticsHostSetting, c.setting);
        EXPECT_EQ(AchievementController::StatisticsUrl(), c.url) << (c.setting ? c.setting : "(none)");
    }
}

} // namespace
