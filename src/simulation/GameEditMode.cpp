// The sandbox's edit mode: the game stands still while the player builds the city by hand with the station
// editor, which the editing folder makes for every game (StationEditing::InstallFactory).

#include "simulation/Game.h"

#include "cityview/CityGrid.h"
#include "cityview/CityLayer.h"
#include "content/CityDefinition.h"
#include "content/Theme.h"
#include "simulation/City.h"
#include "simulation/CityObstacleMask.h"
#include "simulation/CityView.h"
#include "simulation/Station.h"
#include "simulation/common/IStationEditor.h"
#include "simulation/network/LineEditing.h"

#include <utility>
#include <vector>

namespace {
// The editing grid's cells and line thickness.
constexpr float EditGridSize = 50.0f;
constexpr float EditGridThickness = 0.1f;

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
    editMode.stationEditor.reset();
    if (const auto& factory = StationEditing::InstalledFactory()) {
        editMode.stationEditor = factory(*this);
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
    if (editMode.stationEditor) {
        editMode.stationEditor->HandleTouchCanceled();
    }
    touchRouting.pendingTouchedObject = nullptr;
}

void Game::SetIsEditModeActive(bool value) {
    if (value == editMode.isEditModeActive || (value && mode != GameMode::SANDBOX)) {
        return;
    }
    editMode.isEditModeActive = value;
    CityGrid* backgroundGrid = city->GetCityGrid();
    if (value) {
        if (editMode.editModeGrid) {
            // The water's mask is drawn (once a grid) while the grid is still hidden, so that its own lines are
            // not in the pictures of the water; then the grid fades in cut away over the water.
            if (editMode.editModeGridWater) {
                editMode.editModeGrid->GenerateObstacleMask(*editMode.editModeGridWater);
            }
            editMode.editModeGrid->Show(true);
        }
        editMode.wasPausedBeforeEditMode = isPaused;
        if (!isPaused) {
            // Pressed on the clock when there is one, so that its buttons and the music's tempo follow.
            if (hud) {
                hud->TogglePause();
            }
            if (!isPaused) {
                SetIsPaused(true);
            }
        }
        if (backgroundGrid) {
            backgroundGrid->Hide(true);
        }
    } else {
        if (editMode.editModeGrid) {
            editMode.editModeGrid->Hide(true);
        }
        if (isPaused && !editMode.wasPausedBeforeEditMode) {
            if (hud) {
                hud->TogglePause();
            }
            if (isPaused) {
                SetIsPaused(false);
            }
        }
        if (backgroundGrid) {
            backgroundGrid->Show(true);
        }
    }
    if (hud) {
        hud->HandleEditModeChanged(value);
    }
    CancelEditTouches();
}

void Game::LeaveEditModeOnResume() {
    // The game resumed by itself (the clock's buttons, a key): the edit mode ends as the switch would end it.
    editMode.isEditModeActive = false;
    if (editMode.editModeGrid) {
        editMode.editModeGrid->Hide(true);
    }
    if (CityGrid* backgroundGrid = city->GetCityGrid()) {
        backgroundGrid->Show(true);
    }
    if (hud) {
        hud->SetEditModeButton(false);
        hud->HandleEditModeChanged(false);
    }
    CancelEditTouches();
}

void Game::CreateEditModeGrid() {
    ReleaseEditModeGrid();
    const Theme* theme = city->Definition().GetTheme();
    const CircadianColor color = theme ? theme->SandboxGridColor() : CircadianColor();
    editMode.editModeGrid = std::make_unique<CityGrid>(EditGridSize, EditGridThickness, color, 255,
                                                       view->GetPlayableArea(-1.0f), city->Layer(), true, true);
    city->GetCityLayer().ObstacleLayer().AddChild(editMode.editModeGrid.get());
    editMode.editModeGridWater = std::make_unique<CityObstacleMask>(*city, *view);
    editMode.editModeGrid->Hide(false);
    RegenerateEditModeGridCircles();
}

void Game::ReleaseEditModeGrid() {
    editMode.ReleaseGrid();
}

void Game::RegenerateEditModeGridCircles() {
    if (!editMode.editModeGrid || released) {
        return;
    }
    std::vector<Vector2> centres;
    for (const auto& station : city->StationSlots()) {
        if (station && station->IsActive()) {
            centres.push_back(station->Position());
        }
    }
    editMode.editModeGrid->GenerateStationCircles(centres, true);
}
