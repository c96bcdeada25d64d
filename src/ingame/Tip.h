#pragma once
// The base of every tip, and of the gestures an animated finger shows in the city. A tip is a container placed
// by the tip system (text tips on the overlay stage, touch tips in the city's message layer); the tip system
// passes the player's actions on to it and drops it once Update answers false. Main thread only.

#include "content/LinkState.h"
#include "engine/Vector2.h"
#include "framework/FContainer.h"
#include "text/LocalizedString.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

class FInstancedGeoSprite;
class Line;
class Link;
class Theme;
class TimeInterval;

class Tip : public FContainer {
public:
    static constexpr float ReleaseFadeDuration = 0.45f;

    ~Tip() override;
    // Fades the tip out, then it leaves its container.
    virtual void Release();
    // Whether the tip is still alive.
    virtual bool Update(const TimeInterval& time) = 0;
    virtual void HandleLineAdded(Line&) {}
    virtual void HandleLineExtended(Line&) {}
    virtual void HandleLinkStateChanged(Link&, LinkState) {}
    virtual void HandleAssetApplied(bool) {}
    void ReleaseInstantly() { RemoveFromContainer(); }
};

// A finger that performs a gesture: it fades in raised, presses down at the start, moves along the path to the
// end, lifts and fades. All times are seconds from the start of the gesture.
class TouchTip : public Tip {
public:
    static constexpr float ORIGINAL_SCALE = 65.0f;
    static constexpr float SCALE_FACTOR = 3.0f;
    static constexpr float ROTATION_ANGLE = 20.0f; // degrees
    static constexpr float FADE_DURATION = 0.5f;
    static constexpr float SCALE_AND_ROTATE_DURATION = 1.0f;
    static constexpr float MOVE_DURATION = 2.0f;
    static constexpr float MoveStart = 1.5f;    // when the finger starts moving
    static constexpr float ReleaseDelay = 2.5f; // from the final move's start to the lift
    static constexpr float PressSoundTime = 1.5f;
    static constexpr float ReleaseSoundTime = 4.0f;

    // `finger` is the tip system's shared sprite (not owned), or null for a finger of the tip's own.
    explicit TouchTip(FInstancedGeoSprite* finger);
    ~TouchTip() override;

    // Starts the gesture from `start` to `end` (the tip's container's coordinates) through `pathPoints`.
    // `screenStart` (with `screenToLocal`): the start is a screen point, such as an upgrade button, that the
    // finger stays on while the city moves, until it starts moving. The actions run when the press completes
    // and when the final move ends, unless the tip was released.
    void DoDrag(Vector2 start, Vector2 end, std::vector<Vector2> pathPoints = {},
                std::function<void()> startAction = {}, std::function<void()> endAction = {});
    void DoDragFromScreenPoint(Vector2 screenStart, std::function<Vector2(Vector2)> screenToLocal, Vector2 end,
                               std::function<void()> startAction = {}, std::function<void()> endAction = {});
    // The finger fades (0.5 s) but the gesture runs to its end; its actions and sounds no longer happen.
    void Release() override;
    // Advances the gesture by the raw frame delta (also while paused); false once it has ended.
    bool Update(const TimeInterval& time) override;
    bool Update(float rawDelta);
    bool IsAnimating() const { return isAnimating; }
    bool IsCancelled() const { return isCancelled; }
    void HandleThemeChanged(const Theme& theme);

    int FadeAlpha() const { return fadeAlpha; }
    int CancelAlpha() const { return cancelAlpha; }
    const FInstancedGeoSprite& Finger() const { return *finger; }
    // The gesture's whole length (seconds).
    float Duration() const { return finalMoveStart + ReleaseDelay + SCALE_AND_ROTATE_DURATION; }
    float Elapsed() const { return elapsed; }

private:
    void Pose();
    Vector2 PositionAt(float t) const;

    std::unique_ptr<FInstancedGeoSprite> ownFinger;
    FInstancedGeoSprite* finger;
    std::vector<Vector2> points; // start, path points, end
    std::vector<float> segmentStart, segmentLength;
    float finalMoveStart = MoveStart;
    float elapsed = 0.0f;
    bool hasAnimation = false;
    bool isAnimating = false;
    bool isCancelled = false;
    bool startActionDone = false, endActionDone = false;
    float cancelStarted = -1.0f;
    int fadeAlpha = 0, cancelAlpha = 255;
    float touchPressTime = -1.0f, touchReleaseTime = -1.0f;
    bool updatePosition = false;
    Vector2 unScaledPos;
    std::function<Vector2(Vector2)> toLocal;
    std::function<void()> onStart, onEnd;
};

class TextMessage;

// A sentence in a grey box for DURATION seconds. Its class name is the key of its seen flag in the profile's
// "tips" object. A delay postpones the text after the tip is given the screen; `ShouldShow` is asked when the
// delay ends (a tip that answers false stays empty for its time).
class TextTip : public Tip {
public:
    static constexpr float DURATION = 6.0f;

    struct Kind {
        std::string_view type; // the class name: the seen flag's key
        bool pauseIndependent = false;
        float delay = 0.0f;
        // Shown only while still required when the delay ends, and marked seen when the text shows.
        bool requiredWhenShown = false;
    };

    TextTip(Kind kind, LocalizedString message, const Theme* theme);
    ~TextTip() override;

    // Shows the text at once, or answers false while the delay postpones it.
    virtual bool Show();
    bool Update(const TimeInterval& time) override;
    virtual bool ShouldShow() const;
    const LocalizedString& Message() const { return message; }
    std::string_view Type() const { return kind.type; }
    bool PauseIndependent() const { return kind.pauseIndependent; }
    // Whether the box has been put up (the text "really shown").
    bool HasShownText() const { return shownText; }
    const TextMessage* Box() const { return box.get(); }
    float TimeLeft() const { return timer; }

private:
    void ShowText();

    Kind kind;
    LocalizedString message;
    const Theme* theme;
    float timer = DURATION;
    float delay;
    bool doDelay = false;
    bool shownText = false;
    std::unique_ptr<TextMessage> box;
};
