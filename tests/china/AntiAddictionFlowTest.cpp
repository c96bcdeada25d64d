// The anti-addiction sub-profiles in the running application on the China platform (QUELMIR_PLATFORM=
// gamecenterchina, over the desktop kit), walked with injected SDL input: the first request for home lands on the
// profile selection; a new sub-profile is registered by the kit, given an icon and a colour and confirmed; the
// player logs in and goes home, or to the tutorial when it was never played; a sub-profile is edited and deleted;
// the kit's time limit during a game ends it into a saved game that resumes.

#include "../menus/MenuWindowTest.h"
#include "ImageCompare.h"
#include "TestSupport.h"
#include "china/AgeOfRightScreen.h"
#include "cityview/CityLayer.h"
#include "menus/IMenuCity.h"
#include "china/ProfileCreateEditScreen.h"
#include "china/ProfileSelectScreen.h"
#include "content/AssetType.h"
#include "content/CityDatabase.h"
#include "menus/AgeNoticeCard.h"
#include "menus/MenuScreenFactory.h"
#include "menus/PopupScreen.h"
#include "platform/stores/ChinaPlatforms.h"
#include "platform/stores/DesktopAntiAddictionKit.h"
#include "save/GameArchive.h"
#include "save/ProfileTime.h"
#include "simulation/City.h"
#include "content/CityDefinition.h"
#include "simulation/Game.h"
#include "simulation/GameController.h"
#include "ui/Label.h"
#include "ui/LabelButton.h"
#include "ui/Panel.h"
#include "ui/ProfileButton.h"
#include "ui/Select.h"
#include "ui/HitboxButton.h"
#include "ui/IconButton.h"
#include "ui/IconCircleButton.h"
#include "ui/TickButton.h"
#include "menus/TextField.h"

#include <gtest/gtest.h>

namespace {

class AntiAddictionFlowTest : public MenuWindowTest {
protected:
    void SetUp() override {
        MenuWindowTest::SetUp();
        AppWindowOptions options;
        options.width = WindowWidth();
        options.height = 480;
        options.city.clear();
        StartApp(options);
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        Profile::Instance().SetIsSkippingTransitions(true);
        Profile::Instance().SetHasPlayedTutorial(true);
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        kit = ChinaPlatforms::DesktopKitOf(Platform::Instance());
        ASSERT_NE(kit, nullptr);
    }

    // 5:3 here; the wide walk below is 16:9.
    virtual int WindowWidth() const { return 800; }
    static SDL_Point At(FNode& node, Rect local) { return Centre(node, local); }
    ProfileSelectScreen* SelectScreen() const {
        return dynamic_cast<ProfileSelectScreen*>(GetMenu().GetScreen(MenuOption::SelectProfile));
    }
    ProfileCreateEditScreen* EditScreen() const {
        return dynamic_cast<ProfileCreateEditScreen*>(GetMenu().GetScreen(MenuOption::CreateEditProfile));
    }
    bool InGame() const { return main && main->IsInGame(); }
    // The menu city's trains and waiting passengers stand where the frames spent waiting for the kit's thread put
    // them, more or fewer as the machine is busy: pictures leave both out.
    PngImage Picture() {
        CityLayer& layers = GetMenu().GetCity().GetCity().GetCityLayer();
        layers.TrainLayer().SetIsVisible(false);
        layers.DynamicStationLayer().SetIsVisible(false);
        Frames(1);
        PngImage shown = Capture();
        layers.TrainLayer().SetIsVisible(true);
        layers.DynamicStationLayer().SetIsVisible(true);
        return shown;
    }

