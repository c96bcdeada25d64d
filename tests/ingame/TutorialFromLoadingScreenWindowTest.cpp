// The tutorial as a first-time player meets it: a fresh profile, the application started at its menu in the
// window size of a desktop, the loading screen's play arrow clicked with the mouse, the camera's flight into the
// tutorial's city, and then what the window shows: the stations and the river where the view puts them, the
// finger's first demonstration of a line, and the clock once the player has drawn that line.

#include "WindowTestHost.h"
#include "content/CityDefinition.h"
#include "content/Theme.h"
#include "ingame/ClockWidget.h"
#include "ingame/HudScreen.h"
#include "ingame/TipGestures.h"
#include "ingame/TipSystem.h"
#include "menus/LoadingScreen.h"
#include "menus/Menu.h"
#include "menus/MenuController.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/Station.h"
#include "ui/IconButton.h"

#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr int Width = 1280;
constexpr int Height = 800;

bool Near(const std::uint8_t* p, Color32 c, int tolerance) {
    return std::abs(p[0] - c.r) <= tolerance && std::abs(p[1] - c.g) <= tolerance && std::abs(p[2] - c.b) <= tolerance;
}

// Pixels of `picture` within `tolerance` of `colour` in the square of half side `half` about a window pixel
// (y down); the whole picture with a negative `half`.
int CountNear(const PngImage& picture, Color32 colour, int tolerance, SDL_Point at = {}, int half = -1) {
    int count = 0;
    for (int y = 0; y < picture.height; ++y) {
        const int windowY = picture.height - 1 - y;
        if (half >= 0 && std::abs(windowY - at.y) > half) {
            continue;
        }
        for (int x = 0; x < picture.width; ++x) {
            if (half >= 0 && std::abs(x - at.x) > half) {
                continue;
            }
            const std::uint8_t* p = &picture.rgba[(static_cast<std::size_t>(y) * picture.width + x) * 4];
            count += Near(p, colour, tolerance) ? 1 : 0;
        }
    }
    return count;
}

bool Inside(SDL_Point p) {
    return p.x >= 0 && p.x < Width && p.y >= 0 && p.y < Height;
}

class TutorialFromLoadingScreenWindowTest : public AppWindowTest {
protected:
    void SetUp() override {
        AppWindowOptions options;
        options.city.clear();
        options.width = Width;
        options.height = Height;
        StartApp(options);
    }
    LoadingScreen* Loading() const {
        auto* controller = dynamic_cast<MenuController*>(main->Controller());
        Menu* menu = controller ? controller->GetMenu() : nullptr;
        return menu && menu->Option() == MenuOption::Loading
                   ? dynamic_cast<LoadingScreen*>(menu->GetScreen(MenuOption::Loading))
                   : nullptr;
    }
    bool RunUntil(const std::function<bool()>& done, float seconds) {
        return FramesUntil(done, static_cast<int>(seconds * 60.0f));
    }
    SDL_Point AtStation(int id) { return Window(game->GetCity().GetStation(id)->Position()); }
    const Theme& CityTheme() const { return *game->GetCity().Definition().GetTheme(); }
    // The station's outline drawn round its window pixel.
    void ExpectStationDrawn(const PngImage& frame, int id) {
        const SDL_Point at = AtStation(id);
        ASSERT_TRUE(Inside(at)) << "station " << id << " at " << at.x << ", " << at.y;
        const Color32 outline = CityTheme().StationColor().OutlineColor()->Resolve();
        EXPECT_GE(CountNear(frame, outline, 40, at, 30), 60) << "station " << id << " at " << at.x << ", " << at.y;
    }
};

} // namespace

TEST_F(TutorialFromLoadingScreenWindowTest, ThePlayArrowFliesIntoATutorialThatIsDrawnWhereThePlayerPlaysIt) {
    if (IsSkipped()) {
        return;
    }
    ASSERT_FALSE(Profile::Instance().HasPlayedTutorial());
    ASSERT_TRUE(RunUntil([&] { return Loading() && Loading()->PlayButton(); }, 10.0f));
    ASSERT_TRUE(RunUntil([&] { return Loading()->PlayButton()->IconScale() >= 0.99f; }, 5.0f));
    Click(Of(*Loading()->PlayButton()));
    // The camera flies into the tutorial's city, and the game takes over when the flight ends.
    ASSERT_TRUE(RunUntil([&] { return main->CurrentGame() && main->CurrentGame()->Hud(); }, 5.0f));
    game = main->CurrentGame();
    ASSERT_TRUE(game->HasScenario());
    auto* tips = dynamic_cast<TipSystem*>(game->Tips());
    ASSERT_NE(tips, nullptr);
    City& city = game->GetCity();
    ASSERT_TRUE(RunUntil([&] { return city.StationCount() >= 2; }, 5.0f));

    // The finger's first demonstration: from the circle to the triangle, in the window all the way.
    ASSERT_TRUE(RunUntil([&] { return dynamic_cast<BuildLinkTip*>(tips->CurrentTouchTip()) != nullptr; }, 10.0f));
    const SDL_Point from = AtStation(0);
    const SDL_Point to = AtStation(1);
    SDL_Point nearestStart{-1, -1};
    SDL_Point last{-1, -1};
    PngImage midway;
    for (int frame = 0; tips->CurrentTouchTip() && frame < 8 * 60; ++frame) {
        const SDL_Point finger = Window(tips->CurrentTouchTip()->GetPosition());
        ASSERT_TRUE(Inside(finger)) << "the finger at " << finger.x << ", " << finger.y;
        if (nearestStart.x < 0) {
            nearestStart = finger;
        }
        last = finger;
        if (frame == 150) { // 2.5 s in: the finger on its way, pressed
            midway = Capture();
        }
        Frames(1);
    }
    EXPECT_EQ(tips->CurrentTouchTip(), nullptr) << "the demonstration never ended";
    EXPECT_LE(std::abs(nearestStart.x - from.x) + std::abs(nearestStart.y - from.y), 4);
    EXPECT_LE(std::abs(last.x - to.x) + std::abs(last.y - to.y), 4);

    // The stations and the river are drawn where the view puts them; the clock waits for the first line.
    ASSERT_GT(midway.width, 0);
    ExpectStationDrawn(midway, 0);
    ExpectStationDrawn(midway, 1);
    const int pixels = Width * Height;
    EXPECT_GE(CountNear(midway, CityTheme().WaterColor().InternalColor().Resolve(), 12, {}, -1), pixels / 20)
        << "no river drawn";
    HudScreen* hud = HudScreen::Of(*game);
    ASSERT_NE(hud, nullptr);
    const SDL_Point clockAt = Of(hud->Clock());
    ASSERT_TRUE(Inside(clockAt));
    const Color32 dark(40, 40, 40, 255);
    EXPECT_LT(CountNear(midway, dark, 50, clockAt, 30), 20) << "the clock shows before the first line";

    // The player draws the line the finger showed; the clock comes in.
    Motion(from);
    Frames(2);
    Button(true, from);
    Frames(1);
    DragTo(from, to, 12);
    Button(false, to);
    Frames(1);
    ASSERT_EQ(city.LineCount(), 1);
    Seconds(3.0f);
    const PngImage withLine = Capture();
    ExpectStationDrawn(withLine, 0);
    ExpectStationDrawn(withLine, 1);
    EXPECT_GE(CountNear(withLine, CityTheme().GetLineColor(0, false), 12, {}, -1), 500) << "no line drawn";
    EXPECT_GE(CountNear(withLine, dark, 50, Of(hud->Clock()), 30), 40) << "no clock drawn";
}
