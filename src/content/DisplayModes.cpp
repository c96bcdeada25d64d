/*
 * Holds one process-wide pointer to the settings source and forwards both mode queries to it,
 * answering false while it is null.
 */
#include "content/DisplayModes.h"

namespace {
const IDisplayModes* installed = nullptr;
}

void DisplayModes::Install(const IDisplayModes* modes) {
    installed = modes;
}

const IDisplayModes* DisplayModes::Installed() {
    return installed;
}

bool DisplayModes::IsNightModeOn() {
    return installed && installed->IsNightModeOn();
}

bool DisplayModes::IsColorblindModeOn() {
    return installed && installed->IsColorblindModeOn();
}
