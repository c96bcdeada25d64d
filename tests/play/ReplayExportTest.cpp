// A finished London game's replay exported as the replay screen's Share does it, on an offscreen OpenGL ES 3
// context: one capture a call, a looping GIF of 610 pixels by the screen's aspect whose frames show a third of a
// second (the last a second), and whose comment is the saved game, which resumes. The first and last pictures are
// compared with tests/data/replay_gif_first.png and replay_gif_last.png (QUELMIR_UPDATE_IMAGES=1 rewrites them).
#include "play/PlayDrawing.h"
#include "play/ScriptedGame.h"

#include "PlayScripts.h"

#include "ImageCompare.h"
#include "TestSupport.h"
#include "content/CityDefinition.h"
#include "ingame/replay/GifDecoding.h"
#include "ingame/replay/GifReader.h"
#include "ingame/replay/MovieGifExport.h"
#include "music/AudioSystem.h"
#include "platform/Platform.h"
#include "save/GameArchive.h"
#include "simulation/City.h"
#include "simulation/CityView.h"
#include "simulation/Game.h"
#include "simulation/Movie.h"

#include <gtest/gtest.h>

namespace {

class DeliveringPlatform final : public Platform {
public:
    bool SaveGIF(std::span<const std::uint8_t> gifData, const std::string& gifTag) override {
        bytes.assign(gifData.begin(), gifData.end());
        tag = gifTag;
        ++deliveries;
        return true;
    }
    std::vector<std::uint8_t> bytes;
    std::string tag;
    int deliveries = 0;
};

class ExportScope {
public:
    ExportScope() : previous(MovieExport::Installed()) { MovieExport::Install(&MovieGifExport::Create); }
    ~ExportScope() { MovieExport::Install(previous); }

private:
    MovieExport::Factory previous;
};

// In a function of its own, so that rewriting one picture does not skip the next.
void CompareStored(const PngImage& picture, const char* name) {
    EXPECT_MATCHES_STORED_IMAGE(picture, name);
}

} // namespace

TEST(ReplayExport, AFinishedLondonGamesReplayBecomesALoopingGifWhoseCommentResumes) {
    GlobalStateGuard guard;
    ScriptedGame::LoadContent();
    PlayDrawing drawing(640, 360);
    if (!drawing.Ok()) {
        GTEST_SKIP() << drawing.Error();
    }
    DeliveringPlatform platform;
    Platform::ScopedInstall installed(platform);
    ExportScope exporter;

    ScriptedGame player(LoadPlayScript("london-classic.json"), [](const std::string&) {});
    ASSERT_TRUE(player.Start());
    while (player.Frame()) {
    }
    ASSERT_FALSE(player.Failed()) << player.Error();
    Game& game = *player.GetGame();
    Movie& movie = game.GetMovie();
    const int frames = movie.FrameCount();
    ASSERT_GE(frames, 3) << "a day of each change of the network";

    int calls = 0;
    float progress = 0.0f;
    player.WithinRun([&] {
        PngImage screen;
        ASSERT_TRUE(drawing.Draw(game, screen));
        // The game's view on the picture's screen, as the application's would be.
        CityViewScreen pictureScreen = game.View().Screen();
        pictureScreen.width = 640.0f;
        pictureScreen.height = 360.0f;
        pictureScreen.aspectRatio = 640.0f / 360.0f;
        pictureScreen.aspectScale = 360.0f / 768.0f;
        game.View().SetScreen(pictureScreen);
        ASSERT_TRUE(movie.SaveGIF(game, "London (12)"));
        EXPECT_FALSE(movie.SaveGIF(game, "again")) << "one export at a time";
        while (movie.IsSaving() && calls < 1000) {
            const float step = movie.ProcessSave(game);
            EXPECT_GT(step, progress);
            progress = step;
            ++calls;
        }
    });
    EXPECT_EQ(calls, frames);
    EXPECT_FLOAT_EQ(progress, 1.0f);
    ASSERT_EQ(platform.deliveries, 1);
    EXPECT_EQ(platform.tag, "London (12)");

    std::string error;
    std::optional<GifInfo> info = ReadGifInfo(platform.bytes, error);
    ASSERT_TRUE(info) << error;
    EXPECT_EQ(info->width, 610);
    EXPECT_EQ(info->height, 343);
    std::vector<int> delays(static_cast<std::size_t>(frames), 33);
    delays.back() = 100;
    EXPECT_EQ(info->delays, delays);
    EXPECT_EQ(info->loopCount, 0);

    // The comment is the game's saved record, and it resumes as the game.
    const CityDefinition* london = &game.GetCity().Definition();
    const CityArchive::CityLookup lookup = [&](std::string_view id) -> const CityDefinition* {
        return id == "london" ? london : nullptr;
    };
    std::unique_ptr<GameArchive> saved = SavedGameOfReplay(platform.bytes, lookup, error);
    ASSERT_TRUE(saved) << error;
    EXPECT_EQ(saved->Motive(), GameArchiveMotive::DiagnosticsReport);
    ASSERT_NE(saved->Movie(), nullptr);
    EXPECT_EQ(saved->Movie()->FrameCount(), frames);
    AudioSystem hub;
    Game resumed(*saved, false, hub);
    EXPECT_EQ(resumed.Score(), game.Score());
    EXPECT_EQ(resumed.GetCity().Definition().Id(), "london");
    EXPECT_EQ(resumed.GetMovie().FrameCount(), frames);
    resumed.Release();

    std::vector<PngImage> pictures = DecodeGifPictures(platform.bytes);
    ASSERT_EQ(static_cast<int>(pictures.size()), frames);
    CompareStored(pictures.front(), "replay_gif_first");
    CompareStored(pictures.back(), "replay_gif_last");
}
