// The publisher's credits panel: its column by channel, its colour, the scroll that wraps, and the drag that
// stops it.

#include "TestSupport.h"
#include "china/SundrelCreditsCreate.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace {

// All the texts differ, so a line can be identified by its text. The list sizes of nine, five and
// four are the factors in the height sum below.
SundrelCreditsCreate::Names TestNames() {
    SundrelCreditsCreate::Names names;
    names.publisher = "星河互娱";
    names.staff = {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬"};
    names.contacts = {"400", "mail", "wx1", "wx2", "qq"};
    names.thanks = {"子", "丑", "寅", "卯"};
    return names;
}

bool HasLine(const SundrelCreditsCreate& panel, const std::string& text) {
    return std::any_of(panel.Lines().begin(), panel.Lines().end(),
                       [&](const SundrelCreditsCreate::Line& line) { return line.text == text; });
}

TEST(SundrelCreditsCreate, TheServiceBlockIsLeftOutOnThreeChannels) {
    SundrelCreditsCreate full(TestNames());
    full.InitCredits("sundrel");
    // Selection 6.45 + 1.2, title 5.59 + 1.4, nine pairs 4.3, 1.4, title, five pairs, 1.4, title, four names,
    // 4, selection, 1.2, title, 2.4.
    const float fullHeight = 6.45f + 1.2f + 5.59f + 1.4f + 9 * 4.3f + 1.4f + 5.59f + 5 * 4.3f + 1.4f + 5.59f +
                             4 * 4.3f + 4.0f + 6.45f + 1.2f + 5.59f + 2.4f;
    // The column grows downwards from zero, so tragetYPos is negative and its size is the height,
    // here 125.66.
    EXPECT_NEAR(-full.tragetYPos, fullHeight, 1e-3f);
    EXPECT_TRUE(HasLine(full, "客服信息"));
    EXPECT_TRUE(HasLine(full, "客服QQ"));
    EXPECT_EQ(full.colliderSize.x, 60.0f);
    EXPECT_NEAR(full.colliderSize.y, fullHeight, 1e-3f);
    // The collider's centre lies midway between 5 units above the origin and the column's end: (5
    // - 125.66) / 2 = -60.33.
    EXPECT_NEAR(full.colliderOffset.y, (full.tragetYPos + 5.0f) * 0.5f, 1e-4f);
    for (const char* channel : {"xm", "huawei", "bilibili"}) {
        SundrelCreditsCreate shorter(TestNames());
        shorter.InitCredits(channel);
        EXPECT_FALSE(HasLine(shorter, "客服信息")) << channel;
        // The block takes its gap, title and five pairs with it: 1.4 + 5.59 + 21.5 = 28.49,
        // leaving 97.17.
        EXPECT_NEAR(-shorter.tragetYPos, fullHeight - 1.4f - 5.59f - 5 * 4.3f, 1e-3f) << channel;
    }
    // A pair stands either side of the centre line at one height.
    const auto& lines = full.Lines();
    auto producer = std::find_if(lines.begin(), lines.end(), [](const auto& line) { return line.text == "制作人"; });
    ASSERT_NE(producer, lines.end());
    // Relies on the name being added directly before its role. The name is right-aligned, so it
    // ends half a unit left of the centre line.
    const SundrelCreditsCreate::Line& name = *(producer - 1);
    EXPECT_EQ(name.text, "甲");
    EXPECT_EQ(name.position, Vector2(-0.5f, producer->position.y));
    EXPECT_EQ(name.align, SundrelCreditsCreate::Align::Right);
    EXPECT_EQ(producer->align, SundrelCreditsCreate::Align::Left);
}

TEST(SundrelCreditsCreate, LinesStayNearlyInvisibleUntilRecoloured) {
    SundrelCreditsCreate panel(TestNames());
    // Alpha starts at 1 of 255, and RefreshThem makes it opaque: false gives dark text, true gives
    // light text.
    EXPECT_EQ(panel.color, (Color32{1, 1, 1, 1}));
    panel.RefreshThem(false);
    EXPECT_EQ(panel.color, (Color32{54, 50, 55, 255}));
    panel.RefreshThem(true);
    EXPECT_EQ(panel.color, (Color32{243, 243, 243, 255}));
}

TEST(SundrelCreditsCreate, ScrollsUpWrapsBelowAndADragStopsIt) {
    SundrelCreditsCreate panel(TestNames());
    panel.InitCredits("sundrel");
    panel.HanderIn();
    // Half a second at 16 units a second is 8 units up from the start position set by HanderIn.
    panel.Update(0.5f);
    EXPECT_FLOAT_EQ(panel.localPosition.y, SundrelCreditsCreate::panelDefaultPos.y + 8.0f);
    // The limit is 2.5 * 125.66 + 30 = 344.15 units above the start. From 0.1 below it, a step of
    // 0.1 seconds adds 1.6 and crosses it, and the column jumps to -140.
    const float wrapAt = SundrelCreditsCreate::panelDefaultPos.y + 2.5f * -panel.tragetYPos + 30.0f;
    panel.localPosition.y = wrapAt - 0.1f;
    panel.Update(0.1f);
    EXPECT_FLOAT_EQ(panel.localPosition.y, -140.0f);
    EXPECT_FLOAT_EQ(panel.localPosition.x, SundrelCreditsCreate::panelDefaultPos.x);

    // A press outside the column takes nothing; one on it drags the column along.
    const Vector2 onColumn(panel.localPosition.x, panel.localPosition.y - 20.0f);
    EXPECT_FALSE(panel.Press(onColumn + Vector2(200.0f, 0.0f)));
    ASSERT_TRUE(panel.Press(onColumn));
    // The column moves by the pointer's offset from the press: -140 - 55 = -195, with the 30
    // sideways ignored.
    panel.Drag(onColumn + Vector2(30.0f, -55.0f));
    panel.Release();
    EXPECT_FALSE(panel.isMove);
    EXPECT_FLOAT_EQ(panel.localPosition.y, -195.0f);
    EXPECT_FLOAT_EQ(panel.localPosition.x, SundrelCreditsCreate::panelDefaultPos.x); // only up and down
    panel.Update(1.0f);
    EXPECT_FLOAT_EQ(panel.localPosition.y, -195.0f); // stays where it was dropped
    panel.Drag(onColumn); // no press in progress
    EXPECT_FLOAT_EQ(panel.localPosition.y, -195.0f);
    // Entering again is what undoes a drag: it restores both the start position and the scrolling.
    panel.HanderIn();
    EXPECT_TRUE(panel.isMove);
    EXPECT_EQ(panel.localPosition, SundrelCreditsCreate::panelDefaultPos);
    panel.HanderOut();
    EXPECT_FALSE(panel.Press(onColumn)); // hidden: takes no touch
}

TEST(SundrelCreditsCreate, TheShippedNamesFillEveryLine) {
    GlobalStateGuard guard;
    LogCapture log;
    SundrelCreditsCreate panel(SundrelCreditsCreate::Names::Load());
    // This channel keeps the service block that three others drop, so the shipped contact texts
    // are checked along with the rest.
    panel.InitCredits("sundrel");
    EXPECT_FALSE(log->Contains("SundrelCreditsCreate"));
    for (const auto& line : panel.Lines()) {
        EXPECT_FALSE(line.text.empty());
    }
}

} // namespace
