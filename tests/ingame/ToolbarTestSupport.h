#pragma once
// A london game with the upgrade toolbar on the overlay stage of a running framework: the bottom toolbar of a
// desktop or the two wings of a touch device, frames stepped as the application steps them (the game's touch
// routing gets the touches the toolbar leaves).

#include "../ui/UiTestSupport.h"
#include "content/CityDefinition.h"
#include "content/ThemeDatabase.h"
#include "editing/AssetBuilder.h"
#include "ingame/AssetButton.h"
#include "ingame/AssetPanel.h"
#include "ingame/AssetToolbar.h"
#include "ingame/AssetToolbarAtom.h"
#include "ingame/LineButton.h"
#include "simulation/City.h"
#include "simulation/CityView.h"
#include "simulation/Game.h"
#include "simulation/Randomator.h"
#include "simulation/Station.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/network/LineBuilder.h"
#include "simulation/network/LineEditing.h"
#include "ui/Frame.h"

#include <memory>

class ToolbarTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ThemeDatabase::Instance().Load();
        london = CityDefinition::Load("london", false);
        ASSERT_TRUE(london);
    }
    void TearDown() override {
        panel.reset();
        game.reset();
        frame.RemoveFromContainer();
        UiTest::TearDown();
    }
    void StartGame(bool touchLayout, GameMode mode = GameMode::CLASSIC) {
        game = std::make_unique<Game>(mode, std::make_unique<City>(*london, &random, 0, false), &random, false, *hub);
        game->SetAssetBuilder(std::make_unique<AssetBuilder>(*game));
        LineEditing::Install(&game->GetLineBuilder()); // put back by the guard
        Stage().AddChild(&frame);
        panel = std::make_unique<AssetPanel>(frame, *game, touchLayout);
        panel->Restart();
        panel->Show(true);
    }
    AssetToolbar& Toolbar() { return *panel->Toolbars().front(); }
    AssetToolbar& LineToolbar() { return *panel->GetToolbar(AssetToolbarContent::Line); }
    // The toolbar's own frame step (the HUD's): update, then the late update.
    void Tick(float dt = 1.0f / 60.0f) {
        EngineTime& clock = Engine::Get().Time();
        clock.SetRealtime(clock.RealtimeSinceStartup() + dt);
        TimeInterval time(dt, TimeScale::Single);
        time.SetUnsyncedDelta(dt);
        panel->Update(time);
        TweenManager::Instance().Update(dt);
        panel->LateUpdate();
    }
    void TickFor(float seconds) {
        const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
        for (int i = 0; i < frames; ++i) {
            Tick();
        }
    }

    Vector2 Screen(Vector2 cityPoint) {
        const CityView& view = game->View();
        return cityPoint * view.LayerScale() + view.LayerPosition();
    }
    // A station of our own in the dry north of the map.
    Station* At(Vector2 p, StationType type = StationType::CIRCLE) {
        return game->GetCity().AddStation(type, 0, p, false, -1, false);
    }
    // A line drawn through two stations with the line-drawing gesture.
    Line* Draw(Station* a, Station* b) {
        LineBuilder& builder = game->GetLineBuilder();
        a->HandleTouchBegan(Screen(a->Position()));
        Line* drawn = builder.GetLine();
        builder.HandleTouchMove(Screen(b->Position()));
        b->HandleTouchOver();
        b->HandleTouchOut();
        builder.HandleTouchEnded();
        return drawn;
    }

    std::unique_ptr<CityDefinition> london;
    Randomator random{7};
    std::unique_ptr<Game> game;
    UI::Frame frame;
    std::unique_ptr<AssetPanel> panel;
};
