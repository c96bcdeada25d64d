#include "ingame/NotificationSystem.h"

#include "engine/UrlOpener.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Position = NotificationSystem::Position;

// Steps are a power of two so that the timings add up exactly.
constexpr float Step = 0.25f;

class NotificationSystemTest : public ::testing::Test {
protected:
    void SetUp() override { NotificationSystem::Instance().Clear(); }
    void TearDown() override { NotificationSystem::Instance().Clear(); }

    NotificationSystem& system = NotificationSystem::Instance();
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / Step); ++i) {
            system.Update(Step);
        }
    }
    void Add(const char* text, Position position = Position::BOTTOM_LEFT, std::string link = {}) {
        system.AddNotification(LocalizedString(nullptr, text), position, std::move(link));
    }
    std::string CurrentText() const { return system.Current() ? system.Current()->message.Text() : std::string(); }
};

TEST_F(NotificationSystemTest, EachBoxStaysNineSecondsThenFadesDuringTheTwoSecondGap) {
    Add("first");
    Add("second", Position::TOP_CENTRE);
    system.Update(Step); // shows at once
    EXPECT_EQ(CurrentText(), "first");
    EXPECT_FLOAT_EQ(system.Timer(), NotificationSystem::DisplayDuration);
    Run(9.0f - Step); // the last moment of its nine seconds: still fully in its display time
    EXPECT_EQ(CurrentText(), "first");
    EXPECT_EQ(system.Fading(), nullptr);

    system.Update(Step); // nine seconds: the fade starts and the gap begins
    EXPECT_EQ(system.Current(), nullptr);
    ASSERT_NE(system.Fading(), nullptr);
    EXPECT_EQ(system.Fading()->message.Text(), "first");
    EXPECT_FLOAT_EQ(system.Timer(), NotificationSystem::GapDuration);
    Run(0.5f); // the 0.45 s fade is over, the gap goes on
    EXPECT_EQ(system.Fading(), nullptr);
    EXPECT_EQ(system.Current(), nullptr);
    Run(1.25f);
    EXPECT_EQ(system.Current(), nullptr);
    system.Update(Step); // two seconds after the first began to fade
    EXPECT_EQ(CurrentText(), "second");
    EXPECT_EQ(system.Current()->position, Position::TOP_CENTRE);
}

TEST_F(NotificationSystemTest, ATextQueuedOrOnScreenIsNotQueuedAgain) {
    Add("news");
    Add("news");
    EXPECT_EQ(system.QueuedCount(), 1u);
    Add("news", Position::TOP_CENTRE, "https://example.invalid/"); // position and link are not compared
    EXPECT_EQ(system.QueuedCount(), 1u);
    system.Update(Step);
    EXPECT_EQ(CurrentText(), "news");
    Add("news"); // on screen
    Add("other");
    EXPECT_EQ(system.QueuedCount(), 1u);
    Run(9.0f); // "news" has gone from the screen and fades
    ASSERT_NE(system.Fading(), nullptr);
    Add("news");
    EXPECT_EQ(system.QueuedCount(), 2u);
}

TEST_F(NotificationSystemTest, DismissFadesTheBoxOnTheNextUpdateAndDropsTheQueue) {
    Add("a");
    Add("b");
    Add("c");
    system.Update(Step);
    system.DismissNotifications();
    EXPECT_EQ(system.QueuedCount(), 0u);
    EXPECT_EQ(CurrentText(), "a"); // until the next update
    system.Update(Step);
    EXPECT_EQ(system.Current(), nullptr);
    ASSERT_NE(system.Fading(), nullptr);
    Run(5.0f);
    EXPECT_EQ(system.Current(), nullptr);
    system.DismissNotifications(); // idle: nothing to end
    EXPECT_LE(system.Timer(), 0.0f);
}

TEST_F(NotificationSystemTest, TheLinkLastsUntilTheBoxHasGoneAndBoxesRunUnseen) {
    system.SetIsVisible(false);
    Add("update available", Position::BOTTOM_LEFT, "https://example.invalid/update");
    system.Update(Step);
    EXPECT_EQ(system.CurrentLink(), "https://example.invalid/update");
    EXPECT_EQ(system.CurrentLinkPosition(), Position::BOTTOM_LEFT);
    Run(9.0f);
    EXPECT_EQ(system.Current(), nullptr);                              // ran its nine seconds although hidden
    EXPECT_EQ(system.CurrentLink(), "https://example.invalid/update"); // still fading
    Run(2.0f);
    EXPECT_TRUE(system.CurrentLink().empty());
    EXPECT_FALSE(system.IsVisible());
}

} // namespace

namespace {

class OpenedLinks {
public:
    OpenedLinks() {
        previous = UrlOpener::SetHandler([this](const std::string& url) {
            urls.push_back(url);
            return true;
        });
    }
    ~OpenedLinks() { UrlOpener::SetHandler(std::move(previous)); }
    std::vector<std::string> urls;

private:
    UrlOpener::Handler previous;
};

FTouch TouchAt(float x, float y) {
    FTouch touch;
    touch.position = Vector2(x, y);
    return touch;
}

} // namespace

TEST_F(NotificationSystemTest, ATapAtTheBottomOpensABottomLeftBoxsHttpsLinkOnceAndEndsItsTime) {
    OpenedLinks opened;
    // Without a screen the overlay's half height is 0: the link's strip is y < 150.
    Add("news", Position::BOTTOM_LEFT, "https://example.invalid/news");
    system.Update(0.0f);
    ASSERT_EQ(system.CurrentLink(), "https://example.invalid/news");
    EXPECT_TRUE(system.IsListeningForInput());

    EXPECT_FALSE(system.HandleSingleTouchBegan(TouchAt(0.0f, 200.0f))); // above the strip
    EXPECT_TRUE(system.HandleSingleTouchBegan(TouchAt(0.0f, 100.0f)));
    system.HandleSingleTouchEnded(TouchAt(0.0f, 300.0f)); // lifted away from it: nothing
    EXPECT_TRUE(opened.urls.empty());
    EXPECT_TRUE(system.HandleSingleTouchBegan(TouchAt(0.0f, 100.0f)));
    system.HandleSingleTouchEnded(TouchAt(10.0f, 90.0f));
    ASSERT_EQ(opened.urls, std::vector<std::string>{"https://example.invalid/news"});
    EXPECT_TRUE(system.CurrentLink().empty());
    EXPECT_FALSE(system.HandleSingleTouchBegan(TouchAt(0.0f, 100.0f))); // opened once
    EXPECT_FLOAT_EQ(system.Timer(), 0.0f);
    system.Update(0.0f); // the box fades now
    EXPECT_EQ(system.Current(), nullptr);
    system.Update(NotificationSystem::GapDuration);
    EXPECT_FALSE(system.IsListeningForInput());
}

TEST_F(NotificationSystemTest, TopCentreBoxesAndAddressesThatAreNotHttpsAreNotOpened) {
    OpenedLinks opened;
    Add("top", Position::TOP_CENTRE, "https://example.invalid/top");
    system.Update(0.0f);
    EXPECT_FALSE(system.HandleSingleTouchBegan(TouchAt(0.0f, -500.0f)));
    system.Clear();
    Add("plain", Position::BOTTOM_LEFT, "http://example.invalid/");
    system.Update(0.0f);
    EXPECT_TRUE(system.HandleSingleTouchBegan(TouchAt(0.0f, 0.0f)));
    system.HandleSingleTouchEnded(TouchAt(0.0f, 0.0f));
    EXPECT_TRUE(opened.urls.empty());
}
