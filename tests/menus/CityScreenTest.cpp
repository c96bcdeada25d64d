#include "menus/CityScreen.h"
#include "CityDetailsTestSupport.h"
#include "MenuTestSupport.h"
#include "TestSupport.h"
#include "app/Main.h"
#include "app/MainTestSupport.h"
#include "content/AchievementDatabase.h"
#include "content/CityDatabase.h"
#include "content/CityDefinition.h"
#include "content/CityProfile.h"
#include "engine/Engine.h"
#include "framework/text/FontDatabase.h"
#include "menus/CityButton.h"
#include "menus/CityButtonSkin.h"
#include "menus/DogEarButton.h"
#include "menus/ICityDetailsScreen.h"
#include "menus/Menu.h"
#include "menus/MenuController.h"
#include "menus/MenuLayout.h"
#include "menus/MenuScreenFactory.h"
#include "platform/Platform.h"
#include "save/Profile.h"
#include "save/ProfileData.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"
#include "ui/IconCircleButton.h"
#include "ui/Label.h"
#include "ui/LabelButton.h"
#include "ui/ScrollPanel.h"
#include <gtest/gtest.h>

namespace {

// Joins the menu, the profile and the main loop for the tests. Input goes in through Frame, so a
// key press travels the main frame as a whole and not a shortcut into the screen.
class CityScreenTest : public HeadlessMenuTest {
protected:
    // The cast ties the fixture to the concrete CityScreen, whose buttons and handlers the tests
    // call directly. A fatal failure here keeps the test body from running, so the tests use the
    // pointer without checking it.
    void SetUp() override {
        HeadlessMenuTest::SetUp();
        screen = dynamic_cast<CityScreen*>(menu->GetScreen(MenuOption::City));
        ASSERT_NE(screen, nullptr);
    }
    // The city screen shown without a flight, taking input.
    void Show() {
        menu->SetOption(MenuOption::City, false, true);
        Frames(3);
        ASSERT_EQ(menu->Option(), MenuOption::City);
        // The cards are built on the first visit, so an empty carousel here would make the later
        // indexing into CityButtons invalid.
        ASSERT_FALSE(screen->CityButtons().empty());
    }
    // Runs one main frame with the input that the callback injects. The order matters: BeginFrame
    // opens the frame's input, the callback fills it, the main frame consumes it, and ReleaseAll
    // lets go afterwards so that nothing stays held into the next frame.
    template <typename F> void Frame(F input) {
        EngineInput& in = Engine::Get().Input();
        in.BeginFrame();
        input(in);
        RunMainFrame(*main);
        in.ReleaseAll();
    }
    // Passes time without input: each step is a complete main frame with an empty callback. Tests
    // use it to let scrolls, fades and deferred updates finish.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Frame([](EngineInput&) {});
        }
    }
    // Holds the key down for a single frame. The effects of an animated action still need Frames
    // afterwards.
    void Press(KeyCode key) {
        Frame([key](EngineInput& in) { in.KeyDown(key); });
    }
    // Finds the selected card by pointer. If the selection is not among the cards, the result is
    // the number of cards, one past the last index, so a comparison with a real index fails.
    int SelectedIndex() const {
        const auto& cards = screen->CityButtons();
        return static_cast<int>(std::find(cards.begin(), cards.end(), screen->SelectedButton()) - cards.begin());
    }
    // Obtained from the menu in SetUp and not deleted by the fixture.
    CityScreen* screen = nullptr;
};

// Keeps the database's order, because the carousel is compared with this list index by index. A
// disabled city is left out and must not leave a gap.
std::vector<const CityDefinition*> EnabledCities() {
    std::vector<const CityDefinition*> cities;
    for (const CityDefinition* city : CityDatabase::Instance().PlayableCities()) {
        if (!city->IsDisabled()) {
            cities.push_back(city);
        }
    }
    return cities;
}

} // namespace

