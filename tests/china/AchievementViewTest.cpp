// The edition's achievement panel views: the icons and what a click on one does, the detail panel's layouts by
// kind, and its five mode selectors bound to the icon clicked last.

#include "AchievementPanelTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Drives the achievement icons, detail panel and text model through their singletons and checks
// the resulting public state and the plugin calls recorded. A typical test installs definitions
// and texts as JSON, unlocks cities, lets the controller update, then clicks an icon, which fills
// the panel's message and makes the mode selectors act on that achievement. Layout tests skip the
// icons and hand a message straight to the panel. The shared singletons make order matter: install
// before looking up an icon, and clear the recorded calls before an action whose calls are
// compared exactly.
class AchievementViewTest : public AchievementPanelTest {
protected:
    void SetUp() override {
        AchievementPanelTest::SetUp();
        // The callback captures this fixture and stands in for the real move, so a test can count
        // how often a click asks for the detail panel.
        V_InfoPanel::Instance().moveToInfoPanel = [this] { ++movedToDetail; };
        V_InfoPanel::Instance().OnEnable();
    }
    // Two counted achievements and one score list, each with its texts.
    void InstallTwo() {
        // The thresholds are chosen around one CLASSIC unlock: "first" stands at 1 of 2 and stays
        // open, while "second" and 铁路学徒 stand at 1 of 1 and are reached. The "?" is a placeholder
        // that computed progress replaces, as in "1/1" for "second".
        Install(R"({"id":"first","type":"UNLOCKCOUNT","classicUnlockCount":2,"zenUnlockCount":1},)"
                R"({"id":"second","type":"UNLOCKCOUNT","classicUnlockCount":1,"zenUnlockCount":1},)"
                R"({"id":"铁路学徒","type":"UNLOCKCOUNT","classicUnlockCount":1})",
                R"({"type":"UNLOCKCOUNT","achieveTitleText":"first","scoreText":"x","progressText":"?"},)"
                R"({"type":"UNLOCKCOUNT","achieveTitleText":"second","scoreText":"x","progressText":"?"},)"
                R"({"type":"UNLOCKCOUNT","achieveTitleText":"铁路学徒","progressText":"?"})");
        Unlock(GameMode::CLASSIC, 1);
        AchievementController::Instance().UpdateController();
        // Drops whatever the setup recorded, so exact comparisons see just the calls of the test's
        // own clicks.
        plugin->calls.clear();
    }
    // The id must belong to an installed achievement, because the found pointer is dereferenced
    // directly.
    V_AchIcon& Icon(const std::string& id) { return *AchievementView::Instance().FindIcon(id); }
    int movedToDetail = 0;
};

// Two achievements are new here, yet one click resets the controller's flag as well as the clicked
// icon's badge.
TEST_F(AchievementViewTest, ClickingAnIconOpensItsDetailAndClearsTheNewState) {
    InstallTwo();
    AchievementController& controller = AchievementController::Instance();
    ASSERT_TRUE(controller.hasNewAchiveComplete); // "second" and 铁路学徒 reached CLASSIC
    ASSERT_TRUE(Icon("second").badgeShown);
    Icon("second").OnPointerClick();
    EXPECT_FALSE(controller.hasNewAchiveComplete);
    EXPECT_FALSE(Icon("second").badgeShown);
    EXPECT_EQ(movedToDetail, 1);
    const V_InfoPanel& panel = V_InfoPanel::Instance();
    EXPECT_EQ(panel.message.achieveTitleText, "second");
    EXPECT_EQ(panel.message.progressText, "1/1"); // the CLASSIC table's copy
    EXPECT_EQ(panel.insideIconImage, AchievementView::FallbackSprite); // no such sprite in the atlases
    EXPECT_EQ(plugin->calls, (std::vector<std::string>{
                                 "TDAction(achieveInfo_click, "
                                 R"({"eventKey":["infoPanelClick"],"eventValue":["点击查看成就详情"]}))"}));
}

