// The sandbox's edit mode: the game stands still while the player builds the city by hand with the station
// editor, which the editing folder makes for every game (StationEditing::InstallFactory).

#include "simulation/Game.h"

#include "simulation/IStationEditor.h"
#include "simulation/network/LineEditing.h"

#include <utility>

namespace {
StationEditing::Factory& FactorySlot() {
    static StationEditing::Factory factory;
    return factory;
}
} // namespace

void StationEditing::InstallFactory(Factory factory) {
    FactorySlot() = std::move(factory);
}

const StationEditing::Factory& StationEditing::InstalledFactory() {
    return FactorySlot();
}

void Game::CreateStationEditor() {
    stationEditor.reset();
    if (const auto& factory = StationEditing::InstalledFactory()) {
        stationEditor = factory(*this);
    }
}

void Game::CancelEditTouches() {
    ILineEditor& lines = LineEditorOfGame();
    if (lines.IsBuilding()) {
        lines.HandleTouchCanceled();
    }
    if (assetBuilder) {
        assetBuilder->HandleTouchCanceled();
    }
    if (stationEditor) {
        stationEditor->HandleTouchCanceled();
    }
    pendingTouchedObject = nullptr;
}

void Game::SetIsEditModeActive(bool value) {
    if (value == isEditModeActive || (value && mode != GameMode::SANDBOX)) {
        return;
    }
    isEditModeActive = value;
    if (value) {
        wasPausedBeforeEditMode = isPaused;
        if (!isPaused) {
            SetIsPaused(true);
        }
    } else if (isPaused && !wasPausedBeforeEditMode) {
        SetIsPaused(false);
    }
    CancelEditTouches();
}

void Game::LeaveEditModeOnResume() {
    isEditModeActive = false;
    if (hud) {
        hud->SetEditModeButton(false);
    }
    CancelEditTouches();
}