TEST_F(CityScreenTest, TheCarouselHoldsTheEnabledCitiesInOrderAndSelectsTheFirst) {
    EXPECT_TRUE(screen->CityButtons().empty()) << "built on the first visit";
    Show();
    const auto cities = EnabledCities();
    // The fatal size check comes before the loop, which indexes both lists with the same counter.
    ASSERT_EQ(screen->CityButtons().size(), cities.size());
    for (std::size_t i = 0; i < cities.size(); ++i) {
        EXPECT_EQ(screen->CityButtons()[i]->City(), cities[i]) << i;
    }
    EXPECT_EQ(SelectedIndex(), 0);
    EXPECT_EQ(screen->Selection()->Id(), "london");
    EXPECT_TRUE(screen->SelectedButton()->IsDocked());
    EXPECT_TRUE(screen->PlayButton()->IsEnabled());
    // The camera stands on the first card, which is in full focus; the next one is away.
    EXPECT_EQ(screen->CityButtons()[0]->AlphaScale(), 1.0f);
    EXPECT_EQ(screen->CityButtons()[1]->AlphaScale(), 0.0f);
}

// Works the lock state out from the definitions instead of listing expected cities, so a change of
// content does not break the test. One showing of the screen serves the four modes.
TEST_F(CityScreenTest, EveryCardIsLockedExactlyByItsCitysUnlockRule) {
    Show();
    for (GameMode mode : {GameMode::CLASSIC, GameMode::ZEN, GameMode::EXTREME, GameMode::SANDBOX}) {
        // No frame runs between this change and the checks, so the cards must take up the new mode
        // during the call itself.
        Profile::Instance().SetGameMode(mode);
        for (CityScreenButton* card : screen->CityButtons()) {
            const CityDefinition& city = *card->City();
            // The requirements are stored per mode and indexed by the enum's value. The
            // achievement ids are alternatives: with two ids, completing either one unlocks the
            // city, and an empty list means it is open from the start.
            const auto& required = city.RequiredAchievements()[static_cast<std::size_t>(mode)];
            bool unlocked = required.empty();
            for (const std::string& id : required) {
                unlocked = unlocked || Profile::Instance().IsAchievementCompleted(id, false);
            }
            // The skin belongs to CityButton, not to the card type the screen hands out. The
            // reference cast throws if a card is of another kind, instead of giving null.
            const auto& skin = dynamic_cast<CityButton&>(*card).Skin();
            EXPECT_EQ(skin.IsLocked(), !unlocked) << city.Id() << " " << static_cast<int>(mode);
            EXPECT_EQ(skin.LockedText().isVisible(), !unlocked) << city.Id();
            if (!unlocked) {
                EXPECT_FALSE(skin.LockedText().GetLocalizedString().Text().empty()) << city.Id();
            }
        }
    }
}

// Checks both ends of the carousel: a step beyond either end leaves the selection as it was and
// does not wrap round.
TEST_F(CityScreenTest, ArrowKeysStepThroughTheCardsAndStopAtTheEnds) {
    Show();
    Press(KeyCode::LeftArrow);
    Frames(30);
    EXPECT_EQ(SelectedIndex(), 0) << "nothing before the first card";
    Press(KeyCode::RightArrow);
    Frames(40); // the 0.4 s scroll
    EXPECT_EQ(SelectedIndex(), 1);
    EXPECT_EQ(screen->Selection()->Id(), "paris");
    EXPECT_TRUE(screen->SelectedButton()->IsDocked());
    EXPECT_FALSE(screen->PlayButton()->IsEnabled()) << "paris is locked";
    const int last = static_cast<int>(screen->CityButtons().size()) - 1;
    // Jumps straight to the last card, so the test need not scroll through the whole carousel and
    // its length does not matter.
    screen->SelectCity(screen->CityButtons().back(), false);
    Frames(2);
    Press(KeyCode::RightArrow);
    Frames(30);
    EXPECT_EQ(SelectedIndex(), last);
}

