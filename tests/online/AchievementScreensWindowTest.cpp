// The achievement screens in the real host, walked with SDL mouse and key events pushed between frames: the city
// screen's achievement button, a pick on the list and Play into a game with it as the challenge; in the game, Tab
// opens the overlay to switch to another challenge and to abandon it; earning the challenge opens the completion
// screen, which Escape closes. Pictures of the list, the overlay and the completion screen are compared with the
// stored ones at 16:9 and at 4:3.

#include "ImageCompare.h"
#include "menus/MenuWindowTest.h"
#include "SeededRandom.h"
#include "TestSupport.h"
#include "app/Main.h"
#include "cityview/CityLayer.h"
#include "content/AchievementDatabase.h"
#include "content/AchievementDefinition.h"
#include "content/CityDatabase.h"
#include "content/CityDefinition.h"
#include "engine/Storage.h"
#include "content/GameScreen.h"
#include "ingame/InGameScreenFactory.h"
#include "menus/CityScreen.h"
#include "menus/HomeScreen.h"
#include "menus/IMenuCity.h"
#include "online/achievements/AchievementScreen.h"
#include "online/achievements/InGameAchievementScreens.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "ui/IconCircleButton.h"
#include "ui/Label.h"
#include "ui/LabelButton.h"
#include "ui/OutlineIconCheckbox.h"
#include "ui/Panel.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Drives the host through its window, with helpers that find a control, click it and tell when a
// screen has settled. The game helpers look up main and its current game afresh on each call, so
// they can be polled before a game exists as well as during one.
class AchievementScreensWindowTest : public MenuWindowTest {
protected:
    // London's three achievements: a score to reach, one the profile already holds, one whose limit (five lines at
    // least) a new game breaks as soon as it counts its lines.
    void AddAchievements() {
        AchievementDatabase& database = AchievementDatabase::Instance();
        // The goal is a single point so that one IncreaseScore in Walk is enough to earn it, while
        // london2's 1500 stays out of reach and can serve as the challenge to switch to.
        AchievementDefinition score("london1", "london", AchievementType::Score, 1, 0, {});
        score.SetIconId("PASSENGER");
        database.Add(std::move(score));
        AchievementDefinition crossings("london2", "london", AchievementType::Score, 1500, 0,
                                        {AchievementRestrictionDefinition(RestrictionType::Crossing,
                                                                          RestrictionScope::Global, 2)});
        crossings.SetIconId("CROSSING");
        database.Add(std::move(crossings));
        AchievementDefinition lines(
            "london3", "london", AchievementType::Score, 700, 0,
            {AchievementRestrictionDefinition(RestrictionType::Line, RestrictionScope::Global, 5, -1)});
        lines.SetIconId("LINE");
        database.Add(std::move(lines));
    }
    const AchievementDefinition* Definition(const char* id) { return AchievementDatabase::Instance().Item(id); }

    void ClickBox(OutlineIconCheckbox& box) {
        // The click lands on the middle of the box. The pointer then goes to the corner at 2,2 so
        // that it does not rest on the control in later steps and pictures, and two frames let the
        // click and the move take effect.
        Click(Centre(box, box.Dimensions()), 1, 2);
        Motion({2, 2});
        Frames(2);
    }
    void ClickButton(LabelButton& button) {
        Click(Centre(button, button.Dimensions()), 1, 2);
        Motion({2, 2});
        Frames(2);
    }
    // The checkbox of `id` on a built list.
    template <typename Screen> OutlineIconCheckbox* BoxOf(Screen& screen, const char* id) {
        // Rows are matched by index: buttons[i] belongs to the achievement at shown[i]. The loop
        // stops at the shorter of the two, so a list that is not fully built is not read past its
        // end. Both the menu screen and the in-game overlay offer these two accessors, hence the
        // template.
        const auto& shown = screen.AchievementsForCity();
        for (std::size_t i = 0; i < shown.size() && i < screen.List().buttons.size(); ++i) {
            if (shown[i]->Id() == id) {
                return screen.List().buttons[i];
            }
        }
        // ADD_FAILURE marks the test as failed without ending it, so a null goes back to the
        // caller.
        ADD_FAILURE() << id << " is not on the list";
        return nullptr;
    }
    Game* CurrentGame() const { return main ? main->CurrentGame() : nullptr; }
    template <typename T> T* Overlay(GameScreen slot) const {
        Game* g = CurrentGame();
        // Gives null when there is no game, when the slot holds no screen, or when the screen
        // there is not a T, so callers assert on the result before using it.
        return g ? dynamic_cast<T*>(InGameScreenFactory::ScreenIn(*g, slot)) : nullptr;
    }
    bool Showing(GameScreen slot) const {
        Game* g = CurrentGame();
        // The slot being current is not enough: while a screen change is still scheduled this
        // stays false, so waiting on it also waits out the change. With GameScreen::None it tells
        // that an overlay has finished closing.
        return g && g->Screen() == slot && !g->IsScreenChangeScheduled();
    }

