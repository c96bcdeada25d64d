#pragma once
// The game's view of its heads-up display: what the game calls on the HUD it owns. The HUD itself (back button,
// clock and speed buttons, score) belongs to the in-game interface, which installs the factory that makes one
// for each game (GameHud::InstallFactory); with none installed a game has no HUD and plays as before. Main thread
// only.

#include <memory>

class Game;
class IGameInterface;
class IGameScreen;
class Locale;
class TimeInterval;
struct FTouch;

class IGameHud {
public:
    virtual ~IGameHud() = default;

    // The scenario events' half that the HUD answers (the HUD itself); null for none.
    virtual IGameInterface* Interface() = 0;

    virtual void Release() = 0;
    // Every frame, after the city and the camera.
    virtual void Update(const TimeInterval& time) = 0;
    virtual void LateUpdate() = 0;
    // After the game restarted (its clock is the city's new one).
    virtual void Restart() = 0;

    virtual void Show(bool tween) = 0;
    virtual void Hide(bool tween) = 0;
    // A resumed game shows its clock (and its score with it) at once, snapped when `snap`.
    virtual void ShowClock(bool snap) = 0;
    // Whatever the game's mode, the clock stays out of sight (the help pages' example game).
    virtual void SetClockForcedHidden(bool value) = 0;

    // The score shown (every mode with a plain score).
    virtual void SetScore(int score) = 0;
    // The rolling score of a ZEN game, between its previous and next milestone.
    virtual void SetZenScore(float score, int milestone, int previousMilestone) = 0;

    // The HUD lives in the city's layer (attached) or in the overlay stage; the end and pause screens move it.
    virtual bool IsAttachedToGame() const = 0;
    virtual void SetIsAttachedToGame(bool value) = 0;
    virtual void SetIsTransformLocked(bool value) = 0;
    // A locked HUD takes no touch and its buttons are not arbitrated.
    virtual bool IsLocked() const = 0;
    virtual void SetIsLocked(bool value) = 0;
    // The game's input lock: the HUD's frame (its back button), the challenge button and the clock take no input
    // while locked.
    virtual void SetIsFrameLocked(bool value) = 0;
    virtual void UpdateTransform() = 0;

    // Touches: the game offers every new touch to the HUD first and routes the rest of a touch it took back to
    // it. True: the HUD took the touch.
    virtual bool HandleTouchBegan(const FTouch& touch) = 0;
    virtual void HandleTouchMoved(const FTouch& touch) = 0;
    virtual void HandleTouchEnded(const FTouch& touch) = 0;
    virtual void HandleTouchCanceled(const FTouch& touch) = 0;

    // The clock's pause control pressed for the game (a broken challenge limit); false where the HUD has no clock,
    // and the game pauses itself.
    virtual bool PressPause() { return false; }
    // The achievement challenge played changed: the challenge button follows it.
    virtual void HandleChallengeChanged() {}

    // The keyboard's speed keys (Space, Right and Left arrow).
    virtual void TogglePause() = 0;
    virtual void IncreaseSpeed() = 0;
    virtual void DecreaseSpeed() = 0;

    // `previous` / `next`: the in-game screen left and entered, null for none.
    virtual void HandleScreenTransition(IGameScreen* previous, IGameScreen* next) = 0;
    virtual void HandleCityChanged() = 0;
    virtual void HandleGameModeChanged() = 0;
    virtual void HandleThemeChanged() = 0;
    virtual void HandleOrientationChanged() = 0;
    // The current locale changed: texts and their direction follow it.
    virtual void HandleLocaleChanged(const Locale&) {}
    // The sandbox's edit-mode switch: shown in a SANDBOX game, and set off when a resume ends the edit mode.
    virtual void ShowEditModeButton() {}
    virtual void HideEditModeButton() {}
    virtual void SetEditModeButton(bool isChecked) { (void)isChecked; }
    // The edit mode went on (the upgrade panel steps aside) or off (it comes back).
    virtual void HandleEditModeChanged(bool isActive) { (void)isActive; }
};

// Makes the HUD of a game; null gives the game none.
class IGameHudFactory {
public:
    virtual ~IGameHudFactory() = default;
    virtual std::unique_ptr<IGameHud> CreateHud(Game& game) = 0;
};

namespace GameHud {
// Installed by the in-game interface (and by tests, which put the previous one back); not owned. Null: none.
// One a thread, as the screen factory: a headless game on its own thread reads the factory of its own.
void InstallFactory(IGameHudFactory* factory);
IGameHudFactory* InstalledFactory();
} // namespace GameHud