TEST_F(CityScreenTest, PlayKeepsTheModesColourAfterBrowsingALockedCity) {
    // Set before the screen is shown, so the first colour read below already belongs to this mode.
    Profile::Instance().SetGameMode(GameMode::ZEN);
    Show();
    // Resolved through the menu and its theme, so the expected colour follows the theme instead of
    // being fixed here.
    const Color32 zen = menu->GetModeColor(GameMode::ZEN, false).GetColor(menu->GetTheme());
    Frames(30);
    EXPECT_EQ(screen->PlayButton()->CurrentBackgroundColor(), zen);
    Press(KeyCode::RightArrow);
    // Play is switched off on the locked second card and on again by the way back. The checks at
    // the end require that this round trip leaves neither button with a leftover colour.
    Frames(40);
    ASSERT_FALSE(screen->PlayButton()->IsEnabled()) << "the second city is locked";
    Press(KeyCode::LeftArrow);
    Frames(40);
    ASSERT_TRUE(screen->PlayButton()->IsEnabled());
    EXPECT_EQ(screen->PlayButton()->CurrentBackgroundColor(), zen);
    EXPECT_EQ(screen->ModeButton()->CurrentBackgroundColor(), zen);
}

TEST_F(CityScreenTest, TheModeButtonTellsOfACityNewlyPlayableInAnotherMode) {
    Profile& profile = Profile::Instance();
    profile.SetGameMode(GameMode::CLASSIC);
    CityProfile& paris = profile.GetCityProfile("paris");
    paris.SetNewlyUnlocked(GameMode::CLASSIC, true); // new in the profile's own mode: the card says so, not Mode
    Show();
    EXPECT_FALSE(screen->ModeButton()->IsNewIndicatorVisible());

    // The indicator is checked on a fresh visit after each change of the flags, hence the way home
    // and back.
    menu->SetOption(MenuOption::Home, false, true);
    Frames(3);
    // The classic flag stays set through the whole test. The indicator therefore goes from off to
    // on and off again by the extreme flag alone.
    paris.SetNewlyUnlocked(GameMode::EXTREME, true);
    Show();
    EXPECT_TRUE(screen->ModeButton()->IsNewIndicatorVisible());

    menu->SetOption(MenuOption::Home, false, true);
    Frames(3);
    paris.SetNewlyUnlocked(GameMode::EXTREME, false);
    Show();
    EXPECT_FALSE(screen->ModeButton()->IsNewIndicatorVisible());
}

TEST_F(CityScreenTest, SelectingACityFindsItsCardOrFallsBackToTheFirst) {
    Show();
    const CityDefinition& berlin = *CityDatabase::Instance().Item("berlin");
    // With false as the second argument the card is already docked when the call returns; no frame
    // has to run before the check.
    screen->SelectCity(berlin, false);
    EXPECT_EQ(screen->Selection(), &berlin);
    EXPECT_TRUE(screen->SelectedButton()->IsDocked());
    // This city is in the database but has no card. Berlin was selected just before, so index 0
    // shows that the selection really moved to the first card and did not simply stay.
    const CityDefinition& menuCity = *CityDatabase::Instance().Item("menu");
    screen->SelectCity(menuCity, false);
    EXPECT_EQ(SelectedIndex(), 0);
}

TEST_F(CityScreenTest, TheDogEarTurnsACardToItsAlternateCity) {
    Show();
    CityScreenButton* withAlternate = nullptr;
    for (CityScreenButton* card : screen->CityButtons()) {
        if (card->HasAlternate()) {
            withAlternate = card;
            break;
        }
    }
    ASSERT_NE(withAlternate, nullptr) << "some built-in city has an alternate";
    CityScreenButton* without = nullptr;
    for (CityScreenButton* card : screen->CityButtons()) {
        // Keeps the first card without an alternate: once the pointer is set, later cards leave it
        // unchanged.
        without = without ? without : (card->HasAlternate() ? nullptr : card);
    }
    ASSERT_NE(without, nullptr);
    screen->SelectCity(without, false);
    Frames(2);
    EXPECT_FALSE(screen->AlternateCityButton()->IsEnabled());
    EXPECT_EQ(screen->AlternateCityButton()->Size(), 0.0f);

    // Taken before the card is turned, because City() then answers with the alternate. This
    // pointer is what the second turn must lead back to.
    const CityDefinition* base = withAlternate->City();
    screen->SelectCity(withAlternate, false);
    Frames(2);
    EXPECT_TRUE(screen->AlternateCityButton()->IsEnabled());
    EXPECT_FLOAT_EQ(screen->AlternateCityButton()->Size(), 30.0f);
    // The call is a toggle: the first turns the card to its alternate, the second turns it back.
    // City() reports the change at once, with no frame in between.
    screen->OnAlternateCity();
    EXPECT_TRUE(withAlternate->IsAlternate());
    EXPECT_EQ(withAlternate->City(), base->AlternateCity());
    screen->OnAlternateCity();
    EXPECT_EQ(withAlternate->City(), base);
    // The menu's return from a game of the alternate city lands on its card, turned to it.
    screen->SelectCity(*base->AlternateCity(), false);
    EXPECT_EQ(screen->SelectedButton(), withAlternate);
    EXPECT_TRUE(withAlternate->IsAlternate());
}

