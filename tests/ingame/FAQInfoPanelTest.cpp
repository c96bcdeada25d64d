// The help panel on the shared help game: its page dots and arrows with their keys, the swipe between pages
// (docking on a neighbour, springing back to the centre, the buttons while it runs), the end of the overcrowding
// page's demonstration, and the help game that every panel shares.

#include "ingame/FAQInfoPanel.h"

#include "TestSupport.h"
#include "cityview/CityLayer.h"
#include "content/ThemeDatabase.h"
#include "content/UIConstants.h"
#include "engine/Engine.h"
#include "engine/TweenManager.h"
#include "ingame/FAQBook.h"
#include "ingame/FAQSelectButton.h"
#include "music/AudioSystem.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/Station.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/common/TimeScale.h"
#include "ui/ButtonContext.h"
#include "ui/IconButton.h"
#include "ui/ScrollPanel.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Runs a real FAQInfoPanel over the static help game, turning pages through key presses, button
// clicks and hand-raised scroll signals. A swipe is played in the order the panel expects: DragTo
// for the movement, OnDock for the snap point reached, then OnScrollEnd, which puts the new page
// in place. Step stands for one frame and does not move the engine's realtime, so a test that
// needs that clock advances it itself. The clock, input, tweens, handled keys and help game
// outlive a single test, so TearDown resets or releases them.
class FAQInfoPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ThemeDatabase::Instance().Load();
        savedRealtime = Engine::Get().Time().RealtimeSinceStartup();
        // A fixed start time keeps the tests independent of how long the process has already been
        // running.
        Engine::Get().Time().SetRealtime(100.0);
        hub.Start(false);
        panel = std::make_unique<FAQInfoPanel>(nullptr, layer, Vector2(900.0f, 1300.0f));
        ASSERT_NE(FAQInfoPanel::HelpGame(), nullptr);
    }
    void TearDown() override {
        // The panel must go first, because ReleaseHelpGame refuses while a panel is alive.
        panel.reset();
        FAQInfoPanel::ReleaseHelpGame();
        TweenManager::Instance().StopAll();
        Engine::Get().Input() = EngineInput();
        ButtonContext::ClearHandledKeys();
        Engine::Get().Time().SetRealtime(savedRealtime);
    }

    // One frame of 1/30 s: the panel, the tweens, and the frame's end.
    void Step() {
        const TimeInterval frame(1.0f / 30.0f, TimeScale::Single);
        panel->Update(frame);
        TweenManager::Instance().Update(frame.Delta());
        // Handled keys and input edges last one frame; left in place, they would carry over into
        // the next Step.
        ButtonContext::ClearHandledKeys();
        Engine::Get().Input().BeginFrame();
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) {
            Step();
        }
    }
    void Press(KeyCode key) {
        Engine::Get().Input().KeyDown(key);
        Step();
        Engine::Get().Input().KeyUp(key);
        // The extra frame with the key up separates presses, so LeftArrow twice in a row turns two
        // pages.
        Step();
    }
    int Page() const { return panel->Book().CurrentPageIndex(); }
    Game& HelpGame() const { return *FAQInfoPanel::HelpGame(); }
    // The scroll panel as a drag would move it: its position signal for a local x along the track.
    void DragTo(float x) {
        // The signal is raised directly, with no touch behind it, and the scroll panel works out
        // the percentage itself so that it agrees with the position.
        ScrollPanel& scroll = panel->Scroll();
        const Vector2 local(x, 0.0f);
        scroll.SignalPosition.Raise(local, scroll.LocalScrollPercentage(local), true);
    }

    // Members are destroyed in reverse order, so the panel would go before the layer it was given,
    // and the guard goes last.
    GlobalStateGuard guard;
    AudioSystem hub;
    GameLayer layer;
    std::unique_ptr<FAQInfoPanel> panel;
    double savedRealtime = 0.0;
};

