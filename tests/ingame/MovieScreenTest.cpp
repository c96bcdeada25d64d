// The replay screen of a London game in the real host (SDL's offscreen driver and its GL window): a replay of
// three frames (the start, a line on the first new day, another on the second) opened from the pause screen shows
// frame 0, plays at 0.4 s a frame to the last, and Share exports it as a GIF into the shared pictures, one capture
// a frame, with the screen locked until it is done. The screen is compared with tests/data/movie_screen.png
// (QUELMIR_UPDATE_IMAGES=1 writes it anew).

#include "ingame/MovieScreen.h"
#include "ImageCompare.h"
#include "SeededRandom.h"
#include "WindowTestHost.h"
#include "engine/Engine.h"
#include "framework/Corvane.h"
#include "framework/FrameCapture.h"
#include "ingame/InGameScreenFactory.h"
#include "ingame/VCRButton.h"
#include "ingame/replay/GifReader.h"
#include "platform/SharedPictures.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/IGameHud.h"
#include "simulation/Movie.h"
#include "simulation/Station.h"
#include "simulation/network/NetworkTestSupport.h"
#include "ui/Frame.h"
#include "ui/Scrubber.h"

#include <SDL.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

constexpr int Width = 800;
constexpr int Height = 600;

class MovieScreenTest : public AppWindowTest {
protected:
    void SetUp() override {
        random = std::make_unique<SeededRandom>(7);
        AppWindowOptions options;
        options.width = Width;
        options.height = Height;
        options.startTime = 0.0;
        StartApp(options);
    }
    void TearDown() override {
        AppWindowTest::TearDown();
        random.reset();
        std::error_code ec;
        std::filesystem::remove_all(Engine::Get().GetStorage().PathOf(SharedPictures::FolderName), ec);
    }
    void NextDay() {
        Clock& clock = game->GetCity().Clock();
        clock.SetTime(clock.Time() + Clock::DAY_LENGTH);
        Frames(2);
    }

    std::unique_ptr<SeededRandom> random;
};

} // namespace

TEST_F(MovieScreenTest, PlaysTheReplayAtTwoAndAHalfFramesASecondAndSharesItAsAGif) {
    City& city = game->GetCity();
    ASSERT_GE(city.StationCount(), 3);
    Station* a = city.GetStation(0);
    Station* b = city.GetStation(1);
    Station* c = city.GetStation(2);
    NetTest::LineThrough(city, {a, b}, -1);
    NextDay();
    NetTest::LineThrough(city, {b, c}, -1);
    NextDay();
    Movie& movie = game->GetMovie();
    ASSERT_EQ(movie.FrameCount(), 3);

    auto* screen = dynamic_cast<MovieScreen*>(InGameScreenFactory::ScreenIn(*game, GameScreen::Movie));
    ASSERT_NE(screen, nullptr);
    game->SetScreen(GameScreen::Pause);
    Frames(30);
    game->SetScreen(GameScreen::Movie);
    Frames(90);
    ASSERT_EQ(game->Screen(), GameScreen::Movie);
    EXPECT_EQ(screen->CurrentFrame(), 0);
    EXPECT_EQ(movie.RenderCity()->LineCount(), 0);
    screen->OnSkipNext();
    Frames(2);
    EXPECT_EQ(screen->CurrentFrame(), 2);
    EXPECT_EQ(movie.RenderCity()->LineCount(), 2);
    // The picture is of the replay screen alone: the heads-up display's place under the in-game screens is not
    // this screen's to decide.
    if (game->Hud()) {
        game->Hud()->Hide(false);
        Frames(1);
    }
    EXPECT_MATCHES_STORED_IMAGE(Capture(), "movie_screen");

    // Play from the end starts again at frame 0 and takes 3 x 0.4 s to the end.
    screen->OnPlay();
    EXPECT_TRUE(screen->PlayerButton(1).isVisible());
    EXPECT_FALSE(screen->PlayerButton(2).isVisible());
    Frames(10, 0.1f); // 1.0 s
    EXPECT_TRUE(screen->Timeline().IsPlaying());
    EXPECT_EQ(screen->CurrentFrame(), 2);
    Frames(4, 0.1f); // 1.4 s
    EXPECT_FALSE(screen->Timeline().IsPlaying());
    EXPECT_TRUE(screen->PlayerButton(2).isVisible());
    EXPECT_FALSE(screen->PlayerButton(1).isVisible());

    // Share: one export however often it is pressed, one capture an update, the screen locked meanwhile.
    screen->OnShare();
    screen->OnShare();
    EXPECT_TRUE(movie.IsSaving());
    EXPECT_TRUE(screen->GetFrame().IsLocked());
    EXPECT_FALSE(screen->PlayerButton(0).IsEnabled());
    int updates = 0;
    while (movie.IsSaving() && updates < 20) {
        Frames(1);
        ++updates;
    }
    EXPECT_EQ(updates, 3);
    EXPECT_FALSE(screen->GetFrame().IsLocked());
    EXPECT_TRUE(screen->PlayerButton(0).IsEnabled());
    EXPECT_EQ(screen->CurrentFrame(), 0);
    EXPECT_FLOAT_EQ(screen->Timeline().CursorPosition(), 0.0f);

    const std::filesystem::path gif =
        std::filesystem::path(Engine::Get().GetStorage().PathOf(SharedPictures::FolderName)) / "replay-1.gif";
    std::ifstream in(gif, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string error;
    std::optional<GifInfo> info = ReadGifInfo(bytes, error);
    ASSERT_TRUE(info) << gif << ": " << error;
    EXPECT_EQ(info->width, 610);
    EXPECT_EQ(info->height, 458);
    EXPECT_EQ(info->delays, (std::vector<int>{33, 33, 100}));
    EXPECT_EQ(info->loopCount, 0);
    EXPECT_EQ(info->commentCount, 1);
}

// The hidden replay screen takes no key: Escape in play reaches the pause screen and Escape there goes back to
// play; once shown from the pause screen, its own back button takes Escape and returns there.
TEST_F(MovieScreenTest, EscapeReachesTheScreenShownAndNeverTheHiddenReplay) {
    auto* screen = dynamic_cast<MovieScreen*>(InGameScreenFactory::ScreenIn(*game, GameScreen::Movie));
    ASSERT_NE(screen, nullptr);
    Frames(60);
    for (int round = 0; round < 2; ++round) {
        Key(SDLK_ESCAPE);
        EXPECT_EQ(game->Screen(), GameScreen::Pause) << "round " << round;
        Frames(90); // the flight to the pause menu takes 1 s
        Key(SDLK_ESCAPE);
        EXPECT_EQ(game->Screen(), GameScreen::None) << "round " << round;
        Frames(60);
        EXPECT_FALSE(screen->IsVisible());
    }

    Key(SDLK_ESCAPE);
    Frames(90); // the flight to the pause menu takes 1 s
    game->SetScreen(GameScreen::Movie);
    Frames(90);
    ASSERT_EQ(game->Screen(), GameScreen::Movie);
    EXPECT_FALSE(screen->GetFrame().IsLocked());
    Key(SDLK_ESCAPE);
    EXPECT_EQ(game->Screen(), GameScreen::Pause);
    Frames(60);
    EXPECT_FALSE(screen->IsVisible());
}
