/*
 * Passes the front end's requests to the one installed application object, and answers with
 * defaults or releases the game when there is none.
 */
#include "menus/MenuServices.h"

#include "base/Debug.h"
#include "simulation/Game.h"

namespace {
IMenuServices* installed = nullptr;
}

namespace MenuServices {

void Install(IMenuServices* services) {
    installed = services;
}

void Uninstall(const IMenuServices* services) {
    if (installed == services) {
        installed = nullptr;
    }
}

IMenuServices* Installed() {
    return installed;
}

PostFx* Effects() {
    return installed ? installed->GetPostFx() : nullptr;
}

bool IsTablet() {
    return installed && installed->IsTablet();
}

float AspectRatioDelta() {
    return installed ? installed->AspectRatioDelta() : 1.0f;
}

void StartGame(std::unique_ptr<Game> game) {
    if (installed) {
        installed->StartGame(std::move(game));
        return;
    }
    Veldra::Debug::LogWarning("MenuServices: No application to start the game; it is released.");
    if (game) {
        game->Release();
    }
}

} // namespace MenuServices

void MenuServices::RetireGame(std::unique_ptr<Game> game) {
    if (!game) {
        return;
    }
    // The game is released on both paths before ownership moves on. Without an application the
    // unique_ptr still holds it and destroys it on return. StartGame, by contrast, hands over a
    // game that has not been released.
    game->Release();
    if (installed) {
        installed->RetireGame(std::move(game));
    }
}