TEST_F(FAQInfoPanelTest, TheKeysAndArrowsTurnPagesBothWaysAndTheDotOfThePageShownIsBlack) {
    struct Case {
        KeyCode key;
        int page;
    };
    // The cases form one walk from page 0, each starting where the last one ended. Space turns
    // forward like RightArrow, and the walk crosses the wrap between 0 and 7 in both directions.
    const Case cases[] = {
        {KeyCode::RightArrow, 1}, {KeyCode::Space, 2}, {KeyCode::LeftArrow, 1}, {KeyCode::LeftArrow, 0},
        {KeyCode::LeftArrow, 7},  {KeyCode::Space, 0}, {KeyCode::LeftArrow, 7}, {KeyCode::RightArrow, 0},
    };
    const Color32 black = UI::Constants::BLACK.GetColor(nullptr);
    const Color32 grey = UI::Constants::GREY.GetColor(nullptr);
    for (const Case& c : cases) {
        // The page check that follows is an ASSERT because one wrong page would make the later
        // cases fail too.
        Press(c.key);
        ASSERT_EQ(Page(), c.page) << static_cast<int>(c.key);
        EXPECT_EQ(panel->CurrentPagePanel(), panel->Book().CurrentPagePanel());
        for (int i = 0; i < FAQBook::TotalPageCount; ++i) {
            const FAQSelectButton& dot = panel->SelectButton(i);
            EXPECT_EQ(dot.IsSelected(), i == c.page) << i;
            EXPECT_EQ(dot.DotColor(), i == c.page ? black : grey) << i;
        }
    }
    // A page's dot opens it; the arrow buttons turn the page as their keys do.
    panel->SelectButton(5).Click();
    EXPECT_EQ(Page(), 5);
    panel->RightButton().Click();
    EXPECT_EQ(Page(), 6);
    panel->LeftButton().Click();
    EXPECT_EQ(Page(), 5);
}

TEST_F(FAQInfoPanelTest, ASwipeThatDocksOnTheNextPageSelectsItAndReCentresWhenTheScrollEnds) {
    Panel* first = panel->CurrentPagePanel();
    DragTo(200.0f);
    EXPECT_FALSE(panel->ButtonsEnabled());
    EXPECT_FALSE(panel->SelectButton(3).IsEnabled());
    // The pages move against the drag and sit 430 apart: at 200 the current page is at -200 and
    // the next at -200 + 430 = 230. At -100 the previous page is at 100 - 430 = -330.
    EXPECT_EQ(first->x(), -200.0f);
    ASSERT_EQ(panel->FollowingPagePanel(), panel->Book().GetPanel(1));
    EXPECT_EQ(panel->FollowingPagePanel()->x(), 230.0f);
    EXPECT_EQ(panel->FollowingPagePanel()->container(), panel.get());
    // |0.732 - 0.5| x 2 x 255, truncated.
    EXPECT_EQ(panel->FollowingPagePanel()->alpha(), 118);
    // The two pages cross-fade, so their alphas add up to 255: 118 for the incoming page leaves
    // 137 for this one.
    EXPECT_EQ(first->alpha(), 255 - 118);

    // An arrow tapped meanwhile does nothing.
    panel->RightButton().Click();
    EXPECT_EQ(Page(), 0);

    // Turning the swipe round brings the previous page in instead.
    DragTo(-100.0f);
    ASSERT_EQ(panel->FollowingPagePanel(), panel->Book().GetPanel(7));
    EXPECT_EQ(panel->FollowingPagePanel()->x(), -330.0f);
    // The neighbour from the other side is taken out when the swipe turns, so only one page
    // follows the current one.
    EXPECT_EQ(panel->Book().GetPanel(1)->container(), nullptr);
    DragTo(420.0f);
    EXPECT_EQ(panel->FollowingPagePanel(), panel->Book().GetPanel(1));

    // Snap points run 0 for the previous page, 1 for the centre and 2 for the next. Docking
    // changes the page index and the dot at once, but the panels are exchanged only in
    // OnScrollEnd.
    panel->OnDock(2);
    EXPECT_TRUE(panel->HasDocked());
    EXPECT_EQ(Page(), 1);
    EXPECT_TRUE(panel->SelectButton(1).IsSelected());
    EXPECT_EQ(panel->CurrentPagePanel(), first) << "the panel is set up only when the scroll ends";
    panel->OnScrollEnd(true);
    EXPECT_FALSE(panel->HasDocked());
    EXPECT_TRUE(panel->ButtonsEnabled());
    EXPECT_TRUE(panel->SelectButton(3).IsEnabled());
    EXPECT_EQ(panel->CurrentPagePanel(), panel->Book().GetPanel(1));
    EXPECT_EQ(panel->CurrentPagePanel()->x(), 0.0f);
    EXPECT_EQ(panel->CurrentPagePanel()->alpha(), 255);
    EXPECT_EQ(panel->FollowingPagePanel(), nullptr);
    EXPECT_EQ(first->container(), nullptr);
    // The track is centred again as well, so the next swipe starts from the middle with a
    // neighbour on either side.
    EXPECT_NEAR(panel->Scroll().LocalToTouch({0.0f, 0.0f}).x, panel->Scroll().LogicalPosition().x, 1e-4f);
}

