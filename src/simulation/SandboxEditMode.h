#pragma once
// The state of the sandbox's edit mode (GameEditMode.cpp): the station editor made with the game, whether the
// mode is on and whether the game was paused before it came on, and the editing grid over the playable area with
// the water mask it is cut from. The grid hangs on the city's obstacle layer: it is released before the city.
// Main thread only.

#include "simulation/common/IStationEditor.h"

#include <memory>

class CityGrid;
class CityObstacleMask;

class SandboxEditMode {
public:
    SandboxEditMode();
    ~SandboxEditMode();
    SandboxEditMode(const SandboxEditMode&) = delete;
    SandboxEditMode& operator=(const SandboxEditMode&) = delete;

    // Takes the grid off its layer and drops it and its water mask.
    void ReleaseGrid();

    std::unique_ptr<IStationEditor> stationEditor;
    bool isEditModeActive = false;
    bool wasPausedBeforeEditMode = false;
    bool touchClosedEditor = false;         // the touch in progress began by closing the station editor's menus
    std::unique_ptr<CityGrid> editModeGrid; // on the city's obstacle layer
    std::unique_ptr<CityObstacleMask> editModeGridWater; // what the edit grid's water mask is drawn from
};
