#include "simulation/GameController.h"

#include "base/Debug.h"
#include "content/CityDefinition.h"
#include "engine/Engine.h"
#include "ingame/MessageSystem.h"
#include "music/AudioSystem.h"
#include "platform/Platform.h"
#include "simulation/City.h"
#include "simulation/Game.h"

GameController::GameController(Game& installed) : game(&installed) {
    const CityDefinition& definition = game->GetCity().Definition();
    Veldra::Debug::Log("GameController: Starting {1} game on {0}.", definition.Id(), game->Mode());
    if (Platform::HasInstance()) {
        Platform::Instance().SetIsIdleTimerDisabled(true);
    }
    game->Hub().SetScheduledPulseTimeScale(TimeScale::Single);
    game->SetRichPresence(0);
    if (!game->HasScenario()) {
        MessageSystem::Instance().OnEnterGame();
    }
}

void GameController::Release() {
    game = nullptr;
}

void GameController::Update(float deltaTime) {
    if (game && Engine::Get().Time().FrameCount() >= FirstUpdatedFrame) {
        game->Update(deltaTime);
    }
}

void GameController::LateUpdate(float) {
    if (game) {
        game->LateUpdate();
    }
}

void GameController::HandleThemeChanged() {
    if (game) {
        game->HandleThemeChanged();
    }
}

void GameController::HandleProfileChanged() {
    if (game) {
        game->HandleProfileChanged();
    }
}

void GameController::HandleOrientationChanged() {
    if (game) {
        game->HandleOrientationChanged();
    }
}

void GameController::HandleApplicationResumed() {
    if (game) {
        game->HandleApplicationResumed();
    }
}

void GameController::HandleApplicationPaused() {
    // The saved game is written here once games can be archived; until then only the pause screen shows.
    if (game) {
        game->HandleApplicationPaused();
    }
}
