/*
 * Connects one game to the application: the constructor sets up background, stage, touch and
 * locale listening, and the methods then pass frame calls and notifications on to the game. The
 * forwarding methods test the game pointer first, so after Release they do nothing. ShowCity moves
 * the city's layer onto the stage, and AttachCity remembers that layer so that Release can stop it
 * driving the stage. ArchiveGame does the saving, and pausing the application goes through it too.
 */
#include "simulation/GameController.h"

#include "base/Debug.h"
#include "cityview/CityLayer.h"
#include "content/CityDefinition.h"
#include "content/Theme.h"
#include "engine/Engine.h"
#include "framework/Corvane.h"
#include "framework/FClearSprite.h"
#include "framework/FStage.h"
#include "framework/Scene.h"
#include "platform/Platform.h"
#include "save/GameArchive.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/CityView.h"
#include "simulation/Game.h"
#include "simulation/GameEntry.h"
#include "simulation/IGameMusic.h"
#include "text/LocaleDatabase.h"

GameController::GameController(Game& installed, FClearSprite* clearQuad) : game(&installed), clearSprite(clearQuad) {
    City& city = game->GetCity();
    const CityDefinition& definition = city.Definition();
    Veldra::Debug::Log("GameController: Starting {1} game on {0}.", definition.Id(), game->Mode());
    if (Platform::HasInstance()) {
        Platform::Instance().SetIsIdleTimerDisabled(true);
    }
    // The HUD stands on the overlay stage over the city while the game is played.
    if (IGameHud* hud = game->Hud()) {
        hud->SetIsAttachedToGame(false);
    }
    // The window shows the city's background from the game's first frame, not the colour the menu left.
    TakeTheme(false);
    city.SetIsInTransition(false);
    AttachCity(Scene::Current());
    // The game hears the fingers (and the mouse) for its whole run, after anything drawn over it.
    game->SetIsTouchTarget(true);
    game->Hub().SetScheduledPulseTimeScale(TimeScale::Single);
    game->SetRichPresence(0);
    if (!game->HasScenario()) {
        GameEntry::NotifyEntered();
    }
    LocaleDatabase::Instance().AddLocalizedObject(*this);
}

void GameController::TakeTheme(bool tween) {
    const Theme* theme = game->GetCity().Definition().GetTheme();
    // A definition without a theme leaves the clear quad and the camera in the colours they have.
    if (!theme) {
        return;
    }
    const Color32 background = theme->BackgroundColor().Resolve();
    if (clearSprite) {
        // The quad's flag is the reverse of ours: the constructor's false arrives as true, a theme
        // change's true as false.
        clearSprite->HandleThemeChanged(background, !tween);
    }
    if (Corvane::instance) {
        Corvane::instance->SetBackgroundColor(background.ToColor());
    }
}

void GameController::AttachCity(Scene* scene) {
    // With no current scene nothing is attached and attachedLayer stays null, so Release leaves
    // the stage flag alone.
    if (!scene) {
        return;
    }
    ShowCity(*game, *scene);
    attachedLayer = &game->GetCity().GetCityLayer();
}

void GameController::ShowCity(Game& game, Scene& scene) {
    City& city = game.GetCity();
    CityLayer& layer = city.GetCityLayer();
    // Both tests are needed: a layer on the right stage that does not yet transform it still goes
    // through the whole setup.
    if (layer.container() == &scene.CityStage() && layer.IsTransformingStage()) {
        return;
    }
    // The layer is off the stage while its transform is reset, and goes back only once it is
    // upright and unscaled.
    layer.SetContainer(nullptr);
    // A flight into the game leaves the layer turned, moved and scaled to meet the menu city, and the loading
    // screen's flight hides the water; the game starts from none of that.
    layer.SetRotation(0.0f);
    layer.SetRotationOrigin(0.0f, 0.0f);
    layer.SetPosition(0.0f, 0.0f);
    layer.SetRootScale(1.0f);
    city.SetAreObstaclesVisible(true);
    for (const auto& obstacle : city.Obstacles()) {
        // Besides the city's switch each obstacle has its own flag; transitional ones keep theirs
        // as it is.
        if (!obstacle->IsTransitional()) {
            obstacle->SetIsVisible(true);
        }
    }
    layer.SetContainer(&scene.CityStage());
    layer.SetIsTransformingStage(true);
    // The stage takes the view's transform as it stands.
    game.View().SetZoom(game.View().Zoom());
}

void GameController::Release() {
    // Reads the game's city, so the game must still be alive here. The comparison limits the
    // change to the layer this controller attached.
    if (game && attachedLayer == &game->GetCity().GetCityLayer()) {
        attachedLayer->SetIsTransformingStage(false);
    }
    attachedLayer = nullptr;
    if (game) {
        // The game lives on with its owner, so its touch listening must end before the pointer is
        // dropped.
        game->SetIsTouchTarget(false);
    }
    game = nullptr;
}

void GameController::Update(float deltaTime) {
    // With a first frame of 3, frames 1 and 2 pass without an update; LateUpdate has no such wait.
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
        game->GetCity().HandleThemeChanged();
        TakeTheme(true);
    }
}

void GameController::HandleProfileChanged() {
    if (game) {
        game->HandleProfileChanged();
    }
}

void GameController::HandleLocaleChanged(const Locale& newLocale) {
    if (game) {
        game->HandleLocaleChanged(newLocale);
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
        // Saved before the game hears of the pause, so the record holds the state as played. The
        // result is ignored: the game is paused even when nothing was written.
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
    // The archive has been moved into the profile by now, so the message reads the live game
    // instead.
    Veldra::Debug::Log("GameController: Saved {0} game on {1} at day {2}, hour {3}.", game->Mode(),
                       game->GetCity().Definition().Id(), clock.Day(), static_cast<int>(clock.Hour()));
    return true;
}

void GameController::HandleAaTimeLimitReached() {
    if (game) {
        Veldra::Debug::Log("GameController: The play-time limit is reached; leaving the game.");
        game->OnExitToMenu();
    }
}
