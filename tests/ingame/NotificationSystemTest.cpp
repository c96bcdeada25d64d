#include "ingame/NotificationSystem.h"

#include <gtest/gtest.h>

TEST(NotificationSystem, ShowsOneAtATimeWithFadeAndGap) {
    NotificationSystem& n = NotificationSystem::Instance();
    n.Clear();
    n.AddNotification(LocalizedString(nullptr, "first"), NotificationSystem::Position::BOTTOM_LEFT);
    n.AddNotification(LocalizedString(nullptr, "second"), NotificationSystem::Position::TOP_CENTRE, "https://x");
    n.Update(0.1f);
    ASSERT_NE(n.Current(), nullptr);
    EXPECT_EQ(n.Current()->message.Text(), "first");
    EXPECT_EQ(n.CurrentAlpha(), 1.0f);
    auto run = [&](float seconds) {
        for (float t = 0; t < seconds; t += 0.05f) {
            n.Update(0.05f);
        }
    };
    run(8.7f); // into the fade-out
    ASSERT_NE(n.Current(), nullptr);
    EXPECT_LT(n.CurrentAlpha(), 1.0f);
    run(0.5f); // gone; the gap runs
    EXPECT_EQ(n.Current(), nullptr);
    run(1.5f);
    EXPECT_EQ(n.Current(), nullptr);
    run(0.6f);
    ASSERT_NE(n.Current(), nullptr);
    EXPECT_EQ(n.Current()->message.Text(), "second");
    EXPECT_EQ(n.Current()->link, "https://x");
    n.Clear();
}
