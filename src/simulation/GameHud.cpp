// The game's heads-up display: the factory that makes it, and what the game hands it (frames, touches, keys,
// score and the notices of the game's changes).

#include "simulation/IGameHud.h"

#include "engine/Engine.h"
#include "simulation/Game.h"
#include "simulation/common/IGameInterface.h"

namespace {
// The thread's: the application's on the main thread, a headless game's on its own.
thread_local IGameHudFactory* installedFactory = nullptr;
} // namespace

namespace GameHud {

void InstallFactory(IGameHudFactory* factory) {
    installedFactory = factory;
}

IGameHudFactory* InstalledFactory() {
    return installedFactory;
}

} // namespace GameHud

void Game::CreateHud() {
    IGameHudFactory* factory = GameHud::InstalledFactory();
    hud = factory ? factory->CreateHud(*this) : nullptr;
    // An interface the scenario already has is kept; the HUD's own fills only an empty slot.
    if (hud && !scenarioState.gameInterface) {
        scenarioState.gameInterface = hud->Interface();
    }
}

void Game::ReleaseHud() {
    if (!hud) {
        return;
    }
    // Clears only the HUD's own interface, and asks for it before the HUD is released; one from
    // elsewhere stays.
    if (scenarioState.gameInterface == hud->Interface()) {
        scenarioState.gameInterface = nullptr;
    }
    touchRouting.hudFinger = -1;
    hud->Release();
}

void Game::UpdateHudKeys() {
    // The states are compared by order, so keys count from ResumeClock on, the state a resumed
    // game starts in.
    if (!hud || isLocked || mode == GameMode::FAQ || pulseBook.sync.State < AudioSyncState::ResumeClock) {
        return;
    }
    const EngineInput& input = Engine::Get().Input();
    if (input.GetKeyDown(KeyCode::Space)) {
        hud->TogglePause();
    } else if (input.GetKeyDown(KeyCode::RightArrow)) {
        hud->IncreaseSpeed();
    } else if (input.GetKeyDown(KeyCode::LeftArrow)) {
        hud->DecreaseSpeed();
    }
}

// The HUD follows one finger at a time, -1 meaning none. The finger is claimed only if the HUD
// accepts the touch.
bool Game::OfferTouchToHud(const FTouch& touch) {
    if (!hud || isOver || isLocked || touchRouting.hudFinger != -1) {
        return false;
    }
    if (!hud->HandleTouchBegan(touch)) {
        return false;
    }
    touchRouting.hudFinger = touch.fingerId;
    return true;
}

bool Game::RouteTouchToHud(const FTouch& touch, HudTouchPhase phase) {
    // Unlike OfferTouchToHud this does not test isOver or isLocked, so a finger claimed earlier
    // still gets its end or cancel after the game locks.
    if (!hud || touchRouting.hudFinger == -1 || touch.fingerId != touchRouting.hudFinger) {
        return false;
    }
    switch (phase) {
    case HudTouchPhase::Moved:
        hud->HandleTouchMoved(touch);
        break;
    case HudTouchPhase::Ended:
        // Given up before the call, so the slot is already free while the HUD handles the end.
        touchRouting.hudFinger = -1;
        hud->HandleTouchEnded(touch);
        break;
    case HudTouchPhase::Canceled:
        touchRouting.hudFinger = -1;
        hud->HandleTouchCanceled(touch);
        break;
    }
    return true;
}
