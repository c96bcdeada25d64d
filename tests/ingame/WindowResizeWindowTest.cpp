// A window the desktop resizes, and F11, in the real host (SDL's offscreen driver and its GL window): the window
// takes its new size, SDL sends its resize event, and the game is laid out again through a change of resolution
// (the framework's screen, the aspect, the HUD in the new window's corners) instead of being cropped to the old
// size; F11 asks for full screen through the same change and again for the window back. The game after each resize
// is compared with tests/data/window_resized_*.png (QUELMIR_UPDATE_IMAGES=1 writes them anew).

#include "ImageCompare.h"
#include "SeededRandom.h"
#include "WindowTestHost.h"
#include "app/ResolutionChange.h"
#include "engine/Engine.h"
#include "engine/EngineScreen.h"
#include "framework/Corvane.h"
#include "framework/FScreen.h"
#include "ingame/AssetButton.h"
#include "ingame/AssetPanel.h"
#include "ingame/AssetToolbar.h"
#include "ingame/ClockWidget.h"
#include "ingame/DeleteButton.h"
#include "ingame/LineButton.h"
#include "ingame/HudScreen.h"
#include "ingame/FAQInfoPanel.h"
#include "ingame/InGameFAQScreen.h"
#include "ingame/InGameScreenFactory.h"
#include "ingame/PauseScreen.h"
#include "simulation/Game.h"
#include "ui/IconCircleToggleButton.h"
#include "ui/LabelButton.h"
#include "ui/Panel.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class WindowResizeWindowTest : public AppWindowTest {
protected:
    void SetUp() override {
        AppWindowOptions options;
        options.width = StartSize().x;
        options.height = StartSize().y;
        StartApp(options);
        if (!host || HasFatalFailure()) {
            return;
        }
        window = SDL_GL_GetCurrentWindow();
        ASSERT_NE(window, nullptr);
    }
    // The desktop gives the window a new size: SDL takes it and queues its resize event, as a window manager's
    // resize does.
    void ResizeWindow(int w, int h) {
        SDL_SetWindowSize(window, w, h);
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
        e.window.windowID = SDL_GetWindowID(window);
        e.window.data1 = w;
        e.window.data2 = h;
        Push(e);
        width = w;
        height = h;
    }
    // The window the game starts in.
    virtual SDL_Point StartSize() const { return {1280, 960}; }
    HudScreen& Hud() { return *HudScreen::Of(*game); }
    // Whether a line of the log holds `text`.
    bool Logged(const std::string& text) {
        for (const std::string& line : (*log)->Texts()) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // Every button shown under `node`, as window pixels: the origin (a circle's centre), and both ends of a
    // labelled button. Whether each lies inside the window, with the names of those that do not.
    std::string ButtonsOutsideTheWindow(FNode& node) {
        std::vector<UI::Button*> buttons;
        ShownButtons(node, buttons);
        std::string outside;
        for (UI::Button* button : buttons) {
            std::vector<SDL_Point> points{Of(*button)};
            if (auto* label = dynamic_cast<LabelButton*>(button)) {
                const Rect d = label->Dimensions();
                points.push_back(Centre(*label, Rect(d.x, d.y, 0.0f, d.height)));
                points.push_back(Centre(*label, Rect(d.x + d.width, d.y, 0.0f, d.height)));
            }
            for (const SDL_Point p : points) {
                if (p.x < 0 || p.x >= width || p.y < 0 || p.y >= height) {
                    outside += button->ToString() + " at " + std::to_string(p.x) + "," + std::to_string(p.y) + "; ";
                    break;
                }
            }
        }
        return outside;
    }
    static void ShownButtons(FNode& node, std::vector<UI::Button*>& out) {
        if (!node.isVisible()) {
            return;
        }
        if (auto* button = dynamic_cast<UI::Button*>(&node)) {
            out.push_back(button);
        }
        if (auto* container = dynamic_cast<FContainer*>(&node)) {
            for (int i = 0; i < container->GetChildCount(); ++i) {
                ShownButtons(*container->GetChildAt(i), out);
            }
        }
    }

    SDL_Window* window = nullptr;
    SeededRandom seeded{12345};
};

// A game started in a 16:9 window.
class WindowResizeFromWideWindowTest : public WindowResizeWindowTest {
protected:
    SDL_Point StartSize() const override { return {1280, 720}; }
};

} // namespace