TEST_F(FAQInfoPanelTest, ASwipeBackToTheCentreOrOntoTheFirstSnapPointEndsWhereItShould) {
    DragTo(-150.0f);
    // Docking on the centre isn't a page change, so HasDocked stays false and ending the scroll
    // only restores the page and its buttons.
    panel->OnDock(1);
    EXPECT_FALSE(panel->HasDocked());
    panel->OnScrollEnd(true);
    EXPECT_EQ(Page(), 0);
    EXPECT_TRUE(panel->ButtonsEnabled());

    DragTo(-400.0f);
    // From page 0 the previous page wraps to 7; if the repeated call counted too, the page would
    // end up at 6.
    panel->OnDock(0);
    panel->OnDock(0); // a second docking before the end changes nothing
    panel->OnScrollEnd(false);
    EXPECT_EQ(Page(), 7);
    EXPECT_EQ(panel->CurrentPagePanel(), panel->Book().GetPanel(7));
    panel->RightButton().Click();
    EXPECT_EQ(Page(), 0);
}

TEST_F(FAQInfoPanelTest, TheOvercrowdingDemonstrationEndsOnTheFirstPageWithOvercrowdingForbidden) {
    Game& game = HelpGame();
    game.GetCity().ActivateAllStations();
    panel->SelectPage(7, true);
    // The page's entry action needs a few frames to run before overcrowding is allowed.
    Steps(3);
    ASSERT_TRUE(game.CanStationsOvercrowd);
    Station& first = *game.GetCity().GetStation(0);
    // The game finds an overcrowded station on an hour; the panel answers it in its next update.
    for (int i = 0; i < 4000 && game.GetOvercrowdedStation() == nullptr; ++i) {
        Step();
        // SetUp pinned the realtime at 100 and Step leaves it there, so the loop moves it, and the
        // audio hub, by the same 1/30 s.
        Engine::Get().Time().SetRealtime(Engine::Get().Time().RealtimeSinceStartup() + 1.0 / 30.0);
        hub.Update(1.0f / 30.0f);
        // Once the panel has answered, the overcrowded station is null again and the loop
        // condition alone would run on. Leaving before the top-up below also keeps the cleared
        // station empty for the final count.
        if (Page() != 7) {
            break;
        }
        // One passenger a frame, up to 40, keeps the station crowded until the game notices it.
        if (first.PeepCount() < 40) {
            first.AddRandomPeep(true);
        }
    }
    EXPECT_EQ(Page(), 0);
    EXPECT_FALSE(game.CanStationsOvercrowd);
    EXPECT_EQ(game.GetOvercrowdedStation(), nullptr);
    EXPECT_FALSE(first.HasOvercrowded());
    EXPECT_EQ(first.PeepCount(), 0);
}

TEST_F(FAQInfoPanelTest, ASecondPanelSharesTheHelpGameWhichGoesOnlyWithTheLastPanel) {
    Game* shared = &HelpGame();
    // Declared outside the block so that the layer outlives the second panel, which has the city
    // in it.
    GameLayer other;
    {
        FAQInfoPanel second(nullptr, other, Vector2(1000.0f, 1200.0f));
        EXPECT_EQ(FAQInfoPanel::HelpGame(), shared);
        EXPECT_EQ(FAQInfoPanel::LivePanelCount(), 2);
        EXPECT_EQ(shared->GetCity().GetCityLayer().container(), &other);
        panel->ShowCity();
        EXPECT_EQ(shared->GetCity().GetCityLayer().container(), &layer);
        // The city goes back to the second panel's layer, so that panel is the one showing it when
        // the block destroys it.
        second.ShowCity();
    }
    EXPECT_EQ(shared->GetCity().GetCityLayer().container(), nullptr) << "the panel that went took the city out";
    LogCapture log;
    // The first panel is still alive, so the call must leave the game in place and only log the
    // refusal.
    FAQInfoPanel::ReleaseHelpGame();
    EXPECT_EQ(FAQInfoPanel::HelpGame(), shared) << "refused while a panel is alive";
    EXPECT_TRUE(log->Contains("FAQInfoPanel: The help game stays while 1 help panels use it."));
}

} // namespace
