// The weekly offer's text column: the title over a left-justified blurb that tells how many choices are left,
// centred on the screen, hanging from its right edge in a right-to-left locale.

#include "ingame/NewAssetOfferScreen.h"

#include "../ui/UiTestSupport.h"
#include "content/CityDefinition.h"
#include "content/ThemeDatabase.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/Randomator.h"
#include "ui/Label.h"
#include "ui/Panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// Puts an offer screen over a new london game and reads its labels back. Open makes the game and
// the screen, sets the pending awards and brings the screen in by hand, so UseLocale comes before
// it. The screen is built on a reference to the game, so it is released and destroyed first, both
// in TearDown and before a second Open.
class NewAssetOfferScreenTest : public UiTextTest {
protected:
    void SetUp() override {
        UiTextTest::SetUp();
        // A skip in the base SetUp returns only from that function, so the rest has to be left out
        // here.
        if (IsSkipped()) {
            return;
        }
        ThemeDatabase::Instance().Load();
        london = CityDefinition::Load("london", false);
        ASSERT_TRUE(london);
    }
    void TearDown() override {
        // Null when the test was skipped or stopped before Open.
        if (screen) {
            screen->Release();
        }
        screen.reset();
        game.reset();
        UiTextTest::TearDown();
    }
    void Open(int awards) {
        game = std::make_unique<Game>(GameMode::CLASSIC, std::make_unique<City>(*london, &random, 0, false), &random,
                                      false, *hub);
        screen = std::make_unique<NewAssetOfferScreen>(*game);
        game->SetPendingAssetCount(awards);
        screen->HandleTransitionIn(nullptr);
    }

    std::unique_ptr<CityDefinition> london;
    Randomator random{7};
    std::unique_ptr<Game> game;
    std::unique_ptr<NewAssetOfferScreen> screen;
};

// A label's text without the line feeds its width put in.
std::string Unwrapped(const Label& label) {
    // Line feeds are erased, not turned into spaces, so the comparisons need the wrap to keep the
    // space beside each break.
    std::string text = label.GetText();
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    return text;
}

} // namespace

TEST_F(NewAssetOfferScreenTest, TheBlurbTellsTheChoicesLeftAndALocaleChangeShowsItAlone) {
    UseLocale("en_US");
    Open(2);
    ASSERT_NE(screen->Blurb(), nullptr);
    screen->OnAsset(0); // the locomotive row; two upgrade rows follow
    ASSERT_NE(screen->Row(), nullptr);
    const std::string blurb = Label::Lookup(screen->Offer().GetView().blurb).Text();
    ASSERT_TRUE(screen->Offer().GetView().remaining);
    const std::string remaining = Label::Lookup(*screen->Offer().GetView().remaining).Text();
    EXPECT_EQ(Unwrapped(*screen->Blurb()), blurb + " " + remaining);
    // The same locale again: the text gets shorter through the handler, not through another
    // translation.
    screen->HandleLocaleChanged(LocaleOf("en_US").get());
    EXPECT_EQ(Unwrapped(*screen->Blurb()), blurb);
}

TEST_F(NewAssetOfferScreenTest, TheColumnIsCentredAndHangsFromItsRightEdgeInARightToLeftLocale) {
    for (const char* id : {"en_US", "ar"}) {
        SCOPED_TRACE(id);
        const bool rightToLeft = std::string(id) == "ar";
        UseLocale(id);
        // Null on the first pass; on the second, the old screen must go before Open replaces its
        // game.
        if (screen) {
            screen->Release();
        }
        screen.reset();
        Open(1);
        ASSERT_NE(screen->TextPanel(), nullptr);
        // The wider of the two counts: with a PanelWidth of 400, a title of 500 would put the
        // panel at -250, a title of 300 at -200.
        const float width = std::max(screen->Title()->textRect().width, NewAssetOfferScreen::PanelWidth);
        EXPECT_NEAR(screen->TextPanel()->x(), -0.5f * width, 0.01f);
        for (Label* label : {screen->Title(), screen->Blurb()}) {
            EXPECT_EQ(label->anchorX(), rightToLeft ? 1.0f : 0.0f);
            // The right edge is PanelWidth even when the title is wider.
            EXPECT_NEAR(label->x(), rightToLeft ? NewAssetOfferScreen::PanelWidth : 0.0f, 0.01f);
        }
    }
}
