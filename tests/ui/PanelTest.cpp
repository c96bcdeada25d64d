// The panel's layout arithmetic with the game's fonts: margins that collapse, the gap above buttons, rows of texts, the
// width rules, the select's advance and the anchoring of the built block.

#include "ui/Panel.h"
#include "cityview/TimerSprite.h"

#include "ScreenTestSupport.h"
#include "content/UIConstants.h"
#include "text/LocalizedString.h"
#include "ui/Icon.h"
#include "ui/IconCheckbox.h"
#include "ui/LabelButton.h"
#include "ui/OutlineIconCheckbox.h"

#include <gtest/gtest.h>

namespace {

class PanelTest : public ScreenTest {
protected:
    LocalizedString Text(const std::string& text) {
        // A fixed locale keeps the measured texts independent of the language that happens to be
        // current.
        return LocalizedString(LocaleDatabase::Instance().FallbackLocale(), text);
    }
    // The top edge of a button placed at the cursor, in the body's units (y down from the top).
    static float TopOf(LabelButton& b) { return -(b.y() - b.Dimensions().y); }
    // The cursor grows downwards while y grows upwards, hence the minus sign in TopOf. For
    // example, a button at y = -14 whose Dimensions().y is -4 has its top at 10; with a height of
    // 30 its bottom is at 40.
    static float BottomOf(LabelButton& b) { return TopOf(b) + b.Dimensions().height; }
};

TEST_F(PanelTest, TheFirstItemTakesNoTopMarginAndABottomMarginCollapsesWithTheButtonGap) {
    Panel panel(nullptr, 600.0f, false, nullptr);
    // The top margin of 50 is dropped because nothing stands above the title, so y stays 0.
    Label* title = panel.AddTitle(Text("Menu"), nullptr, TextHeight::CHARACTER, 50.0f, 3.0f);
    EXPECT_EQ(title->y(), 0.0f);
    const float afterTitle = panel.Cursor();
    // The cursor already includes the bottom margin of 3, so it is taken off to get the height of
    // the title alone.
    const float titleAdvance = afterTitle - 3.0f;
    EXPECT_GT(titleAdvance, 0.0f);
    EXPECT_LT(titleAdvance,
              title->textRect().height); // no descenders: the letters' own height

    LabelButton* first = panel.AddButton(StringKey(StringId::RESUME));
    // Mobile gap 8 against the title's margin 3: 8 below the title, not 11.
    EXPECT_FLOAT_EQ(TopOf(*first), titleAdvance + 8.0f);
    LabelButton* second = panel.AddButton(StringKey(StringId::OPTIONS));
    // Between two buttons the gap counts once, measured from the bottom of the first.
    EXPECT_FLOAT_EQ(TopOf(*second), BottomOf(*first) + 8.0f);
    panel.Build(0.0f, 0.0f);
    // The block ends with the last button; no gap is added below it.
    EXPECT_FLOAT_EQ(panel.Dimensions().height, BottomOf(*second));
    EXPECT_FLOAT_EQ(first->x(), 0.0f);
}

// A timer sits in the body where it is put and takes no room in the layout.
TEST_F(PanelTest, ATimerTakesNoRoomInTheLayout) {
    Panel panel(nullptr, 600.0f, false, nullptr);
    panel.AddTitle(Text("Menu"), nullptr, TextHeight::CHARACTER, 50.0f, 3.0f);
    const float cursor = panel.Cursor();
    TimerSprite* timer = panel.AddTimer({120.0f, -40.0f}, 25.0f);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(panel.Cursor(), cursor);
    EXPECT_FLOAT_EQ(timer->x(), 120.0f);
    EXPECT_FLOAT_EQ(timer->Radius(), 25.0f);
    EXPECT_EQ(timer->Completion(), 1.0f);
}

TEST_F(PanelTest, ATextOfNoHeightLeavesCursorAndMarginAlone) {
    Panel panel(nullptr, 600.0f, false, nullptr);
    panel.AddTitle(Text("Title"), nullptr, TextHeight::LINE, 0.0f, 7.0f);
    const float cursor = panel.Cursor();
    // Both margins of 30 are ignored as well: the text is placed at the cursor, and the 7 left by
    // the title remains there for the next item to collapse with.
    Label* aside = panel.AddTitle(Text("Aside"), nullptr, TextHeight::NONE, 30.0f, 30.0f);
    EXPECT_EQ(panel.Cursor(), cursor);
    EXPECT_EQ(panel.Margin(), 7.0f);
    EXPECT_FLOAT_EQ(aside->y(), -cursor);
}

TEST_F(PanelTest, TextsInARowStartAtItsTopAndTheRowTakesTheTallest) {
    Panel panel(nullptr, 600.0f, false, nullptr);
    // A call without an open row must leave the cursor alone; the offsets of 10 below would be
    // wrong otherwise.
    panel.EndRow(); // no row open: nothing
    panel.AddWhitespace(10.0f);
    panel.BeginRow();
    // The shorter text comes first and has the smaller margin, so a row that used its first item,
    // or added the heights up, would give a different result.
    Label* small = panel.AddText(Text("small"), FontDatabase::Helvetica18, UI::Constants::BLACK, TextHeight::LINE, 0.0f,
                                 2.0f, false, TextJustification::DontBreak);
    Label* big = panel.AddText(Text("BIG"), FontDatabase::Helvetica60Bold, UI::Constants::BLACK, TextHeight::LINE, 0.0f,
                               5.0f, false, TextJustification::DontBreak);
    EXPECT_FLOAT_EQ(small->y(), -10.0f);
    EXPECT_FLOAT_EQ(big->y(), -10.0f);
    // The cursor waits until the row is closed, which is what lets both texts start at the same
    // top.
    EXPECT_EQ(panel.Cursor(), 10.0f);
    panel.EndRow(&UI::Constants::LIGHT_GREY);
    // The row advances by the height of the taller text and by 5, the larger of the two margins.
    EXPECT_FLOAT_EQ(panel.Cursor(), 10.0f + big->textRect().height + 5.0f);
    // The 5 is already part of the cursor but is not left as a margin, so the next gap would not
    // collapse with it.
    EXPECT_EQ(panel.Margin(), 0.0f);
}

TEST_F(PanelTest, AnUnsetWidthTakesTheFirstItemsAndAGrowingPanelTheWidest) {
    // A width of -1 means unset. Without the grow flag the first item fixes it, and the wider
    // title after it changes nothing.
    Panel fixed(nullptr, -1.0f, false, nullptr);
    Label* narrow = fixed.AddTitle(Text("ab"), nullptr, TextHeight::LINE, 0.0f, 0.0f);
    fixed.AddTitle(Text("a much wider title"), nullptr, TextHeight::LINE, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(fixed.Width(), narrow->textRect().width);

    Panel growing(nullptr, -1.0f, true, nullptr);
    growing.AddTitle(Text("ab"), nullptr, TextHeight::LINE, 0.0f, 0.0f);
    Label* wide = growing.AddTitle(Text("a much wider title"), nullptr, TextHeight::LINE, 0.0f, 0.0f);
    // A narrower item after the widest must not shrink the panel again.
    growing.AddTitle(Text("abc"), nullptr, TextHeight::LINE, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(growing.Width(), wide->textRect().width);
}

TEST_F(PanelTest, BuildAnchorsTheBlockOnceLeavingOutTheTrailingMargin) {
    struct Case {
        float ax, ay;
        float bodyX, bodyY;
    };
    // The block is 100 wide and 40 high. The anchor moves the body left by its share of the width
    // and up by its share of the height: 0.5 and 0.5 give x = -50 and y = 20.
    for (const Case c :
         {Case{0.5f, 0.5f, -50.0f, 20.0f}, Case{0.0f, 0.0f, 0.0f, 0.0f}, Case{1.0f, 1.0f, -100.0f, 40.0f}}) {
        Panel panel(nullptr, 100.0f, false, nullptr);
        panel.AddWhitespace(40.0f);
        // This margin has nothing below it to keep apart, so the height stays 40 and not 46; the
        // anchoring would shift too if it were counted.
        panel.SetBottomMargin(6.0f);
        panel.Build(c.ax, c.ay);
        EXPECT_FLOAT_EQ(panel.Dimensions().height, 40.0f);
        EXPECT_FLOAT_EQ(panel.Body().x(), c.bodyX);
        EXPECT_FLOAT_EQ(panel.Body().y(), c.bodyY);
        EXPECT_FLOAT_EQ(panel.Dimensions().x, -100.0f * c.ax);
        EXPECT_FLOAT_EQ(panel.Dimensions().y, -40.0f * c.ay);
        // If this build took effect, the body's x would be -25, which none of the cases expects.
        panel.Build(0.25f, 0.25f); // a second build does nothing
        EXPECT_FLOAT_EQ(panel.Body().x(), c.bodyX);
    }
}

TEST_F(PanelTest, LockingReachesItsButtonsAndStopsItsArbitrationAndClearStartsAgain) {
    Panel panel(nullptr, 600.0f, false, nullptr);
    LabelButton* button = panel.AddButton(StringKey(StringId::RESUME));
    panel.SetIsLocked(true);
    EXPECT_TRUE(button->IsLocked());
    // The panel hands out key presses in its own update, so stopping that update keeps a locked
    // panel from reading keys.
    EXPECT_FALSE(panel.IsUpdating());
    // A button added to a locked panel starts locked.
    LabelButton* later = panel.AddButton(StringKey(StringId::OPTIONS));
    EXPECT_TRUE(later->IsLocked());
    panel.SetIsLocked(false);
    EXPECT_FALSE(button->IsLocked());
    EXPECT_TRUE(panel.IsUpdating());

    panel.Build(0.5f, 0.5f);
    // Takes the panel back to its building state, so items can be added and Build works again.
    // Clearing empties the body, so the two button pointers are not used after this.
    panel.Clear();
    EXPECT_TRUE(panel.IsBuilding());
    EXPECT_EQ(panel.Cursor(), 0.0f);
    EXPECT_TRUE(panel.Elements().empty());
    EXPECT_EQ(panel.Body().GetChildCount(), 0);
}

TEST_F(PanelTest, CheckboxesStandRightOfThePanelsEdgeWithTheirLabelsLeftOfIt) {
    Panel panel(nullptr, 600.0f, false, nullptr);
    panel.AddWhitespace(10.0f);
    OutlineIconCheckbox* box = panel.AddCheckbox(StringId::NIGHT_MODE, CheckboxStyle::OPTION, true, {});
    Label* label = panel.Labels().back();
    const float h = label->textRect().height;
    const float w = box->Dimensions().width;
    ASSERT_GT(h, 0.0f);
    EXPECT_FLOAT_EQ(box->x(), w / 2.0f + Panel::LABEL_SPACING);
    // The box is centred on its label: half the label's height below the top at 22. With a label
    // 20 high that is y = -32.
    EXPECT_FLOAT_EQ(box->y(), -0.5f * h - 22.0f); // 10, then the gap of 12
    // Anchored at its top right corner, so the label ends at a fixed edge however long the
    // translation is.
    EXPECT_EQ(label->GetAnchor(), Vector2(1.0f, 1.0f));
    EXPECT_FLOAT_EQ(label->y(), -22.0f);
    // The row takes twice the label's height and then leaves a margin of 12. With a height of 20
    // the cursor goes from 22 to 74.
    EXPECT_FLOAT_EQ(panel.Cursor(), 22.0f + 2.0f * h + 12.0f);
    EXPECT_EQ(panel.Margin(), 12.0f);

    // The next checkbox's gap collapses with the margin the first one left.
    const float before = panel.Cursor();
    IconCheckbox* icon = panel.AddIconCheckbox(
        std::make_unique<Icon>(nullptr, Icon::Type::AUDIO_ON, UI::Constants::BLACK, false, 30.0f, 1), false, {});
    EXPECT_FLOAT_EQ(icon->x(), 15.0f + Panel::LABEL_SPACING);
    EXPECT_FLOAT_EQ(icon->y(), -before);
    // The icon's own size of 30 sets the advance here, as there is no label to measure.
    EXPECT_FLOAT_EQ(panel.Cursor(), before + 30.0f + 12.0f);
    EXPECT_EQ(panel.Elements().size(), 2u);
}

TEST_F(PanelTest, AnArrowKeyReachesTheButtonOfTheFirstUnlockedPanelOnly) {
    // Two panels on the stage whose buttons share the right-arrow key: the first panel's early update sees it first.
    Panel first(nullptr, 600.0f, false, nullptr);
    Panel second(nullptr, 600.0f, false, nullptr);
    int firstClicks = 0;
    int secondClicks = 0;
    first.AddButton(
        StringKey(StringId::RESUME), ButtonFlags::DEFAULT, nullptr, [&](UI::Button*, const FTouch*) { ++firstClicks; },
        0.0f, KeyCode::RightArrow);
    second.AddButton(
        StringKey(StringId::OPTIONS), ButtonFlags::DEFAULT, nullptr,
        [&](UI::Button*, const FTouch*) { ++secondClicks; }, 0.0f, KeyCode::RightArrow);
    first.Build(0.5f, 0.5f);
    second.Build(0.5f, 0.5f);
    // The order on the stage decides who is asked first, so this panel has to be added before the
    // other.
    Stage().AddChild(&first);
    Stage().AddChild(&second);
    Step();

    PressKey(KeyCode::RightArrow);
    EXPECT_EQ(firstClicks, 1);
    EXPECT_EQ(secondClicks, 0);
    PressKey(KeyCode::LeftArrow); // nobody's key
    // The sum is still 1, so neither panel reacts to a key that none of its buttons has.
    EXPECT_EQ(firstClicks + secondClicks, 1);

    // A locked panel does not read keys; the other panel's button gets it.
    first.SetIsLocked(true);
    PressKey(KeyCode::RightArrow);
    EXPECT_EQ(firstClicks, 1);
    EXPECT_EQ(secondClicks, 1);
    // Both panels live on the test's stack and must leave the stage before they are destroyed.
    Stage().RemoveAllChildren();
}

} // namespace