    // From the selection with its create card: the kit registers the player, the look screen opens, an icon and
    // a colour are chosen and confirmed. Back on the selection.
    void CreateProfile(int iconIndex, int colorIndex, const char* imageName = nullptr, bool byTaps = false) {
        ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::SelectProfile); }, 900));
        Frames(30);
        ProfileSelectScreen* select = SelectScreen();
        ASSERT_NE(select, nullptr);
        // The create card stands last: the arrow keys walk there.
        for (std::size_t i = 1; i < select->Cards().size(); ++i) {
            Key(SDLK_RIGHT);
            Frames(40);
        }
        ASSERT_TRUE(FramesUntil([&] { return select->CreateButton()->isVisible(); }, 120));
        Frames(20);
        Click(At(*select->CreateButton(), select->CreateButton()->Dimensions()));
        ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::CreateEditProfile); }, 600));
        ProfileCreateEditScreen* edit = EditScreen();
        ASSERT_NE(edit, nullptr);
        Frames(30);
        EXPECT_FALSE(edit->IdField().Value().empty()) << "the kit's identity code is shown";
        EXPECT_FALSE(edit->IdField().IsEnabled());
        EXPECT_TRUE(edit->ConfirmButton().IsEnabled());
        // A tap on the identity field opens nothing: it cannot be edited.
        const std::string id = edit->IdField().Value();
        Click(At(edit->IdField(), Rect(-2.0f, -2.0f, 4.0f, 4.0f)));
        Frames(5);
        EXPECT_EQ(GetMenu().ModalScreen(), nullptr) << "no keyboard prompt";
        EXPECT_EQ(edit->IdField().Value(), id);
        if (byTaps) {
            ChooseWithArrows(edit->IconSelect(), iconIndex);
            ChooseWithArrows(edit->ColorSelect(), colorIndex);
        } else {
            // A new look starts at random, and taps would move the menu city behind the stored pictures by a
            // varying number of frames: the walks with pictures set the choice directly.
            edit->IconSelect().SetSelectionIndex(iconIndex);
            edit->ColorSelect().SetSelectionIndex(colorIndex);
        }
        Frames(10);
        // The picture is compared once the selection is back: while pictures are made again the comparison ends
        // this helper, and the caller's next picture must find the selection, not this screen.
        const PngImage look = imageName ? Picture() : PngImage();
        Click(At(edit->ConfirmButton(), edit->ConfirmButton().Dimensions()));
        ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::SelectProfile); }, 600));
        if (imageName) {
            EXPECT_MATCHES_STORED_IMAGE(look, imageName);
        }
    }

    // Taps the choice's right arrow until it shows `index` (the choices loop).
    void ChooseWithArrows(Select& choice, int index) {
        for (int taps = 0; taps < 12 && choice.SelectionIndex() != index; ++taps) {
            Click(At(choice.RightButton(), choice.RightButton().Dimensions()));
            Frames(3);
        }
        EXPECT_EQ(choice.SelectionIndex(), index);
    }

    // A stored picture shows a fixed last-played time.
    void FixLastPlayed() {
        for (const auto& entry : Profile::Instance().AllAaProfiles()) {
            entry->SetLastPlayedUtcTimestamp(ProfileTime::UnixEpoch + 1767225600LL * ProfileTime::TicksPerSecond);
        }
        SelectScreen()->BuildProfilePanel(true);
        Frames(2);
    }

    void LogInFirst() {
        Frames(30);
        ProfileSelectScreen* select = SelectScreen();
        ASSERT_TRUE(select->LoginButton()->isVisible());
        Click(At(*select->LoginButton(), select->LoginButton()->Dimensions()));
    }

    ScopedEnvironment platformSetting{"QUELMIR_PLATFORM", "gamecenterchina"};
    DesktopAntiAddictionKit* kit = nullptr;
};

} // namespace

TEST_F(AntiAddictionFlowTest, ANewSubProfileIsRegisteredGivenItsLookAndLogsInHome) {
    // The first request for home lands on the selection: no sub-profile is active.
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::SelectProfile); }, 900));
    EXPECT_EQ(SelectScreen()->Cards().size(), 1u) << "only the create card";
    Frames(30);
    const PngImage empty = Picture();
    EXPECT_MATCHES_STORED_IMAGE(empty, "aa_profile_select_empty");

    CreateProfile(2, 3, "aa_profile_create");
    Profile& profile = Profile::Instance();
    ASSERT_EQ(profile.AllAaProfiles().size(), 1u);
    const std::shared_ptr<AaProfileData> created = profile.AllAaProfiles()[0];
    EXPECT_TRUE(created->IsSaved());
    EXPECT_EQ(created->ProfileIcon(), AssetType::Shinkansen);
    EXPECT_EQ(created->ProfileColorIndex(), 3);
    EXPECT_TRUE(created->RealNameId().has_value());
    EXPECT_EQ(profile.ActiveAaProfile(), nullptr) << "confirming logs out";
    ASSERT_EQ(SelectScreen()->Cards().size(), 2u);
    EXPECT_NE(dynamic_cast<ProfileButton*>(SelectScreen()->Cards()[0]), nullptr);
    FixLastPlayed();
    Frames(30);
    const PngImage listed = Picture();
    EXPECT_MATCHES_STORED_IMAGE(listed, "aa_profile_select");

    LogInFirst();
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Home); }, 600));
    EXPECT_EQ(profile.ActiveAaProfile(), created);
    EXPECT_FALSE(GetMenu().CurrentScreen()->GetFrame().IsLocked()) << "the end of the wait unlocks home";
}

