#pragma once
// The game's one explanation of a broken challenge limit: a single message with the achievement icon anchored at
// the offending element of the city (or at a line's button of the upgrade panel), shown after a short delay and,
// for carriage and locomotive limits, hidden again after a while, and the breach state that the HUD's challenge
// button shows in colour. Each game owns one (Game::AchievementHelper). The helper keeps the state, the timers
// and which message stands where; the in-game interface draws the message and mutes the clock's buttons through
// the view it installs (AchievementHelperSystem::SetView); without a view (a headless game) nothing is drawn and
// everything else runs the same. Main thread only.

#include "engine/Vector2.h"
#include "text/StringId.h"

class Game;
class IMessageAnchor;
class TimeInterval;

// How the active achievement challenge stands.
enum class BreachState : int { NotInBreach = 0, PausedInBreach = 1, Abandoned = 2, None = 3 };

// What the helper asks of the interface that draws it.
class IAchievementHelperView {
public:
    virtual ~IAchievementHelperView() = default;
    // The clock's speed and pause buttons play no sound while muted.
    virtual void SetClockButtonsMuted(bool muted) = 0;
    // The HUD's challenge button takes the state's colour.
    virtual void HandleBreachStateChanged(BreachState state) = 0;
    // Where a new upgrade of the line's button appears (city-layer units); false without such a button.
    virtual bool LineButtonNewAssetPosition(int lineIndex, Vector2& position) const = 0;
    // A new message (the previous one, if any, was taken away first): made now, shown by ShowMessage later.
    // `lineButton` is the line index of the upgrade-panel button pointed at, or -1 for a point of the city.
    virtual void CreateMessage(StringId text, Vector2 position, bool isHollow, int lineButton,
                               IMessageAnchor* anchor) = 0;
    virtual void ShowMessage(Vector2 position, bool isOnHud) = 0;
    virtual void PulseMessage() = 0;
    // Hides the message over `duration` and keeps it (disabled); `releaseAfter`: it goes once hidden.
    virtual void HideMessage(float duration, bool releaseAfter) = 0;
    virtual void UpdateMessage() = 0;
    // The message is gone at once.
    virtual void ReleaseMessage() = 0;
    // Whether a line drawing or an upgrade drag is in progress (the message hides while one is).
    virtual bool IsEditing() const = 0;
};

class AchievementHelperSystem {
public:
    static constexpr float DEFAULT_SHOW_DELAY = 1.0f;
    static constexpr float HideDuration = 0.45f;
    static constexpr float ScreenHideDuration = 0.15f;
    // Positions closer than this (squared) are the same place.
    static constexpr float SamePlaceSquared = 9.99999944e-11f;

    explicit AchievementHelperSystem(Game& game);
    ~AchievementHelperSystem();
    AchievementHelperSystem(const AchievementHelperSystem&) = delete;
    AchievementHelperSystem& operator=(const AchievementHelperSystem&) = delete;

    // Not owned; null for none. The view is told nothing of what happened before it came.
    void SetView(IAchievementHelperView* value) { view = value; }
    IAchievementHelperView* View() const { return view; }

    BreachState CurrentBreachState() const { return currentBreachState; }
    // Does nothing for the state held or once abandoned; otherwise stores it and tells the HUD's button.
    void SetCurrentBreachState(BreachState value);

    // A breach message (`duration` -1: until hidden). `lineButton`: the line index of the upgrade-panel button
    // pointed at, -1 for a point of the city. The same message at the same place while visible only pulses.
    void SetAchievement(Vector2 position, StringId messageText, bool isHollow, int lineButton, IMessageAnchor* anchor,
                        float delay, float duration);
    // Every frame (also while paused), with the frame's real time.
    void Update(const TimeInterval& time);
    void HideMessage(float duration, bool changeBreachState);
    void HideAchievement(bool instantly);
    void AbandonAchievement();
    void CompletedAchievement();
    void StartDifferentAchievement();

    // ---- The message ----
    bool HasMessage() const { return hasMessage; }
    // Shown (its delay ran out) and not hidden since.
    bool IsMessageVisible() const { return hasMessage && isVisible; }
    StringId MessageText() const { return messageText; }
    bool IsOnHud() const { return isOnHud; }
    int LineButton() const { return lineButton; }
    // The line button's new-upgrade position while on the HUD and the button is known, else the stored one.
    Vector2 MessagePosition() const;
    void SetMessagePosition(Vector2 value) { messagePosition = value; }
    // How often the message shown was pulsed by a repeated report.
    int PulseCount() const { return pulseCount; }
    float ResetDelay() const { return resetDelay; }
    float HideTimer() const { return hideTimer; }

private:
    void SetMuted(bool muted);
    void ForgetMessage(bool instantly);

    Game& game;
    IAchievementHelperView* view = nullptr;
    BreachState currentBreachState = BreachState::NotInBreach;
    bool hasMessage = false;
    bool isVisible = false;
    bool isEnabled = true;
    StringId messageText{};
    Vector2 messagePosition;
    bool isOnHud = false;
    int lineButton = -1;
    float resetDelay = -1.0f;
    float hideTimer = -1.0f;
    int pulseCount = 0;
};