TEST_F(CityScreenTest, TheScoreShowsTheBestOfTheProfilesModeAndHidesInSandbox) {
    Profile::Instance().GetCityProfile("london").GetStatistics(GameMode::CLASSIC).SetMaxTrips(1234);
    // Zen keeps an average as its best, so this is the number the panel must show in that mode.
    Profile::Instance().GetCityProfile("london").GetStatistics(GameMode::ZEN).SetMaxAverageTrips(56);
    Show();
    Frames(2);
    EXPECT_EQ(screen->InfoPanel().alpha(), 255) << "shown for the docked, unlocked city";
    // Only the last three digits are searched for, since the locale may put a separator after the
    // thousand, as in 1,234.
    EXPECT_NE(screen->ScoreValue()->GetText().find("234"), std::string::npos);
    Profile::Instance().SetGameMode(GameMode::ZEN);
    EXPECT_EQ(screen->ScoreValue()->GetText(), "56");
    Profile::Instance().SetGameMode(GameMode::SANDBOX);
    EXPECT_FALSE(screen->ScoreLabel()->isVisible());
    EXPECT_FALSE(screen->ScoreValue()->isVisible());
    Profile::Instance().SetGameMode(GameMode::CLASSIC);
    screen->SelectCity(*CityDatabase::Instance().Item("paris"), false);
    Frames(1);
    EXPECT_EQ(screen->InfoPanel().alpha(), 0) << "a locked city shows no score";
}

TEST_F(CityScreenTest, PlayStartsTheSelectedCityInTheProfilesModeAndLockedCitiesDoNot) {
    Show();
    screen->SelectCity(*CityDatabase::Instance().Item("paris"), false);
    // The handler is called directly, past the disabled button, so the refusal to start a locked
    // city is tested in the screen itself.
    screen->OnPlay();
    Frames(2);
    EXPECT_FALSE(main->IsInGame());
    Profile::Instance().SetGameMode(GameMode::ZEN);
    screen->SelectCity(*CityDatabase::Instance().Item("london"), false);
    Frames(1);
    // A tap on the docked selection plays too.
    screen->OnCity(screen->SelectedButton());
    // Starting a game takes a number of frames that the test does not fix. The loop stops as soon
    // as the game runs and gives up after 1200 frames, when the assertion below fails.
    for (int i = 0; i < 1200 && !main->IsInGame(); ++i) {
        Frames(1);
    }
    ASSERT_TRUE(main->IsInGame());
    EXPECT_EQ(main->CurrentGame()->Mode(), GameMode::ZEN);
    EXPECT_EQ(main->CurrentGame()->GetCity().Definition().Id(), "london");
}

// ---- the info panel's buttons and the custom-cities button ----------------------------------------------------

namespace {

// A platform without boards of any kind.
class NoBoardsPlatform : public Platform {
public:
    bool HasPersistentLeaderboard() const override { return false; }
    bool HasHistogram() const override { return false; }
};

// Adds detail screens that record the city handed to them, and an achievement tied to london, so
// both panel buttons have somewhere to lead.
class CityDetailsTest : public CityScreenTest {
protected:
    void SetUp() override {
        // Registered before the base fixture sets up, so the definition is in the database by the
        // time the city screen is fetched.
        AchievementDatabase::Instance().Add(AchievementDefinition("thames_crossings", "london"));
        CityScreenTest::SetUp();
    }
    StandInDetailsScreen& Slot(MenuOption option) {
        return dynamic_cast<StandInDetailsScreen&>(*menu->GetScreen(option));
    }
    // Away to the mode screen and back, so that the city screen looks at the platform and the slots again.
    void Revisit() {
        menu->SetOption(MenuOption::Mode, false, true);
        menu->SetOption(MenuOption::City, false, true);
        Frames(2);
    }
    // Built together with the fixture and therefore in place before SetUp runs; it lives until
    // after TearDown.
    DetailSlots slots;
};

// Uses the locale in force at the time of the call, so expected numbers stay right after a test
// switches the language.
std::string Formatted(int value) {
    return LocaleDatabase::Instance().CurrentLocale()->FormatNumber(value);
}

} // namespace