    // The whole walk in a window of that size; the pictures get `suffix`.
    void Walk(int windowWidth, int windowHeight, const std::string& suffix) {
        // The achievements go in before the host starts, so London already has its three when the
        // menus are first shown.
        AddAchievements();
        AppWindowOptions options;
        options.width = windowWidth;
        options.height = windowHeight;
        options.city.clear();
        StartApp(options);
        // A skip or a fatal failure inside StartApp returns only from StartApp itself, so it has
        // to be tested here before anything touches the menus.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        Profile::Instance().SetIsSkippingTransitions(true);
        Profile::Instance().SetHasPlayedTutorial(true);
        Profile::Instance().SetGameMode(GameMode::CLASSIC);
        // This one completion is what the single tick in the list below comes from.
        Profile::Instance().CompleteAchievement("london2", false, true);
        ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Home); }, 900));
        Frames(10);
        auto* home = dynamic_cast<HomeScreen*>(GetMenu().HomeScreen());
        ASSERT_NE(home, nullptr);
        ClickButton(*home->PlayButton());
        ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::City); }, 600));
        Frames(20);
        auto* cities = dynamic_cast<CityScreen*>(GetMenu().GetScreen(MenuOption::City));
        ASSERT_NE(cities, nullptr);
        // Nothing in the walk picks a city, so London has to be the one the screen selects by
        // itself; the rest of the walk relies on its achievements.
        ASSERT_EQ(cities->Selection()->Id(), "london");
        ASSERT_TRUE(cities->AchievementButton()->IsEnabled()) << "london has achievements and the slot a screen";

        // The achievement button (A) leads to the list of London's achievements.
        Key(SDLK_a);
        ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Achievement); }, 600));
        Frames(30);
        auto* list = dynamic_cast<AchievementScreen*>(GetMenu().GetScreen(MenuOption::Achievement));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->List().buttons.size(), 3u);
        EXPECT_EQ(list->List().marks.size(), 1u) << "the tick of the one the profile holds";
        EXPECT_FALSE(list->PlayButton()->IsEnabled()) << "nothing picked yet";
        // Trains in the city behind the menu would stand somewhere else from run to run, so their
        // layer is hidden and one more frame is drawn before the picture is taken.
        GetMenu().GetCity().GetCity().GetCityLayer().TrainLayer().SetIsVisible(false);
        Frames(1);
        EXPECT_MATCHES_STORED_IMAGE(Capture(), "achievement_list_" + suffix);

        // A pick ticks one and dims the others; tapping it again keeps it ticked.
        OutlineIconCheckbox* first = BoxOf(*list, "london1");
        ASSERT_NE(first, nullptr);
        ClickBox(*first);
        ClickBox(*first);
        Frames(20);
        EXPECT_TRUE(first->IsChecked());
        EXPECT_EQ(list->SelectedAchievement(), Definition("london1"));
        EXPECT_TRUE(list->PlayButton()->IsEnabled());
        for (std::size_t i = 0; i < list->List().labels.size(); ++i) {
            // Labels and buttons share their index, so the label of the ticked box must be fully
            // opaque at 255 and the other two must have the dim value.
            const bool chosen = list->List().buttons[i] == first;
            EXPECT_EQ(list->List().labels[i]->Opacity(), chosen ? 255 : AchievementScreen::DIM_LABEL_OPACITY);
        }

        // Play starts London with it as the challenge.
        Key(SDLK_RETURN);
        // Up to 480 frames are allowed for the game to load. Both conditions are needed, because
        // the next line dereferences the game.
        ASSERT_TRUE(FramesUntil([&] { return main->IsInGame() && CurrentGame(); }, 60 * 8));
        // Taken once and used to the end of the walk: switching, abandoning and completing the
        // challenge all happen within this same game, with no restart in between.
        Game& challenged = *CurrentGame();
        EXPECT_EQ(challenged.GetCity().Definition().Id(), "london");
        EXPECT_EQ(challenged.ActiveAchievementModeDefinition(), Definition("london1"));
        Frames(60);
        // A new game has counted nothing yet, so no limit stands broken; resuming from a pause counts what is
        // built, and the no lines of a fresh London break london3's five at least.
        EXPECT_TRUE(challenged.CheckIfAchievementCanBeCompleted(*Definition("london3"))) << "nothing counted yet";
        // Each change of the pause state gets two frames, so that the game has updated in that
        // state before the next step or check.
        challenged.SetIsPaused(true);
        Frames(2);
        challenged.SetIsPaused(false);
        Frames(2);
        EXPECT_FALSE(challenged.CheckIfAchievementCanBeCompleted(*Definition("london3"))) << "no lines counted";

        // Tab opens the overlay: the challenge ticked, the broken one crossed and disabled.
        Key(SDLK_TAB);
        ASSERT_TRUE(FramesUntil([&] { return Showing(GameScreen::Achievement); }, 120));
        Frames(40);
        auto* overlay = Overlay<InGameAchievementScreen>(GameScreen::Achievement);
        ASSERT_NE(overlay, nullptr);
        // Opening the overlay pauses the game by itself; the walk had unpaused it just before.
        EXPECT_TRUE(challenged.IsPaused());
        EXPECT_TRUE(BoxOf(*overlay, "london1")->IsChecked());
        EXPECT_FALSE(BoxOf(*overlay, "london3")->IsEnabled()) << "its limit is already broken";
        EXPECT_TRUE(BoxOf(*overlay, "london2")->IsEnabled());
        EXPECT_TRUE(overlay->AbandonButton()->IsEnabled());
        ASSERT_NE(overlay->BackButton(), nullptr);
        const SDL_Point back = Centre(*overlay->BackPanel(), overlay->BackPanel()->Dimensions());
        // The middle of the arrow must fall in the window's top left quarter by each side: at 800
        // by 450 that is x below 200 and y below 112, at 640 by 480 x below 160 and y below 120.
        EXPECT_TRUE(back.x > 0 && back.x < windowWidth / 4 && back.y > 0 && back.y < windowHeight / 4)
            << "the back arrow stands in the top left corner, at " << back.x << "," << back.y;
        EXPECT_MATCHES_STORED_IMAGE(Capture(), "achievement_overlay_" + suffix);

        // Switch: another pick and Play.
        ClickBox(*BoxOf(*overlay, "london2"));
        // Play in the overlay does not start a new game: the overlay closes and the running game
        // carries the new challenge, as the check on the same game object shows.
        ClickButton(*overlay->PlayButton());
        ASSERT_TRUE(FramesUntil([&] { return Showing(GameScreen::None); }, 120));
        EXPECT_EQ(challenged.ActiveAchievementModeDefinition(), Definition("london2"));

        // Abandon: no challenge, and the game runs.
        Frames(30);
        Key(SDLK_TAB);
        ASSERT_TRUE(FramesUntil([&] { return Showing(GameScreen::Achievement); }, 120));
        Frames(30);
        // The overlay is looked up again for each opening instead of keeping the pointer from the
        // one before, so the walk does not depend on the screen object surviving its closing.
        overlay = Overlay<InGameAchievementScreen>(GameScreen::Achievement);
        ASSERT_NE(overlay, nullptr);
        ClickButton(*overlay->AbandonButton());
        ASSERT_TRUE(FramesUntil([&] { return Showing(GameScreen::None); }, 120));
        EXPECT_EQ(challenged.ActiveAchievementModeDefinition(), nullptr);
        EXPECT_FALSE(challenged.IsPaused());

        // With the score challenge again, the first point earns it and the completion screen opens.
        Frames(30);
        // Opened straight through the game this time; the Tab route has been walked twice already.
        challenged.SetScreen(GameScreen::Achievement);
        ASSERT_TRUE(FramesUntil([&] { return Showing(GameScreen::Achievement); }, 120));
        Frames(30);
        overlay = Overlay<InGameAchievementScreen>(GameScreen::Achievement);
        ASSERT_NE(overlay, nullptr);
        EXPECT_FALSE(overlay->AbandonButton()->IsEnabled()) << "no challenge: nothing to abandon";
        ClickBox(*BoxOf(*overlay, "london1"));
        // The tick alone enables Abandon, before Return has played the pick.
        EXPECT_TRUE(overlay->AbandonButton()->IsEnabled());
        Key(SDLK_RETURN);
        ASSERT_TRUE(FramesUntil([&] { return Showing(GameScreen::None); }, 120));
        ASSERT_EQ(challenged.ActiveAchievementModeDefinition(), Definition("london1"));
        // The game must be running for the point to count towards the walk's next screen, so the
        // pause is lifted explicitly. The goal is 1, so the single point that follows meets it.
        challenged.SetIsPaused(false);
        challenged.IncreaseScore();
        ASSERT_TRUE(FramesUntil([&] { return Showing(GameScreen::CompletedChallenge); }, 120));
        Frames(40);
        auto* completed = Overlay<CompletedAchievementScreen>(GameScreen::CompletedChallenge);
        ASSERT_NE(completed, nullptr);
        ASSERT_EQ(completed->List().buttons.size(), 1u);
        EXPECT_TRUE(completed->List().buttons[0]->IsLocked());
        // The earned achievement must also be in the profile, not just on the screen; the false
        // leaves hidden ones out of the answer.
        EXPECT_TRUE(Profile::Instance().IsAchievementCompleted("london1", false));
        EXPECT_MATCHES_STORED_IMAGE(Capture(), "achievement_completed_" + suffix);

        // Escape is Continue: the challenge ends and the game runs on.
        Key(SDLK_ESCAPE);
        ASSERT_TRUE(FramesUntil([&] { return Showing(GameScreen::None); }, 120))
            << "showing " << static_cast<int>(challenged.Screen()) << ", paused " << challenged.IsPaused();
        EXPECT_EQ(challenged.ActiveAchievementModeDefinition(), nullptr);
        EXPECT_FALSE(challenged.IsPaused());
    }

    // Text for failure messages, to show where the host got stuck. Without a menu it tells a
    // running game from nothing at all; with one it gives the option as its number in the enum.
    std::string DescribeMenu() const {
        const Menu* menu = CurrentMenu();
        if (!menu) {
            return main && main->IsInGame() ? "a game" : "no menu";
        }
        return std::string("menu option ") + std::to_string(static_cast<int>(menu->Option()));
    }

    // A fixed seed makes the random draws repeat from run to run, which the comparison with stored
    // pictures needs. As a member it is in place before SetUp and stays until after TearDown.
    SeededRandom seeded{4242};
};

} // namespace

