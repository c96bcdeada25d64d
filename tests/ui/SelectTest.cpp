// The option picker's steps, ends, signal and dots, and the replay button's live dot.

#include "ui/Select.h"
#include "ui/Panel.h"

#include "ScreenTestSupport.h"
#include "content/UIConstants.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/FStage.h"
#include "text/LocalizedString.h"
#include "ui/Icon.h"
#include "ui/IconButton.h"

#include <gtest/gtest.h>

namespace {

// Moves the choice of small option pickers by step calls, by a search for data and by taps, and
// checks what each leaves behind. Fill gives the options the data 0, 1, 2 and so on, so an
// option's data equals its index. The first three tests work on a Select alone; the tap test puts
// one on the stage first, and the last lets a Panel create and place it.
class SelectTest : public ScreenTest {
protected:
    void Fill(Select& select, int count, int selected) {
        for (int i = 0; i < count; ++i) {
            select.AddOption(
                LocalizedString(LocaleDatabase::Instance().FallbackLocale(), "option " + std::to_string(i)),
                SelectData(i), i == selected);
        }
    }
};

TEST_F(SelectTest, ANonLoopingSelectStopsAtItsEndsAndSignalsEachChangeOnce) {
    Select select(nullptr, false, 200.0f, 1, false);
    int changes = 0;
    // Connected before Fill, so that a signal raised while options are added would be counted too.
    select.SignalChange.Connect([&](Select*) { ++changes; });
    Fill(select, 3, 0);
    EXPECT_EQ(changes, 0); // selecting while adding raises nothing
    EXPECT_EQ(select.SelectionIndex(), 0);
    EXPECT_TRUE(select.Option(0).isVisible());
    EXPECT_FALSE(select.Option(1).isVisible());
    EXPECT_FALSE(select.LeftButton().IsEnabled());
    EXPECT_TRUE(select.RightButton().IsEnabled());

    select.OnLeft(); // at the start: stays, no signal
    EXPECT_EQ(changes, 0);
    select.OnRight();
    EXPECT_EQ(select.SelectionIndex(), 1);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(select.LeftButton().IsEnabled());
    EXPECT_FALSE(select.Option(0).isVisible());
    EXPECT_TRUE(select.Option(1).isVisible());
    select.OnRight();
    EXPECT_FALSE(select.RightButton().IsEnabled());
    select.OnRight();
    EXPECT_EQ(select.SelectionIndex(), 2);
    EXPECT_EQ(changes, 2);

    EXPECT_TRUE(select.SelectOptionWithData(SelectData(2))); // already selected: no signal
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(select.SelectOptionWithData(SelectData(std::string("none"))));
    EXPECT_EQ(select.SelectionIndex(), 2);
    EXPECT_TRUE(select.SelectOptionWithData(SelectData(0)));
    EXPECT_EQ(changes, 3);

    select.Clear();
    EXPECT_EQ(select.Selection(), nullptr);
    EXPECT_EQ(select.OptionCount(), 0);
}

TEST_F(SelectTest, ALoopingSelectWrapsBothWaysWithBothArrowsOn) {
    Select select(nullptr, true, 200.0f, 1, false);
    // Starts on the last option, so the step right has to wrap from 2 to 0 and the step left from
    // 0 back to 2.
    Fill(select, 3, 2);
    EXPECT_TRUE(select.LeftButton().IsEnabled());
    EXPECT_TRUE(select.RightButton().IsEnabled());
    select.OnRight();
    EXPECT_EQ(select.SelectionIndex(), 0);
    select.OnLeft();
    EXPECT_EQ(select.SelectionIndex(), 2);
    EXPECT_TRUE(select.LeftButton().IsEnabled());
    EXPECT_TRUE(select.RightButton().IsEnabled());
}

TEST_F(SelectTest, DotsSpreadAroundTheMiddleAndWidenTheSelect) {
    Select select(nullptr, false, 200.0f, 1, true);
    Fill(select, 3, 1);
    const float h = select.TextHeight();
    // Three dots take four spacings of 32, one more than there are dots, and each arrow adds one
    // text height: with a height of 20 the width is 128 + 40 = 168.
    EXPECT_FLOAT_EQ(select.Dimensions().width, 4.0f * 32.0f + 2.0f * h);
    EXPECT_FLOAT_EQ(select.Dot(0).x(), -32.0f);
    EXPECT_FLOAT_EQ(select.Dot(1).x(), 0.0f);
    EXPECT_FLOAT_EQ(select.Dot(2).x(), 32.0f);
    EXPECT_FLOAT_EQ(select.Dot(1).scale(), Select::DotSelectedScale);
    EXPECT_FLOAT_EQ(select.Dot(0).scale(), Select::DotUnselectedScale);
    EXPECT_FLOAT_EQ(select.LeftButton().x(), select.Dimensions().x + h / 2.0f);
    // Texts stay hidden; the dot shows the choice.
    EXPECT_FALSE(select.Option(1).isVisible());
    select.OnRight();
    EXPECT_FLOAT_EQ(select.Dot(2).scale(), Select::DotSelectedScale);
    EXPECT_FLOAT_EQ(select.Dot(1).scale(), Select::DotUnselectedScale);
}

TEST_F(SelectTest, TheArrowsStepThroughTaps) {
    Select select(nullptr, false, 200.0f, 1, false);
    Fill(select, 2, 0);
    Stage().AddChild(&select);
    Step();
    Click(select.RightButton().LocalToGlobal(Vector2()));
    EXPECT_EQ(select.SelectionIndex(), 1);
    // Locked, the arrows take nothing.
    select.SetIsLocked(true);
    // Option 1 is the last of two, where a non-looping select has its left arrow on, so only the
    // lock can hold the index at 1.
    Click(select.LeftButton().LocalToGlobal(Vector2()));
    EXPECT_EQ(select.SelectionIndex(), 1);
    // The select is a local variable, so it leaves the stage before the end of the test destroys
    // it.
    Stage().RemoveChild(&select);
}

TEST_F(SelectTest, ASelectWithoutALabelSitsAtTheLeftAndAdvancesTwiceItsHeightAndTheGap) {
    Panel panel(nullptr, 600.0f, false, nullptr);
    panel.AddWhitespace(30.0f);
    Select* select = panel.AddSelect(StringId::NONE, {}, false, true, 1, 200.0f, false);
    const float h = select->Dimensions().height;
    EXPECT_GT(h, 0.0f);
    EXPECT_EQ(select->x(), 0.0f);
    // The cursor grows downward while y grows upward, so the middle of the select is at minus (38
    // + h / 2). With h = 40, y is -58 and the cursor ends at 38 + 80 + 8 = 126.
    EXPECT_FLOAT_EQ(select->y(), -0.5f * h - 38.0f); // 30, then the gap of 8
    EXPECT_FLOAT_EQ(panel.Cursor(), 38.0f + 2.0f * h + 8.0f);
    EXPECT_EQ(panel.Margin(), 8.0f);

    // With a label, the select stands right of the panel's left edge, the label left of it.
    Select* labelled = panel.AddSelect(StringId::LANGUAGE, {}, false, true, 1, 200.0f, false);
    EXPECT_FLOAT_EQ(labelled->x(), labelled->Dimensions().width / 2.0f + Panel::LABEL_SPACING);
}

} // namespace
