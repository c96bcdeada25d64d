#include "simulation/GameController.h"

#include "base/Debug.h"
#include "content/CityDefinition.h"
#include "content/Theme.h"
#include "engine/Engine.h"
#include "framework/Corvane.h"
#include "framework/FClearSprite.h"
#include "ingame/MessageSystem.h"
#include "music/AudioSystem.h"
#include "platform/Platform.h"
#include "save/GameArchive.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/Game.h"

GameController::GameController(Game& installed, FClearSprite* clearSprite) : game(&installed) {
    const CityDefinition& definition = game->GetCity().Definition();
    Veldra::Debug::Log("GameController: Starting {1} game on {0}.", definition.Id(), game->Mode());
    if (Platform::HasInstance()) {
        Platform::Instance().SetIsIdleTimerDisabled(true);
    }
    // The window shows the city's background from the game's first frame, not the colour the menu left.
    if (const Theme* theme = definition.GetTheme()) {
        const Color32 background = theme->BackgroundColor().Resolve();
        if (clearSprite) {
            clearSprite->HandleThemeChanged(background, false);
        }
        if (Corvane::instance) {
            Corvane::instance->SetBackgroundColor(background.ToColor());
        }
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
    if (game) {
        ArchiveGame(GameArchiveMotive::AppDeactivated);
        game->HandleApplicationPaused();
    }
}

bool GameController::ArchiveGame(GameArchiveMotive motive) {
    if (!game || !game->CanArchive()) {
        return false;
    }
    std::unique_ptr<GameArchive> archive = game->CreateArchive(motive);
    if (!archive) {
        return false;
    }
    const Clock& clock = game->GetCity().Clock();
    if (!Profile::Instance().SetLocalSavedGame(std::move(archive))) {
        Veldra::Debug::LogWarning("GameController: The game could not be saved.");
        return false;
    }
    Veldra::Debug::Log("GameController: Saved {0} game on {1} at day {2}, hour {3}.", game->Mode(),
                       game->GetCity().Definition().Id(), clock.Day(), static_cast<int>(clock.Hour()));
    return true;
}
