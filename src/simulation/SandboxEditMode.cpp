/*
 * Releases the edit grid before dropping the mask it draws from; a call with neither made changes
 * nothing.
 */
#include "simulation/SandboxEditMode.h"

#include "cityview/CityGrid.h"
#include "simulation/CityObstacleMask.h"

SandboxEditMode::SandboxEditMode() = default;

SandboxEditMode::~SandboxEditMode() = default;

void SandboxEditMode::ReleaseGrid() {
    if (editModeGrid) {
        editModeGrid->Release();
        editModeGrid.reset();
    }
    editModeGridWater.reset();
}