TEST_F(CityDetailsTest, TheInfoPanelShowsWhatEachModeKeeps) {
    CityProfile& london = Profile::Instance().GetCityProfile("london");
    london.GetStatistics(GameMode::CLASSIC).SetMaxTrips(1234);
    // A decoy: zen must show its average of 56, and a panel that read the trips in that mode would
    // show 999.
    london.GetStatistics(GameMode::ZEN).SetMaxTrips(999);
    london.GetStatistics(GameMode::ZEN).SetMaxAverageTrips(56);
    london.GetStatistics(GameMode::EXTREME).SetMaxTrips(78);
    Show();
    struct Case {
        GameMode mode;
        bool score;        // the caption and the number
        int value;         // shown when `score`
        bool leaderboard;  // zen's averages and sandbox games are on no board
        bool achievements; // achievements are played in classic games only
    } cases[] = {
        {GameMode::CLASSIC, true, 1234, true, true}, {GameMode::ZEN, true, 56, false, false},
        {GameMode::EXTREME, true, 78, true, false},  {GameMode::SANDBOX, false, 0, false, false},
        {GameMode::CLASSIC, true, 1234, true, true}, // and everything comes back
    };
    const CityDefinition& city = *screen->Selection();
    // The rows run in order on one screen, so each also checks the change from the row before. The
    // last one follows sandbox, where both buttons and the score were hidden.
    for (const Case& c : cases) {
        SCOPED_TRACE(EnumName(c.mode));
        Profile::Instance().SetGameMode(c.mode);
        Frames(2);
        EXPECT_EQ(screen->ScoreLabel()->isVisible(), c.score);
        EXPECT_EQ(screen->ScoreValue()->isVisible(), c.score);
        if (c.score) {
            EXPECT_EQ(screen->ScoreValue()->GetText(), Formatted(c.value));
        }
        EXPECT_EQ(screen->LeaderboardButton()->isVisible(), c.leaderboard);
        if (c.leaderboard) {
            // Visibility depends on the mode, but whether the button can be used depends on the
            // city's unlock state in that mode, so it is compared with the definition.
            EXPECT_EQ(screen->LeaderboardButton()->IsEnabled(), city.IsUnlocked(c.mode));
        }
        EXPECT_EQ(screen->DoesCityHaveAchievements(), c.achievements);
        EXPECT_EQ(screen->AchievementButton()->isVisible(), c.achievements);
        EXPECT_EQ(screen->AchievementButton()->IsEnabled(), c.achievements);
    }
    // Side by side, the achievement button one step left of the leaderboard button.
    EXPECT_TRUE(screen->IsLeaderboardButtonInInfoPanel());
    EXPECT_EQ(screen->LeaderboardButton()->GetPosition(), Vector2(CityScreen::LeaderboardButtonPosition));
    EXPECT_EQ(screen->AchievementButton()->GetPosition(),
              Vector2(CityScreen::LeaderboardButtonPosition) - Vector2(CityScreen::AchievementButtonOffset));
}

TEST_F(CityDetailsTest, AchievementsOfACityCountForItsOtherFacesButNotForOtherCities) {
    Show();
    // The only achievement the fixture adds names london, not this city, so a match by the
    // selected city's own id would find nothing.
    screen->SelectCity(*CityDatabase::Instance().Item("london1960"), false);
    Frames(2);
    ASSERT_EQ(screen->Selection()->Id(), "london1960");
    EXPECT_TRUE(screen->DoesCityHaveAchievements()) << "its base city is london";
    screen->SelectCity(*CityDatabase::Instance().Item("berlin"), false);
    Frames(2);
    EXPECT_FALSE(screen->DoesCityHaveAchievements());
    EXPECT_FALSE(screen->AchievementButton()->isVisible());
    EXPECT_FALSE(screen->AchievementButton()->IsEnabled());
}

