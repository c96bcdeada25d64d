#pragma once
// The capsule bubble of the tips: a disc (or ring) at an anchor point with a capsule-shaped body growing out of
// it in one of the eight directions, carrying a short text, with show, hide and pulse animations. Its anchor (a
// station, a link or an end bar) is told when the bubble shows and hides; a bubble at a HUD button follows that
// screen point while the city moves. Built once and reused: hidden -> Show -> visible -> Hide -> hidden (it leaves
// its container, and its anchor, when its radius has shrunk to 0). Main thread only.

#include "engine/Color.h"
#include "engine/Vector2.h"
#include "framework/FContainer.h"
#include "math/CardinalDirection.h"
#include "simulation/common/IMessageAnchor.h"
#include "text/StringKey.h"

#include <functional>
#include <memory>

class FGeoSprite;
class Font;
class Label;
class Theme;

// Two values set together: the tip system keeps its bubble pairs in it (first at the gesture's start).
template <typename A, typename B = A> struct Pair {
    Pair(A first, B second) : First(std::move(first)), Second(std::move(second)) {}
    A First;
    B Second;
};

class AnchoredMessage : public FContainer {
public:
    static constexpr float MARGIN = 10.0f;             // text margin at each end
    static constexpr float HideQuicklyDuration = 0.3f; // seconds
    static constexpr float DefaultRadius = 36.0f;
    static constexpr float HollowFraction = 0.6f; // of the radius: the hole of a hollow bubble
    // Seconds each of the show animation's three steps takes.
    static constexpr float ShowStepDuration = 0.65f;

    static Font* MessageFontPhone();   // Helvetica28
    static Font* MessageFontTablet();  // Helvetica22
    static Font* MessageFontDefault(); // Helvetica18
    static Font* MessageFontBig();     // Helvetica22

    // `theme` may be null (the grey then follows the profile's night mode).
    AnchoredMessage(StringKey key, CardinalDirection direction, float capRadius, const Theme* theme, int layer,
                    bool isHollow, bool noAnchorMargin, bool shouldLineBreak);
    ~AnchoredMessage() override;

    // Grows the bubble at `position` (city units, or a screen point to follow with `isInteractingWithHUD`)
    // towards `newDirection` (NONE keeps the direction). Nothing while visible; a disabled bubble disappears.
    void Show(Vector2 position, CardinalDirection newDirection, bool isInteractingWithHUD);
    // Shrinks the text, then the body, then the disc, over `duration` each; at the end the bubble leaves its
    // container (or `onComplete` runs in its place). duration <= 0: at once.
    void Hide(float duration, std::function<void()> onComplete = {});
    void Enable() { enabled = true; }
    void Disable();
    // A bounce at rest.
    void Pulse();
    // The label in the default (smallest) bubble font.
    void ReduceFontSize();
    void Release();
    void HideAndRelease();
    // Follows the remembered screen point through `screenToLocal` (the city layer's GlobalToLocal).
    void Update(const std::function<Vector2(Vector2)>& screenToLocal);
    void HandleThemeChanged(const Theme* newTheme);

    // Null once the anchor has gone.
    IMessageAnchor* Anchor() const { return anchorWatch ? anchor : nullptr; }
    void SetAnchor(IMessageAnchor* value);
    bool IsVisible() const { return visible; }
    bool IsEnabled() const { return enabled; }
    const std::string& Text() const;
    StringId GetStringId() const { return stringKey.Id(); }
    CardinalDirection TextDirection() const { return direction; }
    float DesiredLength() const { return desiredLength; }
    float DesiredRadius() const { return desiredRadius; }
    float VisibleLength() const { return desiredLength + 2.0f * desiredRadius; }
    Vector2 IconPosition() const;
    bool IsHollow() const { return isHollow; }
    const Label& GetLabel() const { return *label; }
    Color32 BubbleColor() const;

    // ---- Tweened properties ----
    float Radius() const { return radius; }
    void SetRadius(float value);
    float Length() const { return length; }
    void SetLength(float value);
    float BounceAmount() const { return bounceAmount; }
    void SetBounceAmount(float value);

    // The capsule's outline pieces, in the bubble's own coordinates (tests check the shape).
    static std::shared_ptr<class FGeo> BuildCapsule(float radius, float length, CardinalDirection direction,
                                                    bool isHollow);

private:
    void ConfigureLabel(Font* font);
    void RebuildBackground();
    void LeaveContainer();
    void StopTweens();

    IMessageAnchor* anchor = nullptr; // not owned: the city's object, held weakly through anchorWatch
    LifeWatch anchorWatch;
    std::unique_ptr<Label> label;
    std::unique_ptr<FGeoSprite> background;
    StringKey stringKey;
    const Theme* theme = nullptr;
    // The text's colour as of the last theme change: a label rebuilt later (a new direction, a smaller font) takes
    // it, so the text keeps to the bubble's colours even where a day/night switch did not recolour this bubble.
    Color32 textColor;
    CardinalDirection direction;
    int layer = 0;
    bool isHollow = false;
    bool noAnchorMargin = false;
    bool shouldLineBreak = false;
    bool updatePosition = false;
    Vector2 unscaledPosition;
    float radius = 0.0f;
    float length = 0.0f;
    float bounceAmount = 1.0f;
    float desiredRadius = DefaultRadius;
    float desiredLength = 0.0f;
    bool visible = false;
    bool enabled = true;
    bool labelShown = false; // the label is a child
    int labelAlpha = 0;
};
