// The photo screen in the game's slot: the blur it clears (in a second from the pause screen, in two from the
// game-over screen), the share button in the bottom right corner, a capture that leaves the screen as it was and
// flashes whatever the platform answers, and back to the screen that opened it with the notifications gone.

#include "ingame/PhotoScreen.h"

#include "../ui/ScreenTestSupport.h"
#include "InGameScreenTestSupport.h"
#include "framework/FGeoSprite.h"
#include "framework/PostFx.h"
#include "ingame/InGameEffects.h"
#include "ingame/InGameScreenFactory.h"
#include "ingame/NotificationSystem.h"
#include "ui/LabelButton.h"
#include "ui/Panel.h"

#include <gtest/gtest.h>

namespace {

// Runs the photo screen inside a real game, with the post effects installed globally for it to
// work on. The game is made after the effects and the screen factory and goes before them. Tests
// reach the screen through SetScreen or by calling its transition directly, then let time pass
// with Run and read the blur, the flash or the notifications.
class PhotoScreenTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        effects = std::make_unique<PostFx>();
        InGameEffects::Install(effects.get());
        game = InGameTest::MakeGame(definition, random, *hub);
        photo = dynamic_cast<PhotoScreen*>(InGameScreenFactory::ScreenIn(*game, GameScreen::Photo));
        ASSERT_TRUE(photo);
    }
    void TearDown() override {
        // The game goes while the effects are still installed; they are then uninstalled before
        // they are freed, so the global never points at a dead object.
        game.reset();
        InGameEffects::Install(nullptr);
        effects.reset();
        // The notification system is shared by the whole process, so a box left here would show up
        // in the next test.
        NotificationSystem::Instance().Clear();
        ScreenTest::TearDown();
    }
    // -1 stands for no blur at all, so a missing blur cannot pass for one that has cleared to 0.
    float Blur() const { return effects->Blur() ? effects->Blur()->Strength() : -1.0f; }

    InGameScreenFactory factory;
    // Declared after the factory it points to, and so destroyed before it.
    SimTest::ScreenFactoryScope scope{&factory};
    std::unique_ptr<PostFx> effects;
    std::unique_ptr<CityDefinition> definition;
    Randomator random{1u};
    std::unique_ptr<Game> game;
    // Borrowed from the game's slot: not to be used after the game is reset.
    PhotoScreen* photo = nullptr;
};

} // namespace

TEST_F(PhotoScreenTest, FromThePauseScreenTheBlurClearsInASecond) {
    if (!effects->Blur()) {
        GTEST_SKIP() << "no blur on this device";
    }
    game->SetScreen(GameScreen::Pause);
    Run(2.5f);
    // Makes sure there is a blur to clear, or the final 0 would prove nothing.
    ASSERT_GT(Blur(), 0.5f);
    game->SetScreen(GameScreen::Photo);
    EXPECT_EQ(photo->PreviousScreen(), GameScreen::Pause);
    Run(1.1f);
    EXPECT_FLOAT_EQ(Blur(), 0.0f);
}

TEST_F(PhotoScreenTest, FromTheGameOverScreenTheBlurClearsInTwoSeconds) {
    if (!effects->Blur()) {
        GTEST_SKIP() << "no blur on this device";
    }
    effects->ConfigureBlur(1.0f, PostFx::MaskState::DISABLE, 3.0f, 0.0f, 0.0f);
    Run(0.1f);
    // No game-over screen is run: the blur is set by hand, and a transition from null counts as
    // coming from GameOver.
    photo->HandleTransitionIn(nullptr);
    EXPECT_EQ(photo->PreviousScreen(), GameScreen::GameOver);
    // At 1.1 s the one-second clearing would be over, so a blur still above 0 tells the two
    // durations apart; the next second brings the total to 2.1 s.
    Run(1.1f);
    EXPECT_GT(Blur(), 0.0f);
    Run(1.0f);
    EXPECT_FLOAT_EQ(Blur(), 0.0f);
}

TEST_F(PhotoScreenTest, TheShareButtonSitsInTheBottomRightCorner) {
    const Panel& panel = photo->SharePanel();
    const float halfW = Corvane::screen->width * 0.5f;
    const float halfH = Corvane::screen->height * 0.5f;
    // The origin is the screen's centre with y upwards: on a 1024 x 768 screen, a margin of 20
    // would give x = 512 - 20 = 492 and y = 20 - 384 = -364.
    EXPECT_FLOAT_EQ(panel.x(), halfW - UI::Screen::MARGIN);
    EXPECT_FLOAT_EQ(panel.y(), UI::Screen::MARGIN - halfH);
    ASSERT_TRUE(photo->ShareButton());
    EXPECT_EQ(photo->ShareButton()->AudioProfile(), UIAudioProfile::Save);
}

TEST_F(PhotoScreenTest, ACaptureHidesNothingForGoodAndAlwaysFlashes) {
    game->SetScreen(GameScreen::Pause);
    game->SetScreen(GameScreen::Photo);
    Run(2.5f);
    City& city = game->GetCity();
    ASSERT_TRUE(city.AreMessagesVisible());
    // The click only marks the capture as pending; the single game update below carries it out and
    // clears the mark.
    photo->ShareButton()->Click();
    EXPECT_TRUE(photo->IsTakingScreenshot());
    // Without a platform to hand it to, the photo is refused, and said to be.
    game->Update(1.0f / 60.0f);
    EXPECT_FALSE(photo->IsTakingScreenshot());
    EXPECT_TRUE(photo->GetFrame().isVisible());
    EXPECT_TRUE(city.AreMessagesVisible());
    EXPECT_TRUE(city.AreStationWarningsVisible());
    Run(0.3f);
    ASSERT_TRUE(effects->FlashSprite());
    EXPECT_TRUE(effects->FlashSprite()->isVisible());
    // No platform message on this edition: no notification.
    EXPECT_EQ(NotificationSystem::Instance().Current(), nullptr);
    const std::string refused = "PhotoScreen: No framework or platform to take the photo with.";
    bool logged = false;
    for (const std::string& line : engineLog->Texts()) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test and the line may go on after it.
        logged = logged || line.rfind(refused, 0) == 0;
    }
    EXPECT_TRUE(logged);
    EXPECT_EQ(photo->ScreenshotTag().back(), ')');
}

TEST_F(PhotoScreenTest, BackReturnsToTheScreenThatOpenedItAndDismissesTheNotifications) {
    game->SetScreen(GameScreen::Pause);
    game->SetScreen(GameScreen::Photo);
    Run(1.5f);
    // No time runs between this and OnBack, so the text is still waiting in the queue, and the
    // queue count is what shows that it was dropped.
    NotificationSystem::Instance().AddNotification(LocalizedString(nullptr, "saved"),
                                                   NotificationSystem::Position::TOP_CENTRE);
    photo->OnBack(nullptr, nullptr);
    EXPECT_EQ(game->Screen(), GameScreen::Pause);
    EXPECT_EQ(NotificationSystem::Instance().QueuedCount(), 0u);
    EXPECT_EQ(NotificationSystem::Instance().Current(), nullptr);
}