TEST_F(CityDetailsTest, TheButtonsAndTheirKeysHandTheSelectedCityToTheirScreens) {
    Show();
    const CityDefinition* shown = screen->Selection();
    ASSERT_EQ(shown->Id(), "london");
    Press(KeyCode::UpArrow);
    EXPECT_EQ(menu->Option(), MenuOption::Leaderboard);
    // Compares pointers: the detail screen must receive the very definition that was selected, not
    // merely one with the same id.
    EXPECT_EQ(Slot(MenuOption::Leaderboard).City(), shown);

    menu->SetOption(MenuOption::City, false, true);
    Frames(2);
    // Read before the key press to prove that opening the achievement screen is what clears the
    // tip.
    EXPECT_TRUE(Profile::Instance().ProFileData().IsTipRequired("AchievementModeIconTip"));
    Press(KeyCode::A);
    EXPECT_EQ(menu->Option(), MenuOption::Achievement);
    EXPECT_EQ(Slot(MenuOption::Achievement).City(), shown);
    EXPECT_FALSE(Profile::Instance().ProFileData().IsTipRequired("AchievementModeIconTip")) << "seen";

    // Both are locked while the carousel scrolls, and free again once it rests.
    menu->SetOption(MenuOption::City, false, true);
    Frames(2);
    Press(KeyCode::RightArrow);
    // Few enough frames to be still inside the scroll of 0.4 s; the 40 further frames below carry
    // it past the end.
    Frames(2);
    EXPECT_TRUE(screen->LeaderboardButton()->IsLocked());
    EXPECT_TRUE(screen->AchievementButton()->IsLocked());
    Frames(40);
    // This lock concerns input during the scroll, not the city's unlock rule: the carousel now
    // rests on paris, which cannot be played yet, and both buttons are free all the same.
    EXPECT_FALSE(screen->LeaderboardButton()->IsLocked());
    EXPECT_FALSE(screen->AchievementButton()->IsLocked());
}

TEST_F(CityDetailsTest, WithoutBoardsTheLeaderboardButtonLeavesThePanelAndItsPlaceGoesToTheAchievements) {
    Show();
    ASSERT_TRUE(screen->IsLeaderboardButtonInInfoPanel());
    // Declared outside the inner block so that it outlives its installation. Leaving the block
    // ends the installation, and the visit after it sees the former platform again.
    NoBoardsPlatform platform;
    {
        Platform::ScopedInstall install(platform);
        Revisit();
        EXPECT_FALSE(screen->IsLeaderboardButtonInInfoPanel());
        // The button is taken out of its container altogether, not just hidden, so coming back
        // means adding it again.
        EXPECT_EQ(screen->LeaderboardButton()->container(), nullptr);
        EXPECT_FALSE(screen->LeaderboardButton()->IsEnabled());
        EXPECT_EQ(screen->AchievementButton()->GetPosition(), Vector2(CityScreen::LeaderboardButtonPosition));
        // The shortcut must go together with the button: the key leaves the menu on the city
        // screen.
        Press(KeyCode::UpArrow);
        EXPECT_EQ(menu->Option(), MenuOption::City);
        // All-time boards count once the player can sign in to them.
        platform.SetLeaderboardState(PlatformLeaderboardState::NotLoggedIn);
        Revisit();
        EXPECT_FALSE(screen->IsLeaderboardButtonInInfoPanel()) << "no all-time boards on this platform";
    }
    Revisit();
    EXPECT_TRUE(screen->IsLeaderboardButtonInInfoPanel()) << "back with the boards";
    EXPECT_TRUE(screen->LeaderboardButton()->IsEnabled());
    EXPECT_EQ(screen->AchievementButton()->GetPosition(),
              Vector2(CityScreen::LeaderboardButtonPosition) - Vector2(CityScreen::AchievementButtonOffset));
}