TEST_F(AchievementScreensWindowTest, FromTheCityScreenIntoAChallengeThroughTheOverlayToItsCompletion) {
    Walk(800, 450, "16x9");
}

TEST_F(AchievementScreensWindowTest, TheSameRoadOnAFourByThreeScreen) {
    Walk(640, 480, "4x3");
}

// On the service-less platform a mod folder's achievements load at start-up, each bad entry logged with its own
// line, and the good ones make up the list of their user-made city.
TEST_F(AchievementScreensWindowTest, AModFoldersAchievementsLoadWithTheirWarningsAndListForTheirCity) {
    // Set before StartApp, because the platform is chosen at start-up, and held in a local so that
    // it lasts for the whole test.
    ScopedEnvironment platformSetting("QUELMIR_PLATFORM", "drmfree");
    // The folder's name becomes the prefix of the ids inside it: bay turns into harbour-bay and
    // week into harbour-week, which is how they are looked up and logged below.
    const std::filesystem::path mod = std::filesystem::path(Engine::Get().GetStorage().PathOf("mod")) / "harbour";
    std::filesystem::create_directories(mod);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and is complete on disk before the host reads it.
    std::ofstream(mod / "city.json", std::ios::binary)
        << R"({"id": "bay", "customName": "Bay", "lineCount": 3, "theme": "tube", "trainDefinition": "default",
              "upgrades": {"initial": ["Line", "Line", "Locomotive"], "unlocks": [[{"type": "Carriage"}]]},
              "stationSpawns": {"schedule": [{"types": ["circle"]}]}})";
    // Entries are counted from zero. Entry 1 has no score and entry 2 names a city that does not
    // exist, so both are dropped. Entry 3 has a restriction that cannot be used, but only the
    // restriction is lost and the achievement itself still loads.
    std::ofstream(mod / "achievements.json", std::ios::binary) << R"({"achievements": [
        {"type": "Day", "day": 8, "id": "week", "city": "bay", "icon": "passenger", "customDescription": "A week."},
        {"type": "Score", "id": "nogoal", "city": "bay", "icon": "tick"},
        {"type": "Score", "score": 90, "id": "far", "city": "elsewhere", "icon": "tick"},
        {"type": "Score", "score": 40, "id": "small", "city": "bay", "icon": "locomotive", "difficultyPriority": -1,
         "restrictions": [{"type": "Line", "scope": "Line", "max": 2}]}]})";
    AppWindowOptions options;
    options.width = 800;
    options.height = 450;
    options.city.clear();
    StartApp(options);
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    Profile::Instance().SetIsSkippingTransitions(true);
    Profile::Instance().SetHasPlayedTutorial(true);
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Home); }, 900)) << "at " << DescribeMenu();
    const std::string w = "AchievementDefinition.FromUGC: ";
    // Six lines, two for each entry with a fault: the reason and the failed load for nogoal and
    // for far, then the refused restriction and its index for small. No failed load is expected
    // for small.
    for (const std::string& line :
         {w + "Failed to find \"score\" in achievement harbour-nogoal.", std::string("AchievementDatabase: Failed to load achievement 1."),
          w + "Failed to find city with id harbour-elsewhere.", std::string("AchievementDatabase: Failed to load achievement 2."),
          std::string("Restriction Type \"Line\" cannot appear with Scope \"Line\"."),
          w + "Failed to load restriction 0 in achievement harbour-small."}) {
        EXPECT_TRUE((*log)->Contains(line)) << line;
    }
    // Only user-made entries are counted, because the database also holds the built-in ones and
    // its total would say nothing about the mod.
    int userMade = 0;
    for (int i = 0; i < AchievementDatabase::Instance().Count(); ++i) {
        userMade += AchievementDatabase::Instance().Item(i)->IsUgc() ? 1 : 0;
    }
    ASSERT_EQ(userMade, 2) << "the two good entries, beside the built-in ones";

    const CityDefinition* bay = CityDatabase::Instance().GetUgcCity("harbour-bay");
    ASSERT_NE(bay, nullptr);
    auto* list = dynamic_cast<AchievementScreen*>(GetMenu().GetScreen(MenuOption::Achievement));
    ASSERT_NE(list, nullptr);
    // The city is handed to the screen before the menu turns to it, since this test does not go
    // through the city screen that would otherwise choose it.
    list->SetCity(bay);
    GetMenu().SetOption(MenuOption::Achievement);
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Achievement); }, 600));
    const auto& shown = list->AchievementsForCity();
    ASSERT_EQ(shown.size(), 2u);
    // The file lists week first, so this order can only come from sorting: small has priority -1
    // and week names none.
    EXPECT_EQ(shown[0]->Id(), "harbour-small") << "by difficulty priority";
    EXPECT_EQ(shown[1]->Id(), "harbour-week");
    ASSERT_EQ(list->List().labels.size(), 2u);
    // Labels follow the sorted order, so index 1 is week with its own customDescription. small has
    // none, and its text is made from its type and its goal of 40, without a word on the refused
    // restriction.
    EXPECT_EQ(list->List().labels[1]->GetText(), "A week.");
    EXPECT_EQ(list->List().labels[0]->GetText(), "Score 40 points.");
}