TEST_F(AntiAddictionFlowTest, ALoginWithTheTutorialNeverPlayedStartsTheTutorial) {
    CreateProfile(0, 0);
    Profile::Instance().SetHasPlayedTutorial(false);
    LogInFirst();
    ASSERT_TRUE(FramesUntil([&] { return InGame(); }, 600));
    auto* controller = dynamic_cast<GameController*>(main->Controller());
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->GetGame()->GetCity().Definition().Id(), "tutorial");
    EXPECT_EQ(controller->GetGame()->Mode(), GameMode::CLASSIC);
}

TEST_F(AntiAddictionFlowTest, EditingKeepsTheSubProfileInPlaceAndDeletingRemovesItAfterTheConfirmation) {
    CreateProfile(0, 0);
    CreateProfile(1, 1);
    Profile& profile = Profile::Instance();
    ASSERT_EQ(profile.AllAaProfiles().size(), 2u);
    const std::shared_ptr<AaProfileData> second = profile.AllAaProfiles()[1];
    ProfileSelectScreen* select = SelectScreen();
    // The newest stands first.
    ASSERT_EQ(dynamic_cast<ProfileButton*>(select->Cards()[0])->AaProfile(), second);

    Frames(30);
    Click(At(*select->EditButton(), Rect(-10.0f, -10.0f, 20.0f, 20.0f)));
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::CreateEditProfile); }, 600));
    ProfileCreateEditScreen* edit = EditScreen();
    EXPECT_EQ(edit->IconSelect().SelectionIndex(), 1) << "the saved icon is preselected";
    EXPECT_EQ(edit->ColorSelect().SelectionIndex(), 1);
    ChooseWithArrows(edit->ColorSelect(), 4);
    Frames(5);
    Click(At(edit->ConfirmButton(), edit->ConfirmButton().Dimensions()));
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::SelectProfile); }, 600));
    ASSERT_EQ(profile.AllAaProfiles().size(), 2u);
    EXPECT_EQ(profile.AllAaProfiles()[1], second) << "kept at its place in the list";
    EXPECT_EQ(second->ProfileColorIndex(), 4);
    EXPECT_FALSE(second->IsEditing());

    Frames(30);
    select = SelectScreen();
    Click(At(*select->DeleteButton(), Rect(-10.0f, -10.0f, 20.0f, 20.0f)));
    Frames(30);
    const PngImage asking = Picture();
    EXPECT_MATCHES_STORED_IMAGE(asking, "aa_profile_delete");
    ASSERT_NE(select->DeletePopup().ConfirmButton(), nullptr);
    Click(At(*select->DeletePopup().ConfirmButton(), Rect(-5.0f, -5.0f, 10.0f, 10.0f)));
    Frames(5);
    ASSERT_EQ(profile.AllAaProfiles().size(), 1u);
    EXPECT_NE(profile.AllAaProfiles()[0], second);
    EXPECT_EQ(select->Cards().size(), 2u) << "one sub-profile and the create card";
}

TEST_F(AntiAddictionFlowTest, BackFromANewSubProfileDropsIt) {
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::SelectProfile); }, 900));
    Frames(30);
    ProfileSelectScreen* select = SelectScreen();
    Click(At(*select->CreateButton(), select->CreateButton()->Dimensions()));
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::CreateEditProfile); }, 600));
    Frames(20);
    Key(SDLK_ESCAPE);
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::SelectProfile); }, 600));
    EXPECT_TRUE(Profile::Instance().AllAaProfiles().empty());
    EXPECT_EQ(Profile::Instance().ActiveAaProfile(), nullptr);
}

TEST_F(AntiAddictionFlowTest, TheTimeLimitInAGameEndsItIntoASavedGameThatResumes) {
    CreateProfile(0, 0);
    LogInFirst();
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Home); }, 600));
    // In the menu the limit changes nothing.
    kit->Deliver(1030, "");
    Frames(10);
    EXPECT_TRUE(Reached(MenuOption::Home));

    const CityDefinition* london = CityDatabase::Instance().Item("london");
    ASSERT_NE(london, nullptr);
    main->StartGame(GameMode::CLASSIC, nullptr, *london);
    ASSERT_TRUE(FramesUntil([&] { return InGame(); }, 600));
    Frames(180);
    kit->Deliver(1030, "");
    ASSERT_TRUE(FramesUntil([&] { return CurrentMenu() != nullptr; }, 600)) << "the game is left for the menu";
    const GameArchive* saved = Profile::Instance().LocalSavedGame();
    ASSERT_NE(saved, nullptr) << "the game is kept";
    EXPECT_NE(Profile::Instance().ActiveAaProfile(), nullptr) << "the sub-profile stays logged in";

    std::unique_ptr<Game> resumed = MenuScreen::RestoreGame(*saved, "AntiAddictionFlowTest");
    ASSERT_NE(resumed, nullptr);
    EXPECT_EQ(resumed->GetCity().Definition().Id(), "london");
    main->StartGame(std::move(resumed));
    ASSERT_TRUE(FramesUntil([&] { return InGame(); }, 600));
}