// The game itself: the leaderboard screen is in the menu, so its button shows and answers its key; no achievement
// screen is, so that button stays away whatever definitions there are.
TEST_F(CityScreenTest, TheInfoPanelButtonsShowWithTheirScreensAndLeadToThem) {
    // Tied to london, the card selected on the first visit, so the achievement button has
    // something to show without any further selection.
    AchievementDatabase::Instance().Add(AchievementDefinition("london1", "london", AchievementType::Score, 1, 0, {}));
    ASSERT_NE(menu->GetScreen(MenuOption::Leaderboard), nullptr);
    ASSERT_NE(menu->GetScreen(MenuOption::Achievement), nullptr);
    Show();
    EXPECT_TRUE(screen->DoesCityHaveAchievements());
    EXPECT_TRUE(screen->IsLeaderboardButtonInInfoPanel());
    EXPECT_TRUE(screen->LeaderboardButton()->IsEnabled());
    EXPECT_TRUE(screen->AchievementButton()->isVisible());
    EXPECT_TRUE(screen->AchievementButton()->IsEnabled());
    Press(KeyCode::UpArrow);
    EXPECT_EQ(menu->Option(), MenuOption::Leaderboard);
}

TEST_F(CityScreenTest, TheAchievementButtonOpensTheCitysList) {
    AchievementDatabase::Instance().Add(AchievementDefinition("london1", "london", AchievementType::Score, 1, 0, {}));
    Show();
    ASSERT_TRUE(screen->AchievementButton()->IsEnabled());
    Press(KeyCode::A);
    EXPECT_EQ(menu->Option(), MenuOption::Achievement);
}

