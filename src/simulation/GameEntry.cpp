/*
 * Keeps one borrowed listener pointer and passes it the notice of an entered game; installing
 * another replaces the first.
 */
#include "simulation/GameEntry.h"

namespace {
IGameEntryListener* installedListener = nullptr;
} // namespace

namespace GameEntry {

void InstallListener(IGameEntryListener* listener) {
    installedListener = listener;
}

IGameEntryListener* InstalledListener() {
    return installedListener;
}

void NotifyEntered() {
    if (installedListener) {
        installedListener->OnEnterGame();
    }
}

} // namespace GameEntry