// The overlay and the completion screen stand whole inside the window at each aspect the game lays out for: the
// short 16:9 window, 4:3 and the phone's 3:2.
TEST_F(AchievementScreensWindowTest, TheOverlaysStandInsideTheWindowAtEveryAspect) {
    const struct {
        int width, height;
    } windows[] = {{800, 450}, {1280, 720}, {640, 480}, {480, 320}};
    // The host is started anew for each size, so every pass has to leave nothing running for the
    // next one.
    for (const auto& window : windows) {
        SCOPED_TRACE(std::to_string(window.width) + "x" + std::to_string(window.height));
        // Added only when missing, so that a database which kept them from the pass before does
        // not get the same ids twice.
        if (!Definition("london3")) {
            AddAchievements();
        }
        AppWindowOptions options;
        options.width = window.width;
        options.height = window.height;
        options.city.clear();
        StartApp(options);
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        Profile::Instance().SetIsSkippingTransitions(true);
        Profile::Instance().SetHasPlayedTutorial(true);
        ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Home); }, 900));
        const CityDefinition* london = CityDatabase::Instance().Item("london");
        ASSERT_NE(london, nullptr);
        // Goes straight into London, because only the in-game screens matter here and the way
        // through the menus is covered by the walk.
        main->StartGame(GameMode::CLASSIC, nullptr, *london);
        ASSERT_TRUE(FramesUntil([&] { return main->IsInGame() && CurrentGame(); }, 600));
        Frames(30);
        Game& inPlay = *CurrentGame();
        // The challenge is set before either screen opens; the completion screen below is forced
        // open without a point being scored and is still expected to show one achievement.
        inPlay.SetActiveAchievementModeDefinition(Definition("london1"));
        // Inside the window: each corner of `local` of `node`, in window pixels.
        auto inside = [&](FNode& node, const Rect& local, const char* what) {
            // Only the top left and bottom right corners are tried. They stand for all four as
            // long as the node is not rotated on screen.
            for (const Vector2 corner :
                 {Vector2(local.x, local.y), Vector2(local.x + local.width, local.y + local.height)}) {
                const Vector2 p = node.LocalToScreen(corner);
                // One pixel of slack on each side allows for rounding: in the 480 by 320 window x
                // may run from -1 to 481 and y from -1 to 321.
                EXPECT_TRUE(p.x >= -1.0f && p.x <= window.width + 1.0f && p.y >= -1.0f && p.y <= window.height + 1.0f)
                    << what << " reaches " << p.x << "," << p.y;
            }
        };
        inPlay.SetScreen(GameScreen::Achievement);
        ASSERT_TRUE(FramesUntil([&] { return Showing(GameScreen::Achievement); }, 120));
        Frames(20);
        auto* overlay = Overlay<InGameAchievementScreen>(GameScreen::Achievement);
        ASSERT_NE(overlay, nullptr);
        // Without this an empty list would pass, as the loops below would check nothing.
        ASSERT_FALSE(overlay->List().buttons.empty());
        for (OutlineIconCheckbox* box : overlay->List().buttons) {
            inside(*box, box->Dimensions(), "a checkbox");
        }
        for (Label* label : overlay->List().labels) {
            inside(*label, label->textRect(), "a description");
        }
        inside(*overlay->PlayButton(), overlay->PlayButton()->Dimensions(), "Play");
        inside(*overlay->AbandonButton(), overlay->AbandonButton()->Dimensions(), "Abandon");
        inside(*overlay->BackPanel(), overlay->BackPanel()->Dimensions(), "the back arrow");

        inPlay.SetScreen(GameScreen::CompletedChallenge);
        ASSERT_TRUE(FramesUntil([&] { return Showing(GameScreen::CompletedChallenge); }, 120));
        Frames(20);
        auto* completed = Overlay<CompletedAchievementScreen>(GameScreen::CompletedChallenge);
        ASSERT_NE(completed, nullptr);
        // The count is asserted before index 0 is read in the lines that follow.
        ASSERT_EQ(completed->List().buttons.size(), 1u);
        inside(*completed->List().buttons[0], completed->List().buttons[0]->Dimensions(), "the checkbox");
        inside(*completed->List().labels[0], completed->List().labels[0]->textRect(), "the description");
        inside(*completed->ContinueButton(), completed->ContinueButton()->Dimensions(), "Continue");
        // Closes this pass's host so that the next StartApp begins afresh. The framework calls
        // TearDown once more after the test body, so it has to bear a second call with nothing
        // left to close.
        TearDown();
    }
}