TEST_F(AchievementViewTest, SelectorsActOnTheIconClickedLast) {
    InstallTwo();
    V_InfoPanel& panel = V_InfoPanel::Instance();
    Icon("first").OnPointerClick();
    Icon("second").OnPointerClick();
    // Closing and reopening must not lose the binding: the selectors still have to act on "second"
    // afterwards, not on "first".
    panel.ClosePanel();
    panel.OpenPanel();
    plugin->calls.clear();

    panel.zenModeSelector.OnPointerClick();
    EXPECT_EQ(panel.message.achieveTitleText, "second");
    EXPECT_EQ(panel.message.progressText, "0/1"); // ZEN: no city unlocked
    EXPECT_EQ(panel.zenModeSelector.color, AchievementColors::Zen);
    EXPECT_EQ(panel.classicModeSelector.color, AchievementColors::SelectorAtRest);
    // The scale is animated by Update and not by the click, so elapsed time is fed in by hand
    // below: 0.1 gives partial growth, and a further 0.2 reaches the full 1.2.
    EXPECT_EQ(panel.classicModeSelector.scale, 1.0f);
    panel.Update(0.1f);
    EXPECT_GT(panel.zenModeSelector.scale, 1.0f);
    panel.Update(0.2f);
    EXPECT_FLOAT_EQ(panel.zenModeSelector.scale, 1.2f);
    EXPECT_EQ(plugin->calls,
              (std::vector<std::string>{"TDAction(achieveInfo_mode_click, "
                                        R"({"eventKey":["kaifang"],"eventValue":["成就信息切换为开放模式"]}))"}));

    // The order of rows matters. "all" changes the progress to "1/4" and CLASSIC sets it back to
    // "1/1"; the extreme row then expects that text to be left over, so placed directly after
    // "all" it would see "1/4".
    struct Case {
        V_MiniAch* selector;
        const char* progress;
        const char* key;
    } cases[] = {{&panel.allModeSelector, "1/4", "all"},
                 {&panel.classicModeSelector, "1/1", "zhengchang"},
                 {&panel.extremeModeSelector, "1/1", "jixian"}, // no EXTREME table: the texts stay
                 {&panel.sandboxModeSelector, "1/1", "chuangyi"}};
    for (const Case& c : cases) {
        plugin->calls.clear();
        c.selector->OnPointerClick();
        EXPECT_EQ(panel.message.progressText, c.progress) << c.key;
        ASSERT_EQ(plugin->calls.size(), 1u);
        // Brackets and quotes are part of the search, so the key must be the sole entry of its
        // array, as in ["all"].
        EXPECT_NE(plugin->calls[0].find(std::string("[\"") + c.key + "\"]"), std::string::npos) << plugin->calls[0];
    }
}

TEST_F(AchievementViewTest, TheApprenticeShowsNoMarksNoSelectorsAndItsOwnPicture) {
    // Answers every path with the same three sprites, so lookups succeed without real atlas
    // resources. The names show the two naming rules: 铁路学徒 uses its bare id, while "first" uses
    // its id followed by "04".
    AchievementView::InstallAtlasLoader([](const std::string& path) {
        return std::optional<AchievementAtlas>(AchievementAtlas{path, {"铁路学徒", "first04", "规划师"}});
    });
    InstallTwo();
    EXPECT_FALSE(Icon("铁路学徒").marksShown);
    EXPECT_TRUE(Icon("first").marksShown);
    Icon("铁路学徒").OnPointerClick();
    const V_InfoPanel& panel = V_InfoPanel::Instance();
    EXPECT_EQ(panel.insideIconImage, "铁路学徒");
    for (const V_MiniAch* selector : panel.selectorList) {
        EXPECT_FALSE(selector->shown);
    }
    // Clicking an ordinary icon after the apprentice proves that the selectors come back and do
    // not stay hidden.
    Icon("first").OnPointerClick();
    EXPECT_EQ(panel.insideIconImage, "first04");
    for (const V_MiniAch* selector : panel.selectorList) {
        EXPECT_TRUE(selector->shown);
    }
}

TEST_F(AchievementViewTest, TheDetailLayoutFollowsTheKind) {
    V_InfoPanel& panel = V_InfoPanel::Instance();
    struct Case {
        const char* type;
        bool block;
        bool selectors;
        Color32 panelColor;
        float top;
    } cases[] = {
        {"ScoreLimit", true, false, AchievementColors::PanelOther, 80.0f},
        {"UnlockAllCityAnyMode", true, false, AchievementColors::PanelOther, 80.0f},
        {"UNLOCKCOUNT", false, true, AchievementColors::PanelUnlockCount, 0.0f},
        {"FinishMession", false, false, AchievementColors::PanelOther, 0.0f},
    };
    // The rows share one panel, so each must also undo the one before: UNLOCKCOUNT follows a block
    // layout and has to hide the block and bring the top from 80 back to 0.
    for (const Case& c : cases) {
        AchieveInfoPanelMessage message;
        message.type = c.type;
        message.progressText01 = "one";
        message.progressText02 = "two";
        message.progressImage02 = true;
        panel.LoadMessageFromModel(message);
        EXPECT_EQ(panel.blockShown, c.block) << c.type;
        EXPECT_EQ(panel.singleLineShown, !c.block) << c.type;
        EXPECT_EQ(panel.allModeSelector.shown, c.selectors) << c.type;
        EXPECT_EQ(panel.panelColor, c.panelColor) << c.type;
        EXPECT_EQ(panel.rightLayoutTop, c.top) << c.type;
        if (c.block) {
            EXPECT_EQ(panel.blockLineShown, (std::array<bool, 4>{true, true, false, false})) << c.type;
            EXPECT_EQ(panel.blockLineColor[0], AchievementColors::LineOpen);
            EXPECT_EQ(panel.blockLineColor[1], AchievementColors::LineReached);
        }
    }
    // An unknown kind only changes the texts.
    AchieveInfoPanelMessage other;
    other.type = "Score";
    other.achieveTitleText = "t";
    panel.LoadMessageFromModel(other);
    EXPECT_EQ(panel.message.achieveTitleText, "t");
    // The preceding FinishMession row left the block hidden, and an unknown kind keeps that
    // layout.
    EXPECT_FALSE(panel.blockShown);
}