TEST_F(WindowResizeWindowTest, AResizedWindowIsLaidOutAgainForItsNewSize) {
    ASSERT_TRUE(FramesUntil([&] { return Hud().Clock().IsShown(); }, 2000));
    Frames(60);
    struct Size {
        int w;
        int h;
        const char* picture;
    };
    // 16:9, then 4:3 at a smaller size: both aspects the game lays out for.
    std::vector<PngImage> pictures;
    for (const Size size : {Size{1280, 720, "window_resized_16_9"}, Size{960, 720, "window_resized_4_3"}}) {
        SCOPED_TRACE(size.picture);
        ResizeWindow(size.w, size.h);
        Frames(4); // the event, the change's frames, the new layout drawn
        EXPECT_EQ(main->PendingResolutionChange(), nullptr);
        ASSERT_NE(Corvane::screen, nullptr);
        EXPECT_EQ(static_cast<int>(Corvane::screen->pixelWidth), size.w);
        EXPECT_EQ(static_cast<int>(Corvane::screen->pixelHeight), size.h);
        EXPECT_NEAR(main->AspectRatio(), static_cast<float>(size.w) / static_cast<float>(size.h), 1e-3f);
        EXPECT_TRUE(Logged("Setting resolution to " + std::to_string(size.w) + "x" +
                                                std::to_string(size.h) + " windowed on display -1."));
        // The HUD's back arrow stands in the new window's top-left corner.
        const SDL_Point back = Of(*Hud().BackButton());
        EXPECT_GT(back.x, 0);
        EXPECT_LT(back.x, size.w / 4);
        EXPECT_GT(back.y, 0);
        EXPECT_LT(back.y, size.h / 4);
        Frames(30);
        pictures.push_back(Capture());
    }
    // Each picture on its own, so that rewriting them (which skips) writes both.
    [&] { EXPECT_MATCHES_STORED_IMAGE(pictures[0], "window_resized_16_9"); }();
    [&] { EXPECT_MATCHES_STORED_IMAGE(pictures[1], "window_resized_4_3"); }();
}

TEST_F(WindowResizeWindowTest, F11SwitchesFullScreenThroughAChangeOfResolution) {
    Frames(10);
    ASSERT_FALSE(Engine::Get().Screen().IsFullscreen());
    Key(SDLK_F11);
    EXPECT_TRUE(Logged("ResolutionChange: Switching to resolution") ||
                Logged("ResolutionChange: Ignoring resolution change"));
    ASSERT_TRUE(FramesUntil([&] { return main->PendingResolutionChange() == nullptr; }, 10));
    const bool full = Engine::Get().Screen().IsFullscreen();
    EXPECT_TRUE(Logged("fullscreen on display -1."));
    Frames(4);
    // Again: back to the window's own size.
    Key(SDLK_F11);
    ASSERT_TRUE(FramesUntil([&] { return main->PendingResolutionChange() == nullptr; }, 10));
    Frames(4);
    EXPECT_TRUE(Logged("Setting resolution to 1280x960 windowed on display -1.")) << full;
    EXPECT_FALSE(Engine::Get().Screen().IsFullscreen());
}

// The wings' buttons are sized for the window's aspect and height: resized from 4:3 to a window wider than 16:9
// (where the game shrinks its touch buttons) they take the sizes and the spacing of the new window, as a game
// started in that window has them, not those they were made with.
TEST_F(WindowResizeWindowTest, TheToolbarsWingButtonsTakeTheNewWindowsSizes) {
    ASSERT_TRUE(FramesUntil([&] { return Hud().Clock().IsShown(); }, 2000));
    Frames(60);
    AssetPanel& panel = Hud().GetAssetPanel();
    ASSERT_EQ(panel.Toolbars().size(), 2u) << "the touch layout's two wings";
    ResizeWindow(1680, 720);
    Frames(4);
    ASSERT_EQ(main->PendingResolutionChange(), nullptr);
    Frames(30);
    const float d = main->AspectRatioDelta();
    ASSERT_LT(d, 0.9f) << "a window wider than 16:9 shrinks the touch buttons";
    const float halfHeight = Corvane::screen->height / 2.0f;
    for (const auto& toolbar : panel.Toolbars()) {
        for (AssetButton* button : toolbar->AssetButtons()) {
            EXPECT_NEAR(button->ActiveRadius(), CircleButton::DefaultMobileActiveRadius * d, 1e-3f)
                << "upgrade kind " << static_cast<int>(button->Type());
        }
        const std::vector<LineButton*>& lines = toolbar->LineButtons();
        if (lines.size() < 2) {
            continue;
        }
        // The lines' wing: as tall as four upgrade buttons need, at least half the window, in six line steps.
        const float side = AssetToolbar::DefaultSideOffset * d;
        const float tall = std::max(AssetToolbar::ASSET_BUTTON_WIDTH * d * 4.0f + side, halfHeight) +
                           (CircleButton::DefaultMobileActiveRadius - LineButton::MobileActiveRadius);
        EXPECT_NEAR(toolbar->LineButtonDiameter(), (tall - side) / 6.0f, 1e-3f);
        for (LineButton* button : lines) {
            SCOPED_TRACE("line " + std::to_string(button->LineIndex()));
            EXPECT_NEAR(button->ActiveRadius(), LineButton::MobileActiveRadius * d, 1e-3f);
            // Its delete button, uncovered by the slide, is the line button's size and takes the same touches.
            const UI::DeleteButton& remove = button->DeleteButton();
            EXPECT_NEAR(remove.ActiveRadius(), button->ActiveRadius(), 1e-3f);
            EXPECT_NEAR(remove.SelectedRadius(), button->ActiveRadius(), 1e-3f);
            const Rect lineArea = button->Hitbox();
            const Rect deleteArea = remove.Hitbox();
            EXPECT_NEAR(deleteArea.width, lineArea.width, 1e-3f);
            EXPECT_NEAR(deleteArea.height, lineArea.height, 1e-3f);
            EXPECT_NEAR(deleteArea.y, lineArea.y, 1e-3f);
            // The slide opens as far as the new size needs.
            ASSERT_NE(button->Slide(), nullptr);
            EXPECT_NEAR(button->Slide()->Min(), -1.7f * button->SelectedRadius(), 1e-3f);
        }
        EXPECT_NEAR(std::fabs(lines[1]->y() - lines[0]->y()), toolbar->LineButtonDiameter(), 1e-2f);
    }
}

