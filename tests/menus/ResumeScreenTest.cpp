// The resume screen: one card per saved game (this device's first), the device and time of the selected one, the
// arrow keys and taps that move the selection, the bin that deletes after a confirmation, rebuilds that wait for
// the carousel to rest and keep the selection's place, and Resume starting the selected game.

#include "menus/ResumeScreen.h"
#include "ImageCompare.h"
#include "MenuWindowTest.h"
#include "SavedGamesTestSupport.h"
#include "SeededRandom.h"
#include "TextEntryTestSupport.h"
#include "menus/CityButton.h"
#include "menus/HomeScreen.h"
#include "menus/Menu.h"
#include "menus/MenuController.h"
#include "menus/PopupScreen.h"
#include "save/CityArchive.h"
#include "ui/Frame.h"
#include "ui/IconCircleButton.h"
#include "ui/Label.h"
#include "ui/LabelButton.h"
#include "ui/Panel.h"
#include "ui/ScrollPanel.h"
#include "ui/TickButton.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Exercises the resume screen without a window: saved games go into the shared profile, Open walks
// there from home, and key presses or direct calls act on the cards. A change of the saved games
// reaches the application through the profile's hook, and the screen rebuilds its cards once
// nothing holds it back. Since transitions and the carousel take time, the helpers run frames
// after each action before a test looks at the outcome. A second fixture further down repeats the
// main paths in a real window.
class ResumeScreenTest : public KeyedMenuTest {
protected:
    void SetUp() override {
        KeyedMenuTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // Installed before the menu is rebuilt below, because the screens are made according to
        // what the platform can do.
        cloud = std::make_unique<CloudSaves>(*main);
        Profile::Instance().SetHasPlayedTutorial(true);
        Profile::Instance().SetIsSkippingTransitions(true);
        // The menu's screens again, now that the platform resumes other devices' games.
        menu->HandleResolutionChanged(1280, 720);
        menu->SetOption(MenuOption::Home, false, true);
        // Looked up after the rebuild, which makes new screens; a pointer taken earlier would
        // refer to one that is gone.
        resume = dynamic_cast<ResumeScreen*>(menu->GetScreen(MenuOption::Resume));
        ASSERT_NE(resume, nullptr);
    }
    void TearDown() override {
        // The application's platform is put back before the application goes.
        cloud.reset();
        KeyedMenuTest::TearDown();
    }
    // `cards`: the saved games shown, these two and those the test added before.
    void Open(std::size_t cards = 2) {
        CloudSaves::AddLocalAndForeign();
        // Gives the home screen an update in which to notice the saved games and show its resume
        // button.
        Frames(1);
        auto* home = dynamic_cast<HomeScreen*>(menu->HomeScreen());
        ASSERT_TRUE(home->ResumeButton()->isVisible());
        home->OnResume();
        ASSERT_EQ(menu->Option(), MenuOption::Resume);
        Frames(30);
        ASSERT_EQ(resume->Cards().size(), cards);
    }
    // Finds the selection by pointer among the current cards; -1 means that it is none of them.
    int SelectedIndex() const {
        const auto& cards = resume->Cards();
        for (std::size_t i = 0; i < cards.size(); ++i) {
            if (cards[i] == resume->Selection()) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    // The key goes down in one frame; the forty after it let the carousel glide to the next card
    // and dock.
    void Key(KeyCode key) {
        Frame([key](EngineInput& in) { in.KeyDown(key); });
        Frames(40);
    }
    void ConfirmDelete() {
        // Raising the button's own signal also covers its connection to the screen, which a direct
        // call to OnDelete would pass by.
        resume->DeleteButton()->SignalPress.Raise(resume->DeleteButton(), nullptr);
        ASSERT_EQ(menu->ModalScreen(), &resume->DeletePopup());
        // The popup gets time to open before its button is clicked, and afterwards time to close
        // and let the cards be rebuilt.
        Frames(20);
        resume->DeletePopup().ConfirmButton()->Click();
        Frames(30);
    }

    std::unique_ptr<CloudSaves> cloud;
    // Owned by the menu, so it is valid only until the menu's screens are made again.
    ResumeScreen* resume = nullptr;
};

} // namespace

TEST(DeviceNameLookup, NamesModelsByTableThenByTheirLeadingLetters) {
    struct Case {
        const char* model;
        const char* shown;
    };
    // Models missing from the table are cut before their first digit: "iPhone14,2" gives "iPhone",
    // "SM-G991B" gives "SM-G", and "Pixel 7" keeps its trailing space. A model that starts with a
    // digit, or is empty, gives an empty name.
    for (Case c : {Case{"iPhone10,6", "iPhone X"}, Case{"iPad8,12", "iPad Pro"}, Case{"x86_64", "iPhone Simulator"},
                   Case{"iMacPro1,1", "iMac Pro"}, Case{"MacBookAir10,1", "MacBook Air"}, Case{"iPhone14,2", "iPhone"},
                   Case{"SM-G991B", "SM-G"}, Case{"Pixel 7", "Pixel "}, Case{"9000X", ""}, Case{"", ""}}) {
        EXPECT_EQ(DeviceNameLookup::GetDeviceNameFromModel(c.model), c.shown) << c.model;
    }
}

TEST_F(ResumeScreenTest, ShowsTheLocalSavedGameFirstThenTheOtherDevicesWithTheSelectedOnesDevice) {
    Open();
    // Compared by address: the card leads to the profile's own record and not to a copy.
    EXPECT_EQ(resume->Cards()[0]->GetGameArchive(), Profile::Instance().LocalSavedGame());
    EXPECT_EQ(resume->Cards()[1]->GetGameArchive()->DeviceId(), "tablet-2");
    EXPECT_EQ(SelectedIndex(), 0) << "the first card is selected at first";
    EXPECT_TRUE(resume->Selection()->IsDocked());
    // The local game was saved with the model "Pixel 7", which is cut before the digit.
    EXPECT_EQ(resume->DeviceLabel()->GetText(), "Pixel ");
    EXPECT_GT(resume->InfoPanel().alpha(), 0);
    EXPECT_TRUE(resume->ResumeButton()->IsEnabled());

    Key(KeyCode::RightArrow);
    EXPECT_EQ(SelectedIndex(), 1);
    EXPECT_TRUE(resume->Selection()->IsDocked());
    EXPECT_EQ(resume->DeviceLabel()->GetText(), "iPad Pro");
    Key(KeyCode::RightArrow);
    EXPECT_EQ(SelectedIndex(), 1) << "nothing past the last card";
    Key(KeyCode::LeftArrow);
    EXPECT_EQ(SelectedIndex(), 0);
}

TEST_F(ResumeScreenTest, DeletesOnlyAfterTheConfirmationAndGoesHomeWithTheLastSavedGame) {
    Open();
    Key(KeyCode::RightArrow);
    // Cancelled: nothing goes.
    resume->OnDelete();
    // OnDelete merely asks the question; the saved game stays until the popup's confirm button is
    // clicked.
    EXPECT_TRUE(resume->IsConfirmingDelete());
    EXPECT_TRUE(resume->DeleteButton()->IsLocked()) << "locked until the player answers";
    resume->DeletePopup().CancelButton()->Click();
    // The lock is looked at a few frames after the answer, not within the click.
    Frames(5);
    EXPECT_FALSE(resume->DeleteButton()->IsLocked());
    EXPECT_EQ(Profile::Instance().ForeignSavedGames().size(), 1u);

    // The other device's game goes; the local one stays, alone, and the screen with it.
    ConfirmDelete();
    EXPECT_TRUE(Profile::Instance().ForeignSavedGames().empty());
    ASSERT_EQ(resume->Cards().size(), 1u);
    EXPECT_EQ(SelectedIndex(), 0) << "the place kept, clamped to the shorter list";
    EXPECT_EQ(menu->Option(), MenuOption::Resume);

    // The last saved game of all: home again.
    ConfirmDelete();
    EXPECT_EQ(Profile::Instance().LocalSavedGame(), nullptr);
    // Deleting the local game also removes its file from storage, not just the record in memory.
    EXPECT_FALSE(Engine::Get().GetStorage().Exists(Profile::ArchiveFileName));
    EXPECT_EQ(menu->Option(), MenuOption::Home);
}

TEST_F(ResumeScreenTest, TheArrowKeysLeaveTheSelectionAloneWhileTheConfirmationAsksAboutIt) {
    Open();
    ASSERT_EQ(SelectedIndex(), 0);
    resume->OnDelete();
    Frames(20);
    // A key meant for the popup must not carry the question over to another saved game.
    Key(KeyCode::RightArrow);
    EXPECT_EQ(SelectedIndex(), 0);
    resume->DeletePopup().ConfirmButton()->Click();
    Frames(30);
    EXPECT_EQ(Profile::Instance().LocalSavedGame(), nullptr) << "the game the question was about goes";
    EXPECT_EQ(Profile::Instance().ForeignSavedGames().size(), 1u);
    ASSERT_EQ(resume->Cards().size(), 1u);
    // Had the key moved the selection, the tablet's game would have been deleted and the local one
    // left.
    EXPECT_EQ(resume->Cards()[0]->GetGameArchive()->DeviceId(), "tablet-2");
}

TEST_F(ResumeScreenTest, ASavedGameOfACityThisDeviceLacksCanBeDeletedButNotResumed) {
    std::unique_ptr<GameArchive> elsewhere = SavedLondon("phone-3", "iPhone12,1", 5);
    ASSERT_TRUE(elsewhere);
    // The archive names a city but has no definition for it, so its card has a null City.
    elsewhere->SetCity(std::make_unique<CityArchive>(nullptr, "atlantis"));
    Profile::Instance().AddSavedGame(std::move(elsewhere));
    // The unknown city's game and the two that Open adds make three cards.
    Open(3);
    const auto& cards = resume->Cards();
    // The position is searched for, not assumed. With no such card the search ends at 3, which the
    // next assertion rejects.
    const int unknown = static_cast<int>(
        std::find_if(cards.begin(), cards.end(), [](const CityButton* card) { return !card->City(); }) - cards.begin());
    ASSERT_LT(unknown, 3);
    // The selection starts on the first card, so the card at index n takes n presses.
    for (int i = 0; i < unknown; ++i) {
        Key(KeyCode::RightArrow);
    }
    ASSERT_EQ(SelectedIndex(), unknown);
    // Return would start a game whose city is known; here the screen has to stay where it is.
    Frame([](EngineInput& in) { in.KeyDown(KeyCode::Return); });
    Frames(2);
    EXPECT_FALSE(main->IsInGame());
    EXPECT_EQ(menu->Option(), MenuOption::Resume);
    ConfirmDelete();
    ASSERT_EQ(resume->Cards().size(), 2u);
    for (const CityButton* card : resume->Cards()) {
        // The two games left are the London ones, so this shows that the right card was deleted.
        EXPECT_NE(card->City(), nullptr);
    }
}

TEST_F(ResumeScreenTest, ASavedGameArrivingWhileTheConfirmationIsOpenIsAddedOnceItIsAnswered) {
    Open();
    resume->OnDelete();
    // The profile's hook tells the application at once, but the screen can only note that a
    // rebuild is due: new cards now would replace the one the question is about.
    Profile::Instance().AddSavedGame(SavedLondon("phone-3", "iPhone12,1", 7));
    Frames(10);
    EXPECT_TRUE(resume->HasPendingRebuild());
    EXPECT_EQ(resume->Cards().size(), 2u) << "no rebuild under the open confirmation";
    // Answering releases the rebuild, which then happens in one of the next updates.
    resume->OnDeleteCanceled();
    Frames(2);
    EXPECT_FALSE(resume->HasPendingRebuild());
    ASSERT_EQ(resume->Cards().size(), 3u);
    // The new game is placed after the existing ones, so the selected index still means the same
    // card.
    EXPECT_EQ(resume->Cards()[2]->GetGameArchive()->DeviceId(), "phone-3");
    EXPECT_EQ(SelectedIndex(), 0);
}

TEST_F(ResumeScreenTest, ASavedGameArrivingWhileTheCarouselMovesWaitsForItToRest) {
    Open();
    Key(KeyCode::RightArrow);
    ASSERT_EQ(SelectedIndex(), 1);
    // A finger holds the carousel.
    ScrollPanel& scroller = resume->GetScrollPanel();
    FTouch touch;
    // The card's local origin turned into global coordinates, the space in which touches are
    // given.
    touch.position = resume->Cards()[1]->LocalToGlobal(Vector2());
    touch.phase = FTouchPhase::Began;
    // The touch is handed straight to the scroll panel, which stays pressed until it is given the
    // matching end.
    scroller.HandleMultiTouch({touch});
    ASSERT_TRUE(scroller.IsPressed());
    Profile::Instance().AddSavedGame(SavedLondon("phone-3", "iPhone12,1", 7));
    Frames(10);
    EXPECT_EQ(resume->Cards().size(), 2u) << "no rebuild under the finger";
    // Lifted at the same position, so the release itself drags nothing and the carousel can come
    // to rest on the second card.
    touch.phase = FTouchPhase::Ended;
    scroller.HandleMultiTouch({touch});
    Frames(60);
    ASSERT_EQ(resume->Cards().size(), 3u);
    EXPECT_EQ(SelectedIndex(), 1) << "the selection keeps its place";
}

TEST_F(ResumeScreenTest, ASelectedSavedGameReplacedBeforeTheRebuildIsNeitherShownNorResumed) {
    Open();
    Key(KeyCode::RightArrow);
    ASSERT_EQ(SelectedIndex(), 1);
    // A finger holds the carousel, so the rebuild waits; meanwhile the other device saves again.
    ScrollPanel& scroller = resume->GetScrollPanel();
    FTouch touch;
    touch.position = resume->Cards()[1]->LocalToGlobal(Vector2());
    scroller.HandleMultiTouch({touch});
    // The card keeps the id of its record, so it can be compared after that record has been
    // replaced.
    const std::uint64_t replacedId = resume->Cards()[1]->GameArchiveId();
    // The same device id as the existing foreign game, so this replaces the one that scored 34
    // instead of adding a third.
    Profile::Instance().AddSavedGame(SavedLondon("tablet-2", "iPad8,3", 99));
    // The card is matched by its record's id, wherever the new record stands.
    EXPECT_EQ(ResumeScreen::HeldArchive(resume->Cards()[1]), nullptr);
    for (const auto& foreign : Profile::Instance().ForeignSavedGames()) {
        // The new record carries an id of its own, so the old card cannot be mistaken for
        // belonging to it.
        EXPECT_NE(foreign->InstanceId(), replacedId);
    }
    resume->InfoPanel().SetAlpha(0); // makes the next update read the selection's details again
    // The old card is still selected, but Return has to find its record before it can start
    // anything.
    Frame([](EngineInput& in) { in.KeyDown(KeyCode::Return); });
    Frames(2);
    EXPECT_FALSE(main->IsInGame()) << "the card's saved game is gone";
    EXPECT_EQ(resume->DeviceLabel()->GetText(), "iPad Pro");

    // Lifting the finger lets the waiting rebuild run, and the new card leads to the new record.
    touch.phase = FTouchPhase::Ended;
    scroller.HandleMultiTouch({touch});
    Frames(60);
    ASSERT_EQ(resume->Cards().size(), 2u);
    EXPECT_EQ(resume->Selection()->GetGameArchive()->Score(), 99);
    Frame([](EngineInput& in) { in.KeyDown(KeyCode::Return); });
    Frames(2);
    ASSERT_TRUE(main->IsInGame());
    // The score 99 belongs to the replacement; 34 would mean that the old save had been restored.
    EXPECT_EQ(main->CurrentGame()->Score(), 99);
}

TEST_F(ResumeScreenTest, ResumeRestoresTheSelectedGameAndHandsItToTheApplication) {
    Open();
    Key(KeyCode::RightArrow);
    const GameArchive& chosen = *resume->Selection()->GetGameArchive();
    // Copied before Return is pressed, so that the comparison does not depend on the archive still
    // being there once the game has started.
    const int score = chosen.Score();
    Frame([](EngineInput& in) { in.KeyDown(KeyCode::Return); });
    Frames(2);
    ASSERT_TRUE(main->IsInGame());
    ASSERT_NE(main->CurrentGame(), nullptr);
    EXPECT_EQ(main->CurrentGame()->GetCity().Definition().Id(), "london");
    EXPECT_EQ(main->CurrentGame()->Score(), score);
}

// ---- The screen drawn, and walked with the mouse and keys through SDL ----

namespace {

// The same saved games in a real window, where clicks and keys arrive as SDL events and
// transitions are played out in full. That is why these tests wait for a state with a frame limit
// instead of expecting it straight after the input.
class ResumeScreenWindowTest : public MenuWindowTest {
protected:
    void SetUp() override {
        AppWindowOptions options;
        options.height = 480;
        options.city.clear();
        StartApp(options);
        // Without a started application there is no main to install the platform on, so a skipped
        // or failed start ends the set-up here.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        cloud = std::make_unique<CloudSaves>(*main);
        Profile::Instance().SetIsSkippingTransitions(false);
        Profile::Instance().SetHasPlayedTutorial(true);
        // Makes the menu's screens again now that the platform resumes other devices' games.
        GetMenu().HandleResolutionChanged(width, height);
        CloudSaves::AddLocalAndForeign();
    }
    void TearDown() override {
        // Goes before the application, as in the headless fixture; after a skipped start the
        // pointer is empty and this does nothing.
        cloud.reset();
        MenuWindowTest::TearDown();
    }
    // Home, then the resume screen through its button; null (with a failure) when the road is blocked.
    ResumeScreen* OpenFromHome() {
        // EXPECT is used because the ASSERT macros cannot return from a function that yields a
        // value; the tests check the returned pointer themselves.
        EXPECT_TRUE(FramesUntil([&] { return Reached(MenuOption::Home); }, 900));
        Frames(10);
        auto* home = dynamic_cast<HomeScreen*>(GetMenu().HomeScreen());
        Click(Centre(*home->ResumeButton(), home->ResumeButton()->Dimensions()), 1, 2);
        EXPECT_TRUE(FramesUntil([&] { return Reached(MenuOption::Resume); }, 600));
        auto* resume = dynamic_cast<ResumeScreen*>(GetMenu().CurrentScreen());
        EXPECT_NE(resume, nullptr);
        Frames(30);
        return resume;
    }
    // The menu city's passengers as a fresh test process draws them, whatever ran before in this one.
    SeededRandom seeded{12345};
    std::unique_ptr<CloudSaves> cloud;
};

} // namespace

TEST_F(ResumeScreenWindowTest, FromHomeTheCarouselStepsWithTheKeysAndATapOnTheDockedCardResumes) {
    ResumeScreen* resume = OpenFromHome();
    ASSERT_NE(resume, nullptr);
    ASSERT_EQ(resume->Cards().size(), 2u);
    EXPECT_EQ(resume->Selection(), resume->Cards()[0]);
    // The picture can be compared because the menu city is seeded and the saved games carry a
    // fixed timestamp.
    EXPECT_MATCHES_STORED_IMAGE(Capture(), "menu_resume");

    Key(SDLK_RIGHT);
    Frames(40);
    EXPECT_EQ(resume->Selection(), resume->Cards()[1]);
    CityButton* card = resume->Selection();
    // A tap resumes only from a docked card, so the carousel must have finished its step.
    ASSERT_TRUE(card->IsDocked());
    Click(Centre(*card, Rect(-20.0f, -20.0f, 40.0f, 40.0f)), 1, 2);
    ASSERT_TRUE(FramesUntil([&] { return main->IsInGame(); }, 900));
    // 34 is the tablet's score; the local game's is 12.
    EXPECT_EQ(main->CurrentGame()->Score(), 34);
}

TEST_F(ResumeScreenWindowTest, TheBinDeletesTheChosenSavedGameOnlyOnceTheTickConfirmsItAndTheRestResumes) {
    ResumeScreen* resume = OpenFromHome();
    ASSERT_NE(resume, nullptr);
    Key(SDLK_RIGHT);
    ASSERT_TRUE(FramesUntil([&] { return resume->Selection() == resume->Cards()[1]; }, 60));
    Frames(30);
    ASSERT_EQ(resume->Selection()->GetGameArchive()->DeviceId(), "tablet-2");

    // The cross keeps it.
    Click(Of(*resume->DeleteButton()), 1, 2);
    // Being modal comes first; the further frames let the popup finish opening before the click.
    ASSERT_TRUE(FramesUntil([&] { return GetMenu().ModalScreen() == &resume->DeletePopup(); }, 30));
    Frames(30);
    Click(Of(*resume->DeletePopup().CancelButton()), 1, 2);
    // The popup stays modal while it closes, and the next click on the bin has to wait for that.
    ASSERT_TRUE(FramesUntil([&] { return GetMenu().ModalScreen() == nullptr; }, 60));
    Frames(30);
    EXPECT_EQ(Profile::Instance().ForeignSavedGames().size(), 1u);
    EXPECT_EQ(resume->Cards().size(), 2u);

    // The tick deletes it; the local game is left, selected, and resumes.
    Click(Of(*resume->DeleteButton()), 1, 2);
    ASSERT_TRUE(FramesUntil([&] { return GetMenu().ModalScreen() == &resume->DeletePopup(); }, 30));
    Frames(30);
    Click(Of(*resume->DeletePopup().ConfirmButton()), 1, 2);
    // The card count drops only when the screen rebuilds, some frames after the click, so this
    // waits for deletion and rebuild together.
    ASSERT_TRUE(FramesUntil([&] { return resume->Cards().size() == 1u; }, 120));
    EXPECT_TRUE(Profile::Instance().ForeignSavedGames().empty());
    EXPECT_EQ(GetMenu().Option(), MenuOption::Resume);
    Frames(30);
    ASSERT_EQ(resume->Selection(), resume->Cards()[0]);
    EXPECT_EQ(resume->Selection()->GetGameArchive(), Profile::Instance().LocalSavedGame());
    Key(SDLK_RETURN);
    ASSERT_TRUE(FramesUntil([&] { return main->IsInGame(); }, 900));
    // 12 is the local game's score, so the game that was kept is the one that starts.
    EXPECT_EQ(main->CurrentGame()->Score(), 12);
}
