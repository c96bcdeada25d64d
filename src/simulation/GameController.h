#pragma once
// The application's controller while a game is played: installs the game, routes the per-frame calls and the
// application's notifications to it. The game is owned by the application (Main), not by its controller; the
// controller's release only forgets it. Main thread only.

#include "framework/IController.h"
#include "text/ILocalized.h"

#include <cstdint>

class Game;
enum class GameArchiveMotive : std::int32_t;

class CityLayer;
class FClearSprite;
class Scene;

class GameController final : public IController, public ILocalized {
public:
    // Frames of the application before the game is first updated (the engine's frame count starts at 1).
    static constexpr int FirstUpdatedFrame = 3;

    // Installs `game`, which must outlive the controller or its Release. The application's background clear
    // quad, when given, and the scene camera take the city's theme background at once; the city's layer goes on
    // the current scene's city stage, which it then transforms, with the city's obstacles shown.
    explicit GameController(Game& game, FClearSprite* clearSprite = nullptr);

    // Puts the game's city layer (obstacles shown) on the scene's city stage, which it then transforms as the
    // game's view says; nothing when it is there already.
    static void ShowCity(Game& game, Scene& scene);

    Game* GetGame() const { return game; }
    // Writes the game as the profile's local saved game when it can be archived; true when it was written.
    bool ArchiveGame(GameArchiveMotive motive);

    void Release() override;
    void Update(float deltaTime) override;
    void LateUpdate(float deltaTime) override;
    void FixedUpdate(float) override {}
    void HandleThemeChanged() override;
    void HandleProfileChanged() override;
    void HandleGameArchivesChanged() override {}
    void HandleOrientationChanged() override;
    // A new current locale reaches the game's HUD and screens (the controller listens to the locale database).
    void HandleLocaleChanged(const Locale& newLocale) override;
    void HandleResolutionChanged(int, int) override {}
    void HandleApplicationResumed() override;
    void HandleApplicationPaused() override;
    void HandleApplicationLostFocus() override {}
    bool IsGameController() const override { return true; }
    // The player's play-time limit is reached: the game is left for the menu, kept as the saved game when it
    // can be archived.
    void HandleAaTimeLimitReached();

private:
    void TakeTheme(bool tween);
    void AttachCity(Scene* scene);

    Game* game;                          // null after Release
    FClearSprite* clearSprite = nullptr; // the application's, outlives the controller
    CityLayer* attachedLayer = nullptr;  // the city layer put on the stage (the game's city's)
};