// Runs several locales through one screen. The first returns at the end, after Arabic, to show
// that fonts, anchors and positions go back and do not depend on the language before.
TEST_F(CityDetailsTest, TheScoreTakesTheSmallFontsWhenItsTextIsWideAndHangsRightToLeft) {
    Show();
    struct Case {
        const char* locale;
        bool rightToLeft;
    } cases[] = {{"zh_CN", false}, {"en_US", false}, {"de", false}, {"ar", true}, {"zh_CN", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        UseLocaleForTest(c.locale);
        Frames(2);
        // The rule, worked out here from the regular fonts' widths.
        Font* labelRegular = FontDatabase::Helvetica22;
        ASSERT_NE(labelRegular, nullptr);
        // The margin is added to the caption alone; the number is measured bare.
        const float caption =
            Label::Lookup(StringKey(StringId::BEST_SCORE)).GetWidth(*labelRegular) + CityScreen::StatisticsValueMargin;
        // A sample of four digits stands for the score, so the font does not depend on the best
        // result reached in the profile.
        const float number =
            LocalizedString(LocaleDatabase::Instance().CurrentLocale(), Formatted(9999)).GetWidth(*labelRegular);
        // The wider of the two texts decides for both. If only the caption exceeds the threshold,
        // the number takes the small font too.
        const bool small = std::max(caption, number) > CityScreen::StatisticsValueWidthThreshold;
        Font* expected = small ? FontDatabase::Helvetica14 : FontDatabase::Helvetica22;
        EXPECT_EQ(screen->StatisticsLabelFont(), expected);
        EXPECT_EQ(screen->StatisticsValueFont(), expected);
        EXPECT_EQ(screen->ScoreLabel()->GetFont(), expected);
        EXPECT_EQ(screen->ScoreValue()->GetFont(), expected);

        // Direction and size together pick one of four positions, so a small font in a
        // right-to-left language has a place of its own.
        const Vector2 label =
            c.rightToLeft ? (small ? CityScreen::ScoreLabelSmallRightPosition : CityScreen::ScoreLabelRightPosition)
                          : (small ? CityScreen::ScoreLabelSmallPosition : CityScreen::ScoreLabelPosition);
        EXPECT_EQ(screen->ScoreLabel()->GetPosition(), label);
        EXPECT_EQ(screen->ScoreValue()->GetPosition(), screen->GetScoreValuePosition());
        EXPECT_LT(screen->ScoreValue()->GetPosition().y, label.y);
        // With an anchor of 1 the text ends at its position and grows to the left; with 0 it
        // starts there and grows to the right.
        const float anchor = c.rightToLeft ? 1.0f : 0.0f;
        EXPECT_EQ(screen->ScoreLabel()->GetAnchor().x, anchor);
        EXPECT_EQ(screen->ScoreValue()->GetAnchor().x, anchor);
        const Vector2 leaderboard =
            c.rightToLeft ? CityScreen::LeaderboardButtonPositionRight : CityScreen::LeaderboardButtonPosition;
        const Vector2 step = CityScreen::AchievementButtonOffset;
        EXPECT_EQ(screen->LeaderboardButton()->GetPosition(), leaderboard);
        // The offset is mirrored: the achievement button stands one step to the left of the
        // leaderboard button in left-to-right languages and one step to the right otherwise.
        EXPECT_EQ(screen->AchievementButton()->GetPosition(), c.rightToLeft ? leaderboard + step : leaderboard - step);
    }
}

namespace {

// The menu on the service-less platform, which has user-made cities.
class CityScreenUgcTest : public CityScreenTest {
protected:
    // As a member it is set while the fixture is constructed, before SetUp fetches the city
    // screen, and it stays in force until the fixture is destroyed.
    ScopedEnvironment platformSetting{"QUELMIR_PLATFORM", "drmfree"};
};

} // namespace

TEST_F(CityScreenTest, WithoutUserMadeCitiesThereIsNoCustomCitiesButton) {
    ASSERT_FALSE(Platform::Instance().SupportsUgc()) << "the edition's platform has none";
    EXPECT_EQ(screen->UgcButton(), nullptr);
    EXPECT_EQ(menu->GetScreen(MenuOption::UgcCity), nullptr);
    Show();
    // With no button to act on, these three calls must do nothing: no crash, and no change of the
    // menu's option.
    screen->ShowUGCButton();
    screen->HideUGCButton();
    screen->OnUgc();
    EXPECT_EQ(menu->Option(), MenuOption::City);
}

TEST_F(CityScreenUgcTest, TheCustomCitiesButtonFadesAndLeadsToTheCustomCities) {
    ASSERT_TRUE(Platform::Instance().SupportsUgc());
    LabelButton* button = screen->UgcButton();
    ASSERT_NE(button, nullptr);
    Show();
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->LocalizedLabel().Text(), Label::Lookup(StringKey(StringId::UGC_TO_UGC_MENU)).Text());
    EXPECT_EQ(button->CurrentBackgroundColor(), screen->PlayButton()->CurrentBackgroundColor());
    // It stands at the top right, inside the margin, above the play column.
    const Rect d = button->Dimensions();
    const Vector2 topRight = button->LocalToGlobal(Vector2(d.x + d.width, d.y + d.height));
    EXPECT_LE(topRight.x, MenuLayout::HalfWidth() - UI::Screen::MARGIN + 0.5f);
    EXPECT_LE(topRight.y, MenuLayout::HalfHeight() - UI::Screen::MARGIN + 0.5f);
    EXPECT_GT(button->LocalToGlobal(Vector2()).y, 0.0f);
    EXPECT_LT(screen->PlayButton()->LocalToGlobal(Vector2()).y, 0.0f);

    // A fade waits 0.4 s, then takes 0.4 s.
    Frames(60);
    ASSERT_EQ(button->Alpha(), 255);
    screen->HideUGCButton();
    // The checks fall 20, 36 and 56 frames after the call. At 60 frames a second the wait lasts 24
    // frames and the fade ends at 48, so they meet the wait, the middle of the fade and its end.
    Frames(20);
    EXPECT_EQ(button->Alpha(), 255) << "still waiting";
    Frames(16);
    EXPECT_GT(button->Alpha(), 0);
    EXPECT_LT(button->Alpha(), 255);
    Frames(20);
    EXPECT_EQ(button->Alpha(), 0);
    screen->ShowUGCButton();
    Frames(50);
    EXPECT_EQ(button->Alpha(), 255);
    // Without transitions the alpha jumps.
    Profile::Instance().SetIsSkippingTransitions(true);
    screen->HideUGCButton();
    EXPECT_EQ(button->Alpha(), 0);
    screen->ShowUGCButton();
    EXPECT_EQ(button->Alpha(), 255);

    Profile::Instance().SetGameMode(GameMode::EXTREME);
    // The background takes up the new mode's colour over some frames, so it is read only after
    // they have run.
    Frames(30);
    EXPECT_EQ(button->CurrentBackgroundColor(),
              menu->GetModeColor(GameMode::EXTREME, false).GetColor(menu->GetTheme()));
    button->Click();
    EXPECT_EQ(menu->Option(), MenuOption::UgcCity);
}
