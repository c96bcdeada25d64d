// The upgrade toolbar in the running application (the real host, SDL's offscreen driver and GL window, a london
// game) driven by SDL mouse events as a desktop sends them: a locomotive dragged from the toolbar onto a drawn line
// runs there, a line button slid open deletes its line, and a raised toolbar drops after its timers. The desktop's
// bottom toolbar is a panel of the test's own, put on the overlay stage and stepped as the HUD steps its own (the
// running game's HUD holds the touch layout's wings).

#include "WindowTestHost.h"
#include "engine/Engine.h"
#include "engine/TweenManager.h"
#include "framework/Corvane.h"
#include "framework/FStage.h"
#include "framework/Scene.h"
#include "ingame/AssetButton.h"
#include "ingame/AssetPanel.h"
#include "ingame/AssetToolbar.h"
#include "ingame/DeleteButton.h"
#include "ingame/DragHandle.h"
#include "ingame/HudScreen.h"
#include "ingame/LineButton.h"
#include "simulation/City.h"
#include "simulation/CityView.h"
#include "simulation/Game.h"
#include "simulation/Station.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/network/AssetDatabase.h"
#include "simulation/network/Line.h"
#include "simulation/network/Train.h"
#include "ui/Frame.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

class AssetPanelWindowTest : public AppWindowTest {
protected:
    void SetUp() override {
        StartApp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_NE(game->GetAssetBuilder(), nullptr);
    }
    void TearDown() override {
        update.Disconnect();
        lateUpdate.Disconnect();
        panel.reset();
        frame.RemoveFromContainer();
        AppWindowTest::TearDown();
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

    // The pointer rests on the point for two frames before it presses.
    void Drag(SDL_Point from, SDL_Point to, int steps = 12) { AppWindowTest::Drag(from, to, steps, 2); }
    void Click(SDL_Point at) { AppWindowTest::Click(at, 2, 1); }
    // A line drawn by the mouse from the first station to the second.
    Line* DrawLine() {
        City& city = game->GetCity();
        const int before = city.LineCount();
        Drag(Window(city.GetStation(0)->Position()), Window(city.GetStation(1)->Position()));
        return city.LineCount() == before + 1 ? city.GetLine(before) : nullptr;
    }

    UI::Frame frame;
    std::unique_ptr<AssetPanel> panel;
    AssetPanel* shown = nullptr; // the toolbar the test drives
    Connection update;
    Connection lateUpdate;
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
