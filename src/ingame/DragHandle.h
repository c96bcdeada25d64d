#pragma once
// The round handle on the bottom toolbar's edge with a dashed bar under the buttons: dragged, it slides the
// toolbar up and down; clicked, it toggles it; it carries the pin (LockButton) that keeps the toolbar up. A move
// of more than DragStartDistance from the press starts a drag; anything less is a click.

#include "engine/Signal.h"
#include "ui/CircleButton.h"

#include <memory>

class FGeoSprite;

namespace UI {
class LockButton;
}

class DragHandle final : public CircleButton {
public:
    static constexpr float HEIGHT = 20.0f;
    static constexpr float DragStartDistance = 5.0f;

    DragHandle(const Theme* theme, float width, ButtonContext* buttonContext);
    ~DragHandle() override;

    void SetWidth(float leftWidth, float rightWidth);
    void ResizeHitbox();
    // Ends a drag in progress as a release would.
    void ReleaseDrag();
    bool CanLock() const { return canLock; }
    void SetCanLock(bool value);
    bool IsPinned() const;
    UI::LockButton& LockButton() const { return *lockButton; }
    int CircleAlpha() const { return circleAlpha; }
    void SetCircleAlpha(int value);
    int BarAlpha() const { return barAlpha; }
    void SetBarAlpha(int value);
    bool IsDragging() const { return isDragging; }
    float LeftWidth() const { return leftWidth; }
    float RightWidth() const { return rightWidth; }

    void HandleThemeChanged(const Theme* newTheme) override;
    void HandleOverButtonChanged(UI::Button* overButton) override;
    void HandleRadiusChanged() override;
    void UpdateRadius() override;

    Signal<> SignalClick;
    Signal<> SignalDragBegun;
    Signal<> SignalDragEnded;
    Signal<float> SignalDrag;

private:
    void OnPress(const FTouch* touch);
    void OnDrag(const FTouch* touch);
    void OnRelease();

    bool isDragging = false;
    float dragOrigin = 0.0f;
    float leftWidth = 0.0f;
    float rightWidth = 0.0f;
    int circleAlpha = 255;
    TweenHandle circleAlphaTween;
    std::unique_ptr<FGeoSprite> barSprite;
    Color32 barColor{54, 50, 55, 255};
    int barAlpha = 0;
    TweenHandle barAlphaTween;
    std::unique_ptr<UI::LockButton> lockButton;
    bool canLock = false;
    UI::Button* oldOverButton = nullptr;
};