// The front end's list stands whole inside the window at each aspect: every row's checkbox, description and tick
// (the profile holds all three, so every row has one), the title and Play.
TEST_F(AchievementScreensWindowTest, TheListStandsInsideTheWindowAtEveryAspect) {
    const struct {
        int width, height;
    } windows[] = {{800, 450}, {1280, 720}, {640, 480}, {1024, 768}, {480, 320}};
    for (const auto& window : windows) {
        SCOPED_TRACE(std::to_string(window.width) + "x" + std::to_string(window.height));
        if (!Definition("london3")) {
            AddAchievements();
        }
        AppWindowOptions options;
        options.width = window.width;
        options.height = window.height;
        options.city.clear();
        StartApp(options);
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        Profile::Instance().SetIsSkippingTransitions(true);
        Profile::Instance().SetHasPlayedTutorial(true);
        Profile::Instance().SetGameMode(GameMode::CLASSIC);
        for (const char* id : {"london1", "london2", "london3"}) {
            Profile::Instance().CompleteAchievement(id, false, true);
        }
        ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Home); }, 900));
        Frames(10);
        auto* home = dynamic_cast<HomeScreen*>(GetMenu().HomeScreen());
        ASSERT_NE(home, nullptr);
        ClickButton(*home->PlayButton());
        ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::City); }, 600));
        Frames(20);
        // A opens the list for the selected city, which is London without any pick, as in the
        // walk.
        Key(SDLK_a);
        ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Achievement); }, 600));
        Frames(30);
        auto* list = dynamic_cast<AchievementScreen*>(GetMenu().GetScreen(MenuOption::Achievement));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->List().buttons.size(), 3u);
        // marks holds an entry only for completed rows, not for each row, as the walk's one tick
        // for three rows shows. Only with all three completed does marks[i] belong to row i, which
        // the loop below relies on.
        ASSERT_EQ(list->List().marks.size(), 3u) << "a tick on every row";
        auto inside = [&](FNode& node, const Rect& local, const std::string& what) {
            for (const Vector2 corner :
                 {Vector2(local.x, local.y), Vector2(local.x + local.width, local.y + local.height)}) {
                const Vector2 p = node.LocalToScreen(corner);
                EXPECT_TRUE(p.x >= -1.0f && p.x <= window.width + 1.0f && p.y >= -1.0f && p.y <= window.height + 1.0f)
                    << what << " reaches " << p.x << "," << p.y;
            }
        };
        for (std::size_t i = 0; i < list->List().buttons.size(); ++i) {
            const std::string row = "row " + std::to_string(i) + ": ";
            OutlineIconCheckbox& box = *list->List().buttons[i];
            inside(box, box.Dimensions(), row + "the checkbox");
            Label& label = *list->List().labels[i];
            inside(label, label.textRect(), row + "the description");
            Icon& tick = *list->List().marks[i];
            EXPECT_EQ(tick.IconType(), Icon::Type::TICK);
            // The icon is drawn around its own origin, so its rectangle starts at minus half its
            // size: a size of 40 gives -20, -20, 40, 40.
            const float half = tick.Size() / 2.0f;
            inside(tick, Rect(-half, -half, 2.0f * half, 2.0f * half), row + "the tick");
        }
        inside(*list->PlayButton(), list->PlayButton()->Dimensions(), "Play");
        TearDown();
    }
}
