#pragma once
// The toolbar button of one line slot. Its colour is the line's once the slot is owned (available) and grey
// before; it is active while the city has a line at its index. Selecting it selects the line on the map. On a
// touch device the line is deleted by sliding the button's circle sideways to uncover the delete button and
// tapping that (or by a firm press); on the bottom toolbar the button toggles and shows the delete button while
// selected. An uncovered delete button slides shut by itself after DeleteHideDuration. Main thread only.

#include "content/AssetType.h"
#include "engine/Rect.h"
#include "engine/Signal.h"
#include "ingame/AssetToolbarButton.h"
#include "math/InertialValue.h"

#include <array>
#include <memory>
#include <optional>

class Game;
class Line;

namespace UI {
class AssetAllowedButton;
class DeleteButton;
} // namespace UI

class LineButton final : public AssetToolbarButton {
public:
    static constexpr float DeleteHideDuration = 5.0f;
    static constexpr float MobileInactiveRadius = 0.75f * CircleButton::DefaultMobileInactiveRadius;
    static constexpr float MobileActiveRadius = 0.75f * CircleButton::DefaultMobileActiveRadius;
    static constexpr float TapVelocityThreshold = 0.1f;
    static constexpr float TapTimeThreshold = 0.4f;
    // A fling at least this fast (units a second) opens or closes whatever the position.
    static constexpr float FlingVelocity = 2.0f;

    LineButton(AssetToolbar& toolbar, Game& game, int lineIndex, Rect touchHitbox, bool showDeleteButton,
               ButtonContext* context, bool onSecondRow);
    ~LineButton() override;

    // The non-mothballed line of this colour index, or null.
    ::Line* Line() const;
    int LineIndex() const { return lineIndex; }
    bool IsAvailable() const { return isAvailable; }
    void SetAvailable(bool available);
    UI::DeleteButton& DeleteButton() const { return *deleteButton; }
    // The five discs of the kinds a user-made city's line may take, in this order.
    static constexpr int AllowedKindCount = 5;
    UI::AssetAllowedButton& LocomotiveAllowedButton() const { return *allowedButtons[0]; }
    UI::AssetAllowedButton& TramAllowedButton() const { return *allowedButtons[1]; }
    UI::AssetAllowedButton& ShinkansenAllowedButton() const { return *allowedButtons[2]; }
    UI::AssetAllowedButton& CarriageAllowedButton() const { return *allowedButtons[3]; }
    UI::AssetAllowedButton& CrossingAllowedButton() const { return *allowedButtons[4]; }
    UI::AssetAllowedButton& AllowedButton(int index) const { return *allowedButtons[static_cast<std::size_t>(index)]; }
    // The slide of the circle (touch devices with deletion only).
    const InertialValue* Slide() const { return dragX ? &*dragX : nullptr; }
    float DeleteHideTimer() const { return deleteHideTimer; }
    void CancelDrag();
    void SnapAssetButtons();

    std::string ToString() const override;
    void HandleThemeChanged(const Theme* newTheme) override;
    bool HandleSingleTouchBegan(const FTouch& touch) override;
    void HandleSingleTouchMoved(const FTouch& touch) override;
    void HandleSingleTouchEnded(const FTouch& touch) override;
    void HandleSingleTouchCanceled(const FTouch& touch) override;
    void HandleSelectedChanged(bool selected) override;
    Rect AdjustHitboxForTolerance(Rect) const override { return touchHitbox; }
    // Every radius times `radiusFactor` and the touch area times `areaFactor` (the wing laid out again for
    // another screen).
    void ScaleForScreen(float radiusFactor, float areaFactor);
    void HandleActiveChanged() override;
    void Restart() override;
    void Update(const TimeInterval& time) override;
    void HandleFrozenChanged(bool frozen) override;

    Signal<LineButton*, bool> SignalSelect;
    Signal<LineButton*> SignalDelete;

private:
    Color32 CurrentColor() const;
    void BeginDrag(Vector2 position);
    void StopDrag();
    void SlideClosed();
    void ShowDeleteButton();
    void DetachDeleteButton();
    void AttachAllowedButtons();
    void DetachAllowedButtons();
    // The map lets this line take the kind (a user-made city's list for the line, when it has one).
    bool AllowsKind(AssetType kind) const;
    void HandleForceTouch(const FTouch& touch);
    void OnDelete();
    void OnDeleteDrag(UI::DeleteButton* button, Vector2 dragOrigin, const FTouch* touch);

    Game& game;
    int lineIndex;
    bool isAvailable = false;
    Color32 pendingColor;
    bool showDeleteButton;
    std::unique_ptr<UI::DeleteButton> deleteButton;
    std::array<std::unique_ptr<UI::AssetAllowedButton>, AllowedKindCount> allowedButtons;
    bool isUgc = false;
    float touchOffset = 0.0f;
    std::optional<InertialValue> dragX;
    float dragStartTime = 0.0f;
    float deleteHideTimer = -1.0f;
    bool wasDragCancelled = false;
    bool wasSpringing = false;
    Rect touchHitbox;
};
