// The credits: the roll that starts from the top at every visit and goes home at its end, the sigil that shows
// from the second visit and starts a zen game in canberra, and the translators' blocks, each centred as a whole.

#include "menus/CreditsScreen.h"
#include "ImageCompare.h"
#include "MenuTestSupport.h"
#include "MenuWindowTest.h"
#include "SeededRandom.h"
#include "../ui/GlyphCoverage.h"
#include "content/CityDefinition.h"
#include "menus/HomeScreen.h"
#include "menus/Menu.h"
#include "menus/MenuController.h"
#include "menus/SigilButton.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "text/LocaleDatabase.h"
#include "ui/Frame.h"
#include "ui/Label.h"
#include "ui/Panel.h"
#include "ui/ScrollPanel.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Puts the visit count back, so that every test starts from a first visit.
struct EntryCountGuard {
    int saved = CreditsScreen::EntryCount();
    EntryCountGuard() { CreditsScreen::SetEntryCount(0); }
    ~EntryCountGuard() { CreditsScreen::SetEntryCount(saved); }
};

class CreditsScreenTest : public HeadlessMenuTest {
protected:
    void SetUp() override {
        HeadlessMenuTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        Profile::Instance().SetIsSkippingTransitions(true);
        menu->SetOption(MenuOption::Home, false, true);
        credits = dynamic_cast<CreditsScreen*>(menu->GetScreen(MenuOption::Credits));
        ASSERT_NE(credits, nullptr);
    }
    void Frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) {
            Engine::Get().Time().BeginFrame(dt);
            main->FixedUpdate();
            main->Update();
            main->LateUpdate();
            main->EndOfFrame();
        }
    }
    float ListY() const { return credits->CreditsPanel().y(); }

    EntryCountGuard entries;
    CreditsScreen* credits = nullptr;
};

} // namespace

TEST_F(CreditsScreenTest, EveryVisitRollsFromTheTopAndTheSigilShowsFromTheSecond) {
    menu->SetOption(MenuOption::Credits);
    EXPECT_FALSE(credits->GetSigilButton().isVisible()) << "hidden on the first visit";
    const float top = ListY();
    EXPECT_FLOAT_EQ(top, credits->CreditsOffset().y);
    Frames(120);
    const float rolled = ListY();
    EXPECT_GT(rolled, top) << "the list rises by itself";

    // Leaving stops the roll where it is.
    menu->SetOption(MenuOption::Home);
    Frames(60);
    EXPECT_FLOAT_EQ(ListY(), rolled);

    menu->SetOption(MenuOption::Credits);
    EXPECT_TRUE(credits->GetSigilButton().isVisible());
    EXPECT_FLOAT_EQ(ListY(), top) << "again from the top";
}

TEST_F(CreditsScreenTest, TheRollGoesHomeAtItsEnd) {
    menu->SetOption(MenuOption::Credits);
    Frames(110, 0.5f);
    EXPECT_EQ(menu->Option(), MenuOption::Credits) << "55 s in";
    Frames(20, 0.5f);
    EXPECT_EQ(menu->Option(), MenuOption::Home);
    const float listHeight = credits->CreditsPanel().Cursor();
    EXPECT_NEAR(ListY(), listHeight, 1.0f) << "the roll ended with the list's foot at the screen's middle";
}

TEST_F(CreditsScreenTest, TheSigilStartsAZenGameInCanberra) {
    menu->SetOption(MenuOption::Credits);
    menu->SetOption(MenuOption::Home);
    menu->SetOption(MenuOption::Credits);
    ASSERT_TRUE(credits->GetSigilButton().isVisible());
    credits->GetSigilButton().Click();
    Frames(2);
    ASSERT_TRUE(main->IsInGame());
    EXPECT_EQ(main->CurrentGame()->GetCity().Definition().Id(), "canberra");
    EXPECT_EQ(main->CurrentGame()->Mode(), GameMode::ZEN);
}

TEST_F(CreditsScreenTest, TranslatorsStandOnlyUnderSelectableLocalesInTheirOrder) {
    const JSON::Value content = JSON::LoadFromString(R"({"translators": {
        "zh_CN": [{"name": "林晓", "native": true}, {"nickname": "no name"}, {"name": "Lena", "nickname": "lenav"}],
        "de": [{"name": "Jonas"}],
        "xx": [{"name": "Nobody"}]}})");
    const auto blocks = CreditsScreen::GetTranslationCredits(*JSON::ToDictionary(content));
    // This edition loads its complete locales only: the column holds a block for each, in the fixed order.
    const LocaleDatabase& locales = LocaleDatabase::Instance();
    std::vector<std::string> expected;
    for (std::string_view id : CreditsScreen::TranslationLocaleOrder()) {
        if (locales.IsLocaleSelectable(id)) {
            expected.emplace_back(id);
        }
    }
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(blocks.size(), expected.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i]->LocaleId(), expected[i]);
        EXPECT_NE(blocks[i]->LocaleId(), "xx");
    }
    const auto zh = std::find_if(blocks.begin(), blocks.end(), [](const auto& b) { return b->LocaleId() == "zh_CN"; });
    ASSERT_NE(zh, blocks.end());
    ASSERT_EQ((*zh)->Credits().size(), 2u) << "an entry without a name is left out";
    EXPECT_FALSE((*zh)->Credits()[0]->HasNickname());
    EXPECT_TRUE((*zh)->Credits()[1]->HasNickname());
    EXPECT_TRUE((*zh)->HasNickname());
}

