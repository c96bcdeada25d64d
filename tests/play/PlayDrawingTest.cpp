// The London game of tests/play/london-draw.json drawn by the game's renderer on an offscreen OpenGL ES 3
// context at three game hours, compared with the pictures stored beside the script (made by `quelmir-play
// tests/play/london-draw.json --draw-at 2,60,150 --draw-dir tests/play --draw-size 640x480`, then renamed
// london-draw-hour-H.png; QUELMIR_UPDATE_IMAGES=1 rewrites them). Drawing must not change the game: the run
// ends as the same script played without drawing. The frames are also saved in the temporary folder.

#include "play/PlayDrawing.h"
#include "play/ScriptedGame.h"

#include "ImageCompare.h"
#include "PlayScripts.h"
#include "TestSupport.h"
#include "content/CityDefinition.h"
#include "content/Theme.h"
#include "simulation/City.h"
#include "simulation/Game.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

TEST(PlayDrawing, DrawsTheLondonGameAtThreeHoursAsStoredWithoutChangingIt) {
    GlobalStateGuard guard;
    ScriptedGame::LoadContent();
    constexpr int W = 640;
    constexpr int H = 480;
    const int hours[] = {2, 60, 150};

    std::string undrawnSummary;
    {
        ScriptedGame undrawn(LoadPlayScript("london-draw.json"), [](const std::string&) {});
        ASSERT_TRUE(undrawn.Run()) << undrawn.Error();
        undrawnSummary = undrawn.Summary();
    }

    PlayDrawing drawing(W, H);
    if (!drawing.Ok()) {
        GTEST_SKIP() << drawing.Error();
    }
    std::vector<PngImage> frames;
    std::string summary;
    {
        ScriptedGame player(LoadPlayScript("london-draw.json"), [](const std::string&) {});
        ASSERT_TRUE(player.Start());
        std::size_t next = 0;
        auto drawDue = [&] {
            while (next < std::size(hours) && player.Now().hour >= hours[next]) {
                PngImage image;
                ASSERT_TRUE(drawing.Draw(player, image));
                const int mergedCalls = drawing.DrawCalls();
                // Draws merged across objects show what the objects' own draws show, pixel for pixel.
                PngImage unmerged;
                ASSERT_TRUE(drawing.Redraw(false, unmerged));
                EXPECT_EQ(CountDifferingPixels(unmerged, image, 0), 0) << "hour " << hours[next];
                EXPECT_LE(mergedCalls, drawing.DrawCalls()) << "hour " << hours[next];
                frames.push_back(std::move(image));
                ++next;
            }
        };
        while (player.Frame()) {
            drawDue();
        }
        ASSERT_FALSE(player.Failed()) << player.Error();
        ASSERT_EQ(frames.size(), std::size(hours));
        summary = player.Summary();

        // The city as the game shows it: most of the picture is the theme's land or water.
        const Theme* theme = player.GetGame()->GetCity().Definition().GetTheme();
        ASSERT_NE(theme, nullptr);
        const Color32 land = theme->BackgroundColor().Resolve();
        const Color32 water = theme->WaterColor().InternalColor().Resolve();
        int landPixels = 0;
        int waterPixels = 0;
        for (std::size_t i = 0; i + 3 < frames.back().rgba.size(); i += 4) {
            const Color32 p(frames.back().rgba[i], frames.back().rgba[i + 1], frames.back().rgba[i + 2], 255);
            landPixels += p == Color32(land.r, land.g, land.b, 255) ? 1 : 0;
            waterPixels += p == Color32(water.r, water.g, water.b, 255) ? 1 : 0;
        }
        EXPECT_GT(waterPixels, W * H / 50);
        EXPECT_GT(landPixels, W * H / 4);
    }
    EXPECT_EQ(summary, undrawnSummary);

    for (std::size_t i = 0; i < frames.size(); ++i) {
        const std::string name = "london-draw-hour-" + std::to_string(hours[i]) + ".png";
        const auto actualPath = std::filesystem::temp_directory_path() / name;
        frames[i].Write(actualPath.string());
        const std::string expectedPath = (TestSourceRoot() / "tests" / "play" / name).string();
        if (std::getenv("QUELMIR_UPDATE_IMAGES")) {
            ASSERT_TRUE(frames[i].Write(expectedPath));
            continue;
        }
        PngImage expected;
        ASSERT_TRUE(expected.Read(expectedPath)) << expectedPath;
        ASSERT_EQ(expected.width, W);
        ASSERT_EQ(expected.height, H);
        // A channel may be off by 12, a few edge pixels by more.
        EXPECT_LE(CountDifferingPixels(expected, frames[i], 12), W * H / 200) << "see " << actualPath;
    }
}
