#pragma once
// The black disc with a white cross beside a line's toolbar button, which deletes the line. A deep press deletes
// at once; a drag that leaves the press by more than √DragThreshold raises SignalDrag (the line button takes the
// slide over). Its touch area is the fixed rectangle it was given.

#include "engine/Rect.h"
#include "engine/Signal.h"
#include "ui/CircleButton.h"

#include <memory>

class FInstancedGeoSprite;
class Game;

namespace UI {

class DeleteButton final : public CircleButton {
public:
    static constexpr float DragThreshold = 24.0f;

    DeleteButton(Game& game, ButtonContext* context, float radius, float overRadius, Rect touchHitbox,
                 bool isOverParent);
    ~DeleteButton() override;

    std::string ToString() const override { return "[DeleteButton]"; }
    int touchPriority() const override { return 1; }
    bool IsHighPriority() const override { return true; }
    Rect AdjustHitboxForTolerance(Rect) const override { return touchHitbox; }
    // The touch area laid out again for another screen.
    void SetTouchHitbox(Rect value) {
        touchHitbox = value;
        SetHitbox(touchHitbox);
    }
    bool HandleSingleTouchBegan(const FTouch& touch) override;
    void HandleSingleTouchMoved(const FTouch& touch) override;
    void HandleThemeChanged(const Theme* newTheme) override;
    // A forceful touch deletes at once and the rest of the touch is ignored.
    void HandleForceTouch(const FTouch& touch);

    Signal<DeleteButton*, Vector2, const FTouch*> SignalDrag;

private:
    std::unique_ptr<FInstancedGeoSprite> icon;
    Rect touchHitbox;
    bool wasTouchCancelled = false;
    Vector2 touchOrigin;
};

} // namespace UI
