#pragma once
// The replay screen's timeline: a horizontal bar, a lighter inner bar for the part already played and a round
// cursor the finger drags. Its position runs from 0 to 1 (0 at the right end when mirrored). It can play
// itself to the end at a steady speed through the tween manager, be paused, or be dragged; listeners hear every
// change of position, the end of playback and every pause. Only the cursor takes touches.

#include "engine/Signal.h"
#include "engine/TweenHandle.h"
#include "engine/Vector2.h"
#include "framework/FTouch.h"
#include "ui/CircleButton.h"
#include "ui/Element.h"

#include <memory>

class FGeo;
class FGeoSprite;
class FInstancedGeoSprite;
class Theme;

// A white disc with a thin dark rim.
class ScrubberHandle : public CircleButton {
public:
    ScrubberHandle(const Theme* theme, ButtonContext* context, int layer);
    ~ScrubberHandle() override;
    void HandleThemeChanged(const Theme* newTheme) override;

private:
    std::unique_ptr<FInstancedGeoSprite> innerCircle;
};

class Scrubber : public Element, public FSingleTouchableInterface {
public:
    static constexpr float timelineHeight = 4.0f; // half-height of the full bar
    static constexpr float timelineBorder = 2.0f; // the played bar's inset

    Scrubber(const Theme* theme, float width, bool reverse);
    ~Scrubber() override;

    float CursorPosition() const { return cursorPosition; }
    void SetCursorPosition(float value);
    float Width() const { return width; }
    bool IsReverse() const { return reverse; }
    bool IsPlaying() const { return playTween.IsRunning(); }
    ScrubberHandle& Cursor() { return *cursor; }
    const FGeo& PlayedGeo() const { return *timelinePlayedGeo; }

    // Plays from the current position to the end, a whole run taking `duration` seconds; from the end it
    // starts again at 0.
    void Play(float duration);
    void Pause();

    void HandleThemeChanged(const Theme* newTheme) override;

    // The cursor's press and drag, in touch (global) coordinates.
    void OnCursorPress(Vector2 touchStagePosition);
    void OnCursorMove(Vector2 touchStagePosition);

    // A bar from minX to maxX, 2h high, with one-pixel alpha fringes: twelve vertices, fourteen triangles.
    static std::shared_ptr<FGeo> BuildTimelineGeo(float minX, float maxX, float h);

    // It takes no touch itself.
    int touchPriority() const override { return 0; }
    bool HandleSingleTouchBegan(const FTouch&) override { return false; }
    void HandleSingleTouchMoved(const FTouch&) override {}
    void HandleSingleTouchEnded(const FTouch&) override {}
    void HandleSingleTouchCanceled(const FTouch&) override {}

    Signal<Scrubber&, float> SignalPosition;
    Signal<Scrubber&> SignalStop;
    Signal<Scrubber&> SignalPause;

private:
    void UpdateCursorPosition();

    std::shared_ptr<FGeo> timelineGeo;
    std::unique_ptr<FGeoSprite> timelineSprite;
    std::shared_ptr<FGeo> timelinePlayedGeo;
    std::unique_ptr<FGeoSprite> timelinePlayedSprite;
    std::unique_ptr<ButtonContext> cursorContext;
    std::unique_ptr<ScrubberHandle> cursor;
    bool reverse;
    float width;
    float cursorPosition = -1.0f; // set to 0 by the constructor
    Vector2 cursorPressOffset;
    TweenHandle playTween;
    const Theme* theme;
};
