#include "menus/CityScreen.h"
#include "MenuTestSupport.h"
#include "TestSupport.h"
#include "app/Main.h"
#include "app/MainTestSupport.h"
#include "content/CityDatabase.h"
#include "content/CityDefinition.h"
#include "engine/Engine.h"
#include "menus/CityButton.h"
#include "menus/CityButtonSkin.h"
#include "menus/DogEarButton.h"
#include "menus/Menu.h"
#include "menus/MenuController.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "ui/Label.h"
#include "ui/LabelButton.h"
#include "ui/ScrollPanel.h"
#include <gtest/gtest.h>

namespace {

class CityScreenTest : public HeadlessMenuTest {
protected:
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
        ASSERT_FALSE(screen->CityButtons().empty());
    }
    template <typename F> void Frame(F input) {
        EngineInput& in = Engine::Get().Input();
        in.BeginFrame();
        input(in);
        RunMainFrame(*main);
        in.ReleaseAll();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Frame([](EngineInput&) {});
        }
    }
    void Press(KeyCode key) {
        Frame([key](EngineInput& in) { in.KeyDown(key); });
    }
    int SelectedIndex() const {
        const auto& cards = screen->CityButtons();
        return static_cast<int>(std::find(cards.begin(), cards.end(), screen->SelectedButton()) - cards.begin());
    }
    CityScreen* screen = nullptr;
};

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

TEST_F(CityScreenTest, EveryCardIsLockedExactlyByItsCitysUnlockRule) {
    Show();
    for (GameMode mode : {GameMode::CLASSIC, GameMode::ZEN, GameMode::EXTREME, GameMode::SANDBOX}) {
        Profile::Instance().SetGameMode(mode);
        for (CityScreenButton* card : screen->CityButtons()) {
            const CityDefinition& city = *card->City();
            const auto& required = city.RequiredAchievements()[static_cast<std::size_t>(mode)];
            bool unlocked = required.empty();
            for (const std::string& id : required) {
                unlocked = unlocked || Profile::Instance().IsAchievementCompleted(id, false);
            }
            const auto& skin = dynamic_cast<CityButton&>(*card).Skin();
            EXPECT_EQ(skin.IsLocked(), !unlocked) << city.Id() << " " << static_cast<int>(mode);
            EXPECT_EQ(skin.LockedText().isVisible(), !unlocked) << city.Id();
            if (!unlocked) {
                EXPECT_FALSE(skin.LockedText().GetLocalizedString().Text().empty()) << city.Id();
            }
        }
    }
}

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
    screen->SelectCity(screen->CityButtons().back(), false);
    Frames(2);
    Press(KeyCode::RightArrow);
    Frames(30);
    EXPECT_EQ(SelectedIndex(), last);
}

TEST_F(CityScreenTest, SelectingACityFindsItsCardOrFallsBackToTheFirst) {
    Show();
    const CityDefinition& berlin = *CityDatabase::Instance().Item("berlin");
    screen->SelectCity(berlin, false);
    EXPECT_EQ(screen->Selection(), &berlin);
    EXPECT_TRUE(screen->SelectedButton()->IsDocked());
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
        without = without ? without : (card->HasAlternate() ? nullptr : card);
    }
    ASSERT_NE(without, nullptr);
    screen->SelectCity(without, false);
    Frames(2);
    EXPECT_FALSE(screen->AlternateCityButton()->IsEnabled());
    EXPECT_EQ(screen->AlternateCityButton()->Size(), 0.0f);

    const CityDefinition* base = withAlternate->City();
    screen->SelectCity(withAlternate, false);
    Frames(2);
    EXPECT_TRUE(screen->AlternateCityButton()->IsEnabled());
    EXPECT_FLOAT_EQ(screen->AlternateCityButton()->Size(), 30.0f);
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
    Profile::Instance().GetCityProfile("london").GetStatistics(GameMode::ZEN).SetMaxAverageTrips(56);
    Show();
    Frames(2);
    EXPECT_EQ(screen->InfoPanel().alpha(), 255) << "shown for the docked, unlocked city";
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
    screen->OnPlay();
    Frames(2);
    EXPECT_FALSE(main->IsInGame());
    Profile::Instance().SetGameMode(GameMode::ZEN);
    screen->SelectCity(*CityDatabase::Instance().Item("london"), false);
    Frames(1);
    // A tap on the docked selection plays too.
    screen->OnCity(screen->SelectedButton());
    for (int i = 0; i < 1200 && !main->IsInGame(); ++i) {
        Frames(1);
    }
    ASSERT_TRUE(main->IsInGame());
    EXPECT_EQ(main->CurrentGame()->Mode(), GameMode::ZEN);
    EXPECT_EQ(main->CurrentGame()->GetCity().Definition().Id(), "london");
}