class AntiAddictionWideFlowTest : public AntiAddictionFlowTest {
protected:
    int WindowWidth() const override { return 854; }
};

TEST_F(AntiAddictionWideFlowTest, TheProfileScreensAtSixteenByNine) {
    CreateProfile(4, 2, "aa_profile_create_16x9");
    FixLastPlayed();
    Frames(30);
    const PngImage wide = Picture();
    EXPECT_MATCHES_STORED_IMAGE(wide, "aa_profile_select_16x9");
}

namespace {

// A node's rectangle in window pixels (y up), from two opposite corners.
Rect OnScreen(FNode& node, Rect local) {
    const Vector2 a = node.LocalToScreen({local.x, local.y});
    const Vector2 b = node.LocalToScreen({local.x + local.width, local.y + local.height});
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

class AntiAddictionAspectTest : public AntiAddictionFlowTest, public testing::WithParamInterface<int> {
protected:
    int WindowWidth() const override { return GetParam(); }
};

} // namespace

// Both publication lines stand whole inside the window, clear of the play button, at every supported shape.
TEST_P(AntiAddictionAspectTest, ThePublicationLinesStandInsideTheWindow) {
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::SelectProfile); }, 900));
    Frames(30);
    ProfileSelectScreen* select = SelectScreen();
    ASSERT_NE(select, nullptr);
    const float windowWidth = static_cast<float>(Engine::Get().Screen().Width());
    const float windowHeight = static_cast<float>(Engine::Get().Screen().Height());
    LabelButton* play = select->CreateButton();
    ASSERT_TRUE(play->isVisible());
    const Rect playRect = OnScreen(*play, play->Dimensions());
    for (Label* line : {select->IsbnWarning(), select->IsbnInfo()}) {
        ASSERT_NE(line, nullptr);
        const Rect r = OnScreen(*line, line->textRect());
        SCOPED_TRACE(line->GetText());
        EXPECT_GT(r.width, 30.0f) << "the line is drawn";
        EXPECT_GE(r.x, 0.0f);
        EXPECT_LE(r.x + r.width, windowWidth);
        EXPECT_GE(r.y, 0.0f);
        EXPECT_LE(r.y + r.height, windowHeight);
        EXPECT_FALSE(Overlap(r, playRect)) << "clear of the play button";
    }
    EXPECT_EQ(select->IsbnInfo()->LineCount(), 4);
    // The warning keeps a readable size: its letters are at least 9 pixels high.
    EXPECT_GE(OnScreen(*select->IsbnWarning(), select->IsbnWarning()->textRect()).height, 9.0f);
    if (GetParam() == 640) {
        const PngImage shown = Picture();
        EXPECT_MATCHES_STORED_IMAGE(shown, "aa_profile_select_4x3");
    } else if (GetParam() == 720) {
        const PngImage shown = Picture();
        EXPECT_MATCHES_STORED_IMAGE(shown, "aa_profile_select_3x2");
    }
}

// 16:9, 5:3, 4:3 and 3:2 at a height of 480.
INSTANTIATE_TEST_SUITE_P(Shapes, AntiAddictionAspectTest, testing::Values(854, 800, 640, 720));

namespace {

// The age notice, opened from the selection's badge and from its own screen, which this build leaves out of the
// menu and a variant puts in: the test puts it in as a variant would.
class AntiAddictionAgeNoticeTest : public AntiAddictionFlowTest, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        previous = MenuScreenFactory::Register(MenuOption::AgeOfRight, &AgeOfRightScreen::Create);
        AntiAddictionFlowTest::SetUp();
    }
    void TearDown() override {
        AntiAddictionFlowTest::TearDown();
        MenuScreenFactory::Register(MenuOption::AgeOfRight, std::move(previous));
    }
    int WindowWidth() const override { return GetParam(); }

    MenuScreenFactory::Factory previous;
};

} // namespace

