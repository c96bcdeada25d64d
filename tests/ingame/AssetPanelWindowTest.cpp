// The upgrade toolbar in the running application (the real host, SDL's offscreen driver and GL window, a london
// game) driven by SDL mouse events as a desktop sends them: a locomotive dragged from the toolbar onto a drawn line
// runs there, a line button slid open deletes its line, and a raised toolbar drops after its timers. The desktop's
// bottom toolbar is a panel of the test's own, put on the overlay stage and stepped as the HUD steps its own (the
// running game's HUD holds the touch layout's wings).

#include "LeakCheckPause.h"
#include "TestSupport.h"
#include "app/Main.h"
#include "engine/Engine.h"
#include "engine/Host.h"
#include "engine/TweenManager.h"
#include "framework/Corvane.h"
#include "framework/FFacetRenderLayer.h"
#include "framework/FScreen.h"
#include "framework/FStage.h"
#include "framework/Scene.h"
#include "ingame/AssetButton.h"
#include "ingame/AssetPanel.h"
#include "ingame/AssetToolbar.h"
#include "ingame/DeleteButton.h"
#include "ingame/DragHandle.h"
#include "ingame/HudScreen.h"
#include "ingame/LineButton.h"
#include "save/Profile.h"
#include "simulation/AssetDatabase.h"
#include "simulation/City.h"
#include "simulation/CityView.h"
#include "simulation/Game.h"
#include "simulation/Station.h"
#include "simulation/TimeInterval.h"
#include "simulation/network/Line.h"
#include "simulation/network/Train.h"
#include "ui/Frame.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

class AssetPanelWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedGraphics = Engine::Get().GraphicsPtr();
        Engine::Get().Time() = EngineTime();
        Profile::Instance().Reset();
        HostOptions options;
        options.headless = true;
        options.width = 800;
        options.height = 600;
        options.vsync = false;
        host = std::make_unique<Host>(options);
        if (!host->Open() || !host->HasGLContext()) {
            host.reset();
            GTEST_SKIP() << "no offscreen OpenGL ES 3 window: " << SDL_GetError();
        }
        log = std::make_unique<LogCapture>();
        main = std::make_unique<Main>();
        main->SetStartGameCityId("london");
        main->Start();
        Frames(3);
        game = main->CurrentGame();
        ASSERT_NE(game, nullptr);
        ASSERT_NE(game->GetAssetBuilder(), nullptr);
    }
    void TearDown() override {
        update.Disconnect();
        lateUpdate.Disconnect();
        panel.reset();
        frame.RemoveFromContainer();
        main.reset();
        log.reset();
        FQuadRenderLayer::ClearMeshPool();
        FTriangleRenderLayer::ClearMeshPool();
        host.reset();
        Engine::Get().SetGraphics(savedGraphics);
        Engine::Get().SetScreen(std::make_shared<NullScreen>());
    }

    // The HUD's own toolbar (the wings), or one of the test's (the bottom toolbar) on the overlay stage, taking
    // touches above the city and the HUD, stepped every frame.
    void ShowToolbar(bool touchLayout) {
        auto* hud = dynamic_cast<HudScreen*>(game->Hud());
        ASSERT_NE(hud, nullptr);
        if (touchLayout) {
            shown = &hud->GetAssetPanel();
            return;
        }
        Scene::Current()->OverlayStage().AddChild(&frame);
        panel = std::make_unique<AssetPanel>(frame, *game, touchLayout);
        panel->SetIsTouchTarget(true);
        panel->Restart();
        panel->Show(true);
        shown = panel.get();
        update = Corvane::instance->SignalUpdate.Connect([this] {
            TimeInterval time(1.0f / 60.0f, TimeScale::Single);
            panel->Update(time);
        });
        lateUpdate = Corvane::instance->SignalLateUpdate.Connect([this] { panel->LateUpdate(); });
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            now += 1.0 / 60.0;
            Engine::Get().Time().SetRealtime(now);
            ASSERT_TRUE(host->RunFrame(*main, 1.0f / 60.0f));
        }
    }
    void Seconds(float s) { Frames(static_cast<int>(std::lround(s * 60.0f))); }
    // A screen point (the stages' units, origin at the centre) as SDL's window pixels, y down.
    static SDL_Point Pixel(Vector2 p) {
        const FScreen& s = *Corvane::screen;
        const float px = p.x * Corvane::displayScale + s.originX() * s.pixelWidth;
        const float py = p.y * Corvane::displayScale + s.originY() * s.pixelHeight;
        const int height = Engine::Get().Screen().Height();
        return {static_cast<int>(std::lround(px)), static_cast<int>(std::lround(height - py))};
    }
    SDL_Point Window(Vector2 cityPoint) { return Pixel(game->View().CityToScreen(cityPoint)); }
    static SDL_Point Of(FNode& node) { return Pixel(node.LocalToGlobal(Vector2())); }
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static void Motion(SDL_Point at) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = at.x;
        e.motion.y = at.y;
        Push(e);
    }
    static void Button(bool down, SDL_Point at) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = at.x;
        e.button.y = at.y;
        Push(e);
    }
    void Drag(SDL_Point from, SDL_Point to, int steps = 12) {
        Motion(from);
        Frames(2);
        Button(true, from);
        Frames(1);
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            Motion({from.x + static_cast<int>(std::lround(static_cast<float>(to.x - from.x) * t)),
                    from.y + static_cast<int>(std::lround(static_cast<float>(to.y - from.y) * t))});
            Frames(1);
        }
        Button(false, to);
        Frames(1);
    }
    void Click(SDL_Point at) {
        Motion(at);
        Frames(2);
        Button(true, at);
        Frames(1);
        Button(false, at);
        Frames(1);
    }
    bool WaitForStations() {
        for (int i = 0; i < 3000 && game->GetCity().StationCount() < 3; ++i) {
            Frames(1);
        }
        return game->GetCity().StationCount() >= 3;
    }
    // A line drawn by the mouse from the first station to the second.
    Line* DrawLine() {
        City& city = game->GetCity();
        const int before = city.LineCount();
        Drag(Window(city.GetStation(0)->Position()), Window(city.GetStation(1)->Position()));
        return city.LineCount() == before + 1 ? city.GetLine(before) : nullptr;
    }

    [[maybe_unused]] LeakCheckPause pause;
    GlobalStateGuard globals;
    std::shared_ptr<IGraphicsDevice> savedGraphics;
    std::unique_ptr<Host> host;
    std::unique_ptr<LogCapture> log;
    std::unique_ptr<Main> main;
    Game* game = nullptr;
    UI::Frame frame;
    std::unique_ptr<AssetPanel> panel;
    AssetPanel* shown = nullptr; // the toolbar the test drives
    Connection update;
    Connection lateUpdate;
    double now = 10.0;
};

} // namespace

