// Touches on a station, handed to the line-drawing gesture.

#include "engine/Engine.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/Station.h"
#include "simulation/common/DeveloperModes.h"
#include "simulation/network/LineEditing.h"

void Station::HandleTouchBegan(Vector2 screenPosition) {
    // With no line editor the touch has no effect.
    if (ILineEditor* editor = city->LineEditor()) {
        editor->HandleStationTouchBegan(*this, screenPosition);
    }
}

void Station::HandleTouchOver() {
    if (ILineEditor* editor = city->LineEditor()) {
        editor->HandleStationTouchOver(*this);
    }
}

void Station::HandleTouchOut() {
    if (ILineEditor* editor = city->LineEditor()) {
        editor->HandleStationTouchOut(*this);
    }
}

// ---- The game's touch routing ----

void Station::HandleTouchBegan(ITouchGame& game, Vector2 screenPosition) {
    // Edit mode alone is not enough: without a station editor the touch still goes on to the line
    // editor.
    if (game.IsEditModeActive() && game.GetStationEditor()) {
        game.GetStationEditor()->HandleStationTouchBegan(*this, screenPosition);
        return;
    }
    HandleTouchBegan(screenPosition);
}

void Station::HandleTouchOver(ITouchGame& game, Vector2) {
    // During asset building the builder is told instead of the line editor, never both.
    // HandleTouchOut tests the same state, so over and out reach the same receiver while that
    // state holds.
    if (game.IsAssetBuilding()) {
        game.GetAssetBuilder()->HandleStationTouchOver(*this);
        return;
    }
    HandleTouchOver();
}

void Station::HandleTouchOut(ITouchGame& game, Vector2) {
    if (game.IsAssetBuilding()) {
        game.GetAssetBuilder()->HandleStationTouchOut(*this);
        return;
    }
    HandleTouchOut();
}

void Station::HandleSingleTap(ITouchGame& game) {
    const EngineInput& input = Engine::Get().Input();
    // A tap without Shift ends here; with either Shift key held it goes to the developer views, if
    // some are installed.
    if (!input.GetKey(KeyCode::LeftShift) && !input.GetKey(KeyCode::RightShift)) {
        return;
    }
    if (IDeveloperViews* views = DeveloperViews::Installed()) {
        views->HandleStationTapped(game.TouchedGame(), *this);
    }
}