// The badge opens the notice over the blurred selection, whose cards step aside; its tick closes it and brings
// them back. Then the notice's own screen: entered from home, left with Escape, its card stays a second of the
// game's clock and then hides.
TEST_P(AntiAddictionAgeNoticeTest, TheBadgeOpensTheNoticeAndItsScreenHidesItOneSecondAfterLeaving) {
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::SelectProfile); }, 900));
    Frames(30);
    ProfileSelectScreen* select = SelectScreen();
    ASSERT_NE(select, nullptr);
    HitboxButton* badge = select->AgeRatingButton();
    ASSERT_FALSE(badge->IsLocked());
    const SDL_Point badgeAt = At(*badge, Rect(-1.0f, -1.0f, 2.0f, 2.0f));
    ASSERT_GT(badgeAt.x, WindowWidth() / 2) << "the badge stands in the top-right corner";
    ASSERT_LT(badgeAt.y, 240);
    Click(badgeAt);
    PopupScreen& popup = select->AgeRatingPopup();
    ASSERT_EQ(GetMenu().ModalScreen(), &popup);
    ASSERT_TRUE(FramesUntil([&] { return !popup.GetFrame().IsLocked(); }, 120)) << "the notice fades in";
    Frames(30);
    EXPECT_TRUE(select->EditButton()->IsLocked() || !select->EditButton()->isVisible());
    EXPECT_FALSE(select->IsbnPanel().isVisible()) << "the publication lines step aside";
    const PngImage shown = Picture();
    EXPECT_MATCHES_STORED_IMAGE(shown, GetParam() == 640 ? "aa_age_notice_4x3" : "aa_age_notice_16x9");

    TickButton* tick = select->AgeNotice().Tick();
    ASSERT_NE(tick, nullptr);
    Click(At(*tick, Rect(-5.0f, -5.0f, 10.0f, 10.0f)));
    EXPECT_EQ(GetMenu().ModalScreen(), nullptr);
    EXPECT_TRUE(popup.IsHiding());
    Frames(30);
    EXPECT_TRUE(select->IsbnPanel().isVisible());
    EXPECT_FALSE(badge->IsLocked()) << "the badge opens it again";

    CreateProfile(0, 0);
    LogInFirst();
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Home); }, 600));
    auto* notice = dynamic_cast<AgeOfRightScreen*>(GetMenu().GetScreen(MenuOption::AgeOfRight));
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->IsCanvasShown());
    GetMenu().SetOption(MenuOption::AgeOfRight);
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::AgeOfRight); }, 600));
    EXPECT_TRUE(notice->IsCanvasShown());
    Key(SDLK_ESCAPE); // two frames: the press leaves the screen, the release follows
    EXPECT_EQ(GetMenu().Option(), MenuOption::Home);
    Frames(52);
    EXPECT_TRUE(notice->IsCanvasShown()) << "still shown nine tenths of a second after leaving";
    Frames(12);
    EXPECT_FALSE(notice->IsCanvasShown()) << "hidden once the second has run out";
}

// 16:9 and 4:3.
INSTANTIATE_TEST_SUITE_P(Shapes, AntiAddictionAgeNoticeTest, testing::Values(854, 640));

// Two sub-profiles given their looks with taps on the choices' arrows; then the arrow keys walk the carousel one
// card at a time and stop at both ends.
TEST_F(AntiAddictionFlowTest, TheArrowKeysWalkTheCardsAndStopAtBothEnds) {
    CreateProfile(5, 0, nullptr, true);
    CreateProfile(1, 5, nullptr, true);
    EXPECT_EQ(Profile::Instance().AllAaProfiles()[0]->ProfileColorIndex(), 0);
    EXPECT_EQ(Profile::Instance().AllAaProfiles()[1]->ProfileColorIndex(), 5);
    ProfileSelectScreen* select = SelectScreen();
    ASSERT_EQ(select->Cards().size(), 3u);
    Frames(30);
    const auto& cards = select->Cards();
    ASSERT_EQ(select->Selection(), cards[0]);
    Key(SDLK_LEFT);
    Frames(40);
    EXPECT_EQ(select->Selection(), cards[0]) << "nothing before the first";
    for (std::size_t i = 1; i < cards.size(); ++i) {
        Key(SDLK_RIGHT);
        Frames(40);
        EXPECT_EQ(select->Selection(), cards[i]);
    }
    EXPECT_TRUE(select->CreateButton()->isVisible()) << "the create card shows its play button";
    Key(SDLK_RIGHT);
    Frames(40);
    EXPECT_EQ(select->Selection(), cards.back()) << "nothing after the last";
    Key(SDLK_LEFT);
    Frames(40);
    EXPECT_EQ(select->Selection(), cards[1]);
    EXPECT_TRUE(select->LoginButton()->isVisible());
}