TEST_F(CreditsScreenTest, ABlockWithANicknameSetsEveryNameInTwoColumnsAndStaysCentred) {
    const auto fallback = LocaleDatabase::Instance().FallbackLocale();
    CreditsScreen::TranslationCredits block("de");
    auto* single = new CreditsScreen::SingleCredit(LocalizedString(fallback, "Jonas Albrecht"));
    auto* twin = new CreditsScreen::DoubleCredit(LocalizedString(fallback, "Lena"), LocalizedString(fallback, "lv"));
    block.Credits().emplace_back(single);
    block.Credits().emplace_back(twin);
    Panel panel(nullptr, -1.0f, false, nullptr);
    block.AddToPanel(panel, false);
    Label* name = single->GetLabel();
    ASSERT_NE(name, nullptr);
    const float singleWidth = name->textRect().width;
    const float twinName = twin->Labels()[0]->textRect().width;
    const float twinNick = twin->Labels()[1]->textRect().width;
    ASSERT_GT(singleWidth, twinName);
    // Both entries in the two-column form: the names end 10 units left of one column line.
    const float shift = name->x() + singleWidth + 10.0f;
    EXPECT_NEAR(twin->Labels()[0]->x() + twinName + 10.0f, shift, 0.01f);
    EXPECT_NEAR(twin->Labels()[1]->x() - 10.0f, shift, 0.01f);
    // The block moved as a whole by minus the mean of the smallest and largest entry offsets: -w/2 for a name
    // alone in the two-column form, (nickname - name)/2 for a name with its nickname.
    const float singleOffset = -singleWidth / 2.0f;
    const float twinOffset = (twinNick - twinName) / 2.0f;
    EXPECT_NEAR(shift, -(singleOffset + twinOffset) / 2.0f, 0.01f);
    panel.Release();
}

TEST(CreditsNotices, CloseWithTheLaterOf2018AndTheCurrentYear) {
    struct Case {
        int year;
        const char* text;
    };
    for (Case c : {Case{2012, "(c) 2014-2018"}, Case{2018, "(c) 2014-2018"}, Case{2031, "(c) 2014-2031"}}) {
        EXPECT_EQ(CreditsScreen::FormatNotice("(c) 2014-{0}", c.year), c.text) << c.year;
    }
}

// ---- Walked with the mouse and keys through SDL, and drawn ----

namespace {

class CreditsWindowTest : public MenuWindowTest {
protected:
    void SetUp() override {
        StartMenu(false);
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
    }
    void ClickBack() {
        UI::Button* back = GetMenu().CurrentScreen()->BackButton();
        ASSERT_NE(back, nullptr);
        Click(Centre(*back, Rect(-5.0f, -5.0f, 10.0f, 10.0f)), 1, 2);
    }

    SeededRandom seeded{12345};
    EntryCountGuard entries;
};

} // namespace

TEST_F(CreditsWindowTest, TheBackArrowRollsTheCreditsEscapeReturnsAndTheSigilStartsAGame) {
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Home); }, 900));
    Frames(10);
    ClickBack();
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Credits); }, 600));
    auto* credits = dynamic_cast<CreditsScreen*>(GetMenu().CurrentScreen());
    ASSERT_NE(credits, nullptr);
    const PngImage shot = Capture(); // one read of the frame, saved and compared
    EXPECT_MATCHES_STORED_IMAGE(shot, "menu_credits");
    // Every character of the roll is on the sheet of the font that draws it (the publisher's Chinese roles too).
    const GlyphCoverage glyphs = CheckGlyphs(credits->GetFrame());
    EXPECT_GT(glyphs.labels, 60);
    EXPECT_EQ(glyphs.missing, "");
    Key(SDLK_ESCAPE);
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Home); }, 600));

    Frames(10);
    ClickBack();
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Credits); }, 600));
    Frames(5);
    SigilButton& sigil = credits->GetSigilButton();
    ASSERT_TRUE(sigil.isVisible());
    Click(Centre(sigil, Rect(-20.0f, -20.0f, 40.0f, 40.0f)), 1, 2);
    ASSERT_TRUE(FramesUntil([&] { return main->IsInGame(); }, 900));
    EXPECT_EQ(main->CurrentGame()->GetCity().Definition().Id(), "canberra");
    EXPECT_EQ(main->CurrentGame()->Mode(), GameMode::ZEN);
}
