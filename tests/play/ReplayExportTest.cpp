// A finished London game's replay exported as the replay screen's Share does it, on an offscreen OpenGL ES 3
// context: one capture a call, a looping GIF of 610 pixels by the screen's aspect whose frames show a third of a
// second (the last a second), and whose comment is the saved game, which resumes. The first and last pictures are
// compared with tests/data/replay_gif_first.png and replay_gif_last.png (QUELMIR_UPDATE_IMAGES=1 rewrites them).
#include "play/PlayDrawing.h"
#include "play/ScriptedGame.h"

#include "ImageCompare.h"
#include "TestSupport.h"
#include "content/CityDefinition.h"
#include "ingame/replay/GifReader.h"
#include "ingame/replay/MovieGifExport.h"
#include "music/AudioSystem.h"
#include "platform/Platform.h"
#include "save/GameArchive.h"
#include "simulation/City.h"
#include "simulation/CityView.h"
#include "simulation/Game.h"
#include "simulation/Movie.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace {

PlayScript LondonScript() {
    std::ifstream file(TestSourceRoot() / "tests/play/london-classic.json");
    std::stringstream text;
    text << file.rdbuf();
    std::string error;
    std::optional<PlayScript> script = PlayScript::Parse(text.str(), error);
    EXPECT_TRUE(script) << error;
    return script ? *script : PlayScript{};
}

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

// Every picture of the GIF, as giflib decodes it, bottom row first.
std::vector<PngImage> Pictures(const std::vector<std::uint8_t>& bytes) {
    struct Source {
        const std::vector<std::uint8_t>* bytes;
        std::size_t at = 0;
    } source{&bytes};
    int code = 0;
    GifFileType* gif = DGifOpen(
        &source,
        [](GifFileType* file, GifByteType* out, int n) {
            auto* s = static_cast<Source*>(file->UserData);
            const auto take = std::min<std::size_t>(static_cast<std::size_t>(n), s->bytes->size() - s->at);
            std::memcpy(out, s->bytes->data() + s->at, take);
            s->at += take;
            return static_cast<int>(take);
        },
        &code);
    std::vector<PngImage> pictures;
    if (gif && DGifSlurp(gif) == GIF_OK) {
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& image = gif->SavedImages[i];
            const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
            PngImage picture;
            picture.width = image.ImageDesc.Width;
            picture.height = image.ImageDesc.Height;
            picture.rgba.resize(static_cast<std::size_t>(picture.width) * picture.height * 4);
            for (int y = 0; y < picture.height; ++y) {
                for (int x = 0; x < picture.width; ++x) {
                    const GifColorType c = map->Colors[image.RasterBits[y * picture.width + x]];
                    std::uint8_t* p =
                        &picture.rgba[(static_cast<std::size_t>(picture.height - 1 - y) * picture.width + x) * 4];
                    p[0] = c.Red;
                    p[1] = c.Green;
                    p[2] = c.Blue;
                    p[3] = 255;
                }
            }
            pictures.push_back(std::move(picture));
        }
    }
    if (gif) {
        DGifCloseFile(gif, &code);
    }
    return pictures;
}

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

    ScriptedGame player(LondonScript(), [](const std::string&) {});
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

    std::vector<PngImage> pictures = Pictures(platform.bytes);
    ASSERT_EQ(static_cast<int>(pictures.size()), frames);
    CompareStored(pictures.front(), "replay_gif_first");
    CompareStored(pictures.back(), "replay_gif_last");
}