// The pause screen and the help opened from it, made for the window the game started in (16:9), stand inside the
// window after a resize to a wider window and to 4:3: the pause screen's corner buttons (the round buttons, the
// night and sound switches) and the help panel (made the first time it showed, before the resizes) follow the new
// window.
TEST_F(WindowResizeFromWideWindowTest, ThePauseScreenAndItsHelpStandInsideAResizedWindow) {
    ASSERT_TRUE(FramesUntil([&] { return Hud().Clock().IsShown(); }, 2000));
    Frames(60);
    auto* pauseScreen = dynamic_cast<PauseScreen*>(InGameScreenFactory::ScreenIn(*game, GameScreen::Pause));
    auto* help = dynamic_cast<InGameFAQScreen*>(InGameScreenFactory::ScreenIn(*game, GameScreen::FAQ));
    ASSERT_NE(pauseScreen, nullptr);
    ASSERT_NE(help, nullptr);
    auto openPause = [&] {
        Click(Of(*Hud().BackButton()));
        ASSERT_EQ(game->Screen(), GameScreen::Pause);
        ASSERT_TRUE(FramesUntil([&] { return !pauseScreen->IsFlying() && !pauseScreen->GetFrame().IsLocked(); }, 300));
        Frames(10);
    };
    auto openHelp = [&] {
        ASSERT_NE(pauseScreen->FAQButton(), nullptr);
        Click(Of(*pauseScreen->FAQButton()));
        ASSERT_TRUE(FramesUntil([&] { return help->IsVisible() && !help->GetFrame().IsLocked(); }, 600));
        Frames(30);
        ASSERT_NE(help->InfoPanel(), nullptr);
    };
    // The help panel is made at the first size.
    openPause();
    openHelp();
    Key(SDLK_ESCAPE);
    ASSERT_TRUE(FramesUntil([&] { return !help->IsVisible() && !pauseScreen->GetFrame().IsLocked(); }, 600));
    Key(SDLK_ESCAPE);
    ASSERT_TRUE(FramesUntil([&] { return game->Screen() == GameScreen::None && !pauseScreen->IsFlying(); }, 300));
    Frames(30);

    // The corner buttons stand in the window's corners: the round buttons bottom right, the switches top right.
    auto cornersOf = [&](const char* size) {
        SCOPED_TRACE(size);
        EXPECT_EQ(ButtonsOutsideTheWindow(pauseScreen->GetFrame()), "");
        ASSERT_NE(pauseScreen->FAQButton(), nullptr);
        const SDL_Point round = Of(*pauseScreen->FAQButton());
        EXPECT_GT(round.x, width * 2 / 3);
        EXPECT_GT(round.y, height * 3 / 4);
        ASSERT_NE(pauseScreen->NightModeButton(), nullptr);
        const SDL_Point night = Of(*pauseScreen->NightModeButton());
        EXPECT_GT(night.x, width * 3 / 4);
        EXPECT_LT(night.y, height / 4);
    };
    PngImage pausePicture;
    PngImage helpPicture;
    for (const SDL_Point size : {SDL_Point{1680, 720}, SDL_Point{960, 720}}) {
        const std::string name = std::to_string(size.x) + "x" + std::to_string(size.y);
        SCOPED_TRACE(name);
        ResizeWindow(size.x, size.y);
        Frames(4);
        ASSERT_EQ(main->PendingResolutionChange(), nullptr);
        Frames(30);
        openPause();
        cornersOf(name.c_str());
        pausePicture = Capture();
        openHelp();
        EXPECT_EQ(ButtonsOutsideTheWindow(help->GetFrame()), "");
        // The panel stands where a help made for this window stands.
        EXPECT_NEAR(help->InfoPanel()->GetPosition().x, FAQInfoPanel::INFO_PANEL_POSITION().x, 1e-3f);
        helpPicture = Capture();
        Key(SDLK_ESCAPE);
        ASSERT_TRUE(FramesUntil([&] { return !help->IsVisible() && !pauseScreen->GetFrame().IsLocked(); }, 600));
        Key(SDLK_ESCAPE);
        ASSERT_TRUE(
            FramesUntil([&] { return game->Screen() == GameScreen::None && !pauseScreen->IsFlying(); }, 300));
        Frames(30);
    }
    // The last size's (4:3) pictures.
    [&] { EXPECT_MATCHES_STORED_IMAGE(pausePicture, "window_resized_pause_4_3"); }();
    [&] { EXPECT_MATCHES_STORED_IMAGE(helpPicture, "window_resized_help_4_3"); }();
}
