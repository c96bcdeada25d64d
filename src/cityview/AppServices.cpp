/*
 * Holds the application pointer as plain process-wide state: the last Install wins, and Uninstall
 * clears only a matching pointer.
 */
#include "cityview/AppServices.h"

namespace AppServices {

namespace {
IAppServices* installed = nullptr;
} // namespace

void Install(IAppServices* services) {
    installed = services;
}

void Uninstall(const IAppServices* services) {
    if (installed == services) {
        installed = nullptr;
    }
}

IAppServices* Installed() {
    return installed;
}

} // namespace AppServices
