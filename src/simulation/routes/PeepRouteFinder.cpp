/*
 * Holds the one installed finder as a bare pointer; Install replaces it without deleting.
 */
#include "simulation/routes/PeepRouteFinder.h"

namespace {
IPeepRouteFinder* installed = nullptr;
}

void PeepRouteFinder::Install(IPeepRouteFinder* finder) {
    installed = finder;
}

IPeepRouteFinder* PeepRouteFinder::Installed() {
    return installed;
}