TEST_F(AchievementViewTest, LightingAnIconWithoutModeTablesChangesNoMark) {
    Install(R"({"id":"tut","type":"FinishMession"})", R"({"type":"FinishMession","achieveTitleText":"tut"})");
    V_AchIcon& icon = Icon("tut");
    // Taken before the update, so the comparison below shows that lighting the picture and label
    // left the marks alone.
    const auto marks = icon.markColors;
    icon.UpdateAchIcon(GameMode::ZEN);
    EXPECT_EQ(icon.achImageColor, AchievementColors::LitPicture);
    EXPECT_EQ(icon.achImageTextColor, AchievementColors::LitLabel);
    EXPECT_EQ(icon.markColors, marks);
    EXPECT_FALSE(icon.marksShown);
}

// ---- The model ----

TEST_F(AchievementViewTest, MessagesReadTheirFieldsAndSkipWhatIsNoObject) {
    // "Explorer" has a translation and is found under the Chinese title; "Stays" has no entry and
    // keeps its own.
    PellwickTable table;
    table.Add("Explorer", "探索者");
    PellwickTool::SetAchievementEnToChDic(table);
    LogCapture log;
    AchievementModel& model = AchievementModel::Instance();
    // The bare 7 is entry 1 counting from zero, which is the number in the logged line. The entry
    // after it must still load, so one bad element does not end the loop.
    model.LoadAchieveFromText(
        R"({"achieve":[{"type":"UNLOCKCOUNT","achieveTitleText":"Explorer","scoreText":"s","progressImage01":true,)"
        R"("progressImage02":1,"progressImage03":"true"},7,{"achieveTitleText":"Stays","conditionText":"c"}]})");
    EXPECT_TRUE(log->Contains("AchievementDatabase: Failed to load achievement 1."));
    ASSERT_NE(model.FindMessage("探索者"), nullptr);
    const AchieveInfoPanelMessage& explorer = *model.FindMessage("探索者");
    EXPECT_TRUE(explorer.progressImage01);
    EXPECT_FALSE(explorer.progressImage02); // only the JSON value true
    EXPECT_FALSE(explorer.progressImage03);
    ASSERT_NE(model.FindMessage("Stays"), nullptr);
    EXPECT_EQ(model.FindMessage("Stays")->conditionText, "c");
    EXPECT_EQ(model.AchieveID(), (std::vector<std::string>{"探索者"})); // only the one with a score text
}

TEST_F(AchievementViewTest, TheCountedCitiesLeaveOutTheDragonBoat) {
    // The rename comes before GenerateUnlockDic, which builds the counted names: 8 unlocked cities
    // less the dragon boat give 7.
    cities[3]->SetCacheId("DragonBoat");
    Unlock(GameMode::CLASSIC, 8);
    AchievementModel& model = AchievementModel::Instance();
    model.GenerateUnlockDic();
    EXPECT_EQ(model.CityNames().size(), 7u);
    EXPECT_EQ(model.ClassicUnlockCount(), 7);
    EXPECT_EQ(model.ZenUnlockCount(), 0);
}

// Uses no fixture, so it saves and restores the shared translation table and resets the model
// itself.
TEST(AchievementViewResources, TheShippedTextsCarryTheEditionsChineseTitles) {
    GlobalStateGuard guard;
    const PellwickTable previous = PellwickTool::AchievementEnToChDic();
    ASSERT_TRUE(PellwickTool::GetAchievementIdEnToChTranslate());
    // Starts from an empty model, since the exact title list below would fail on messages left by
    // an earlier load.
    AchievementModel::ResetInstance();
    AchievementModel& model = AchievementModel::Instance();
    model.LoadAchieveFromResources();
    EXPECT_EQ(model.Titles(),
              (std::vector<std::string>{"环游世界", "新手上路", "探索者", "总规划师", "规划师", "全能选手"}));
    EXPECT_EQ(model.AchieveID(), (std::vector<std::string>{"探索者"}));
    // Discards the shipped texts so that later tests in the process do not find them in the shared
    // model.
    AchievementModel::ResetInstance();
    PellwickTool::SetAchievementEnToChDic(previous);
}

} // namespace
