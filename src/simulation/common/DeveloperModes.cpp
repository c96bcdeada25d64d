/*
 * Keeps the mode flags exclusive and passes each real change to the installed views, if there are
 * any.
 */
#include "simulation/common/DeveloperModes.h"

namespace {

IDeveloperViews* installed = nullptr;

} // namespace

bool DeveloperViews::IsBuilt() {
#ifdef QUELMIR_DEVELOPER_VIEWS
    return true;
#else
    return false;
#endif
}

void DeveloperViews::Install(IDeveloperViews* views) {
    installed = views;
}

void DeveloperViews::Uninstall(const IDeveloperViews* views) {
    if (installed == views) {
        installed = nullptr;
    }
}

IDeveloperViews* DeveloperViews::Installed() {
    return installed;
}

void DeveloperModes::Set(DeveloperMode mode, bool value) {
    const int index = static_cast<int>(mode);
    if (on[index] == value) {
        return;
    }
    // The nested calls pass false, so they recurse no deeper. With Audio on, Set(Lines, true)
    // first runs Set(Audio, false), which stops that overlay, and only then starts Lines.
    if (value) {
        for (int other = 0; other < DeveloperModeCount; ++other) {
            if (other != index) {
                Set(static_cast<DeveloperMode>(other), false);
            }
        }
    }
    // Stored before the views are called, so an overlay that reads IsOn sees the new value.
    on[index] = value;
    if (IDeveloperViews* views = DeveloperViews::Installed()) {
        if (value) {
            views->StartDebugging(mode, *game);
        } else {
            views->StopDebugging(mode);
        }
    }
}

void DeveloperModes::HandleGameReleased() {
    for (DeveloperMode mode : {DeveloperMode::Audio, DeveloperMode::Pathfind, DeveloperMode::Lines,
                               DeveloperMode::StationService, DeveloperMode::Achievements}) {
        Set(mode, false);
    }
    // Comes after the loop, so those overlays stop first; the game must still be alive here.
    if (IDeveloperViews* views = DeveloperViews::Installed()) {
        views->HandleGameReleased(*game);
    }
}
