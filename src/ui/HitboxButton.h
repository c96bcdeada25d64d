#pragma once
// A button whose hit test is a rectangle in local units, stored already grown by the touch tolerance, offset by
// the hitbox position. The minimum edges are inside, the maximum edges outside.

#include "engine/Rect.h"
#include "ui/Button.h"

class HitboxButton : public UI::Button {
public:
    explicit HitboxButton(ButtonContext* context);
    HitboxButton(Rect hitbox, float touchTolerance, ButtonContext* context);

    bool ContainsPoint(Vector2 localPoint) override;
    const Rect& Hitbox() const { return hitbox; }
    // Stores the rectangle grown by the tolerance.
    void SetHitbox(Rect value) { hitbox = AdjustHitboxForTolerance(value); }
    Vector2 HitboxPosition() const { return hitboxPosition; }
    void SetHitboxPosition(Vector2 value) { hitboxPosition = value; }
    float TouchTolerance() const { return touchTolerance; }
    // Applies from the next SetHitbox.
    void SetTouchTolerance(float value) { touchTolerance = value; }

    virtual Rect AdjustHitboxForTolerance(Rect r) const;

protected:
    Rect hitbox;
    Vector2 hitboxPosition;
    float touchTolerance = 0.0f;
};