TEST_F(AssetPanelWindowTest, ALocomotiveTakenOnTheOfferAndDraggedFromTheToolbarOntoALineRunsThere) {
    ShowToolbar(false);
    ASSERT_TRUE(WaitForStations());
    Line* line = DrawLine();
    ASSERT_NE(line, nullptr);
    const int trains = line->TrainCount();
    // The week's offer taken: one locomotive more, as choosing it on the offer gives.
    ASSERT_TRUE(game->GetCity().UnlockUpgrade(0, AssetType::Locomotive));
    const int stock = game->Assets().GetAvailableAssets(AssetType::Locomotive);
    ASSERT_GE(stock, 1);
    Seconds(1.5f); // the button grows in
    AssetButton* button = panel->GetButton(AssetType::Locomotive);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    ASSERT_TRUE(button->IsActive());

    const City& city = game->GetCity();
    const Vector2 middle = (city.GetStation(0)->Position() + city.GetStation(1)->Position()) / 2.0f;
    Drag(Of(*button), Window(middle), 20);
    EXPECT_FALSE(game->IsAssetBuilding());
    ASSERT_EQ(line->TrainCount(), trains + 1);
    EXPECT_EQ(game->Assets().GetAvailableAssets(AssetType::Locomotive), stock - 1);
    Train* added = line->GetTrain(trains);
    const Vector2 before = added->FrontPosition();
    Seconds(3.0f);
    EXPECT_GT(Vector2::Distance(before, added->FrontPosition()), 1.0f);
    // The toolbar's count followed.
    EXPECT_EQ(button->Count(), stock - 1);
}

TEST_F(AssetPanelWindowTest, ALineButtonSlidOpenDeletesItsLine) {
    ShowToolbar(true);
    ASSERT_TRUE(WaitForStations());
    Line* line = DrawLine();
    ASSERT_NE(line, nullptr);
    Seconds(1.5f);
    LineButton* button = shown->GetButton(line->ColorIndex());
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->IsActive());
    const SDL_Point at = Of(*button);
    Drag(at, {at.x - 80, at.y}, 8);
    Seconds(1.0f);
    ASSERT_TRUE(button->DeleteButton().IsEnabled());
    ASSERT_NE(button->DeleteButton().container(), nullptr);
    Click(Of(button->DeleteButton()));
    Seconds(0.5f);
    EXPECT_TRUE(line->IsMothballed() || game->GetCity().GetLineByIndex(button->LineIndex()) == nullptr);
}

TEST_F(AssetPanelWindowTest, ARaisedToolbarDropsAfterEightSecondsAndAForcedOneElevenSecondsAfterItsRelease) {
    ShowToolbar(false);
    panel->SetIsPinned(false);
    panel->Restart();
    panel->Show(true);
    AssetToolbar& bottom = *panel->Toolbars().front();
    // The pointer far from the toolbar, over the city.
    Motion(Pixel({0.0f, 200.0f}));
    Frames(2);
    Click(Of(*bottom.Handle()));
    Motion(Pixel({0.0f, 200.0f}));
    ASSERT_TRUE(bottom.IsUp());
    Seconds(7.8f);
    EXPECT_TRUE(bottom.IsUp());
    Seconds(0.4f);
    EXPECT_FALSE(bottom.IsUp());

    panel->SetIsForcedUp(true);
    Seconds(3.0f);
    ASSERT_TRUE(bottom.IsUp());
    panel->SetIsForcedUp(false);
    Seconds(10.8f);
    EXPECT_TRUE(bottom.IsUp());
    Seconds(0.4f);
    EXPECT_FALSE(bottom.IsUp());
}
