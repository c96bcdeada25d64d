/*
 * Tests touches by moving the point into the hitbox's own frame, so the offset can change without
 * the stored rectangle being rebuilt.
 */
#include "ui/HitboxButton.h"

HitboxButton::HitboxButton(ButtonContext* context) : UI::Button(context) {}

HitboxButton::HitboxButton(Rect box, float tolerance, ButtonContext* context)
    : UI::Button(context), touchTolerance(tolerance) {
    // Relies on touchTolerance being set in the initialiser list, since the growth is worked out
    // here.
    SetHitbox(box);
}

bool HitboxButton::ContainsPoint(Vector2 localPoint) {
    return hitbox.Contains(localPoint - hitboxPosition);
}

Rect HitboxButton::AdjustHitboxForTolerance(Rect r) const {
    const float t = touchTolerance;
    if (t > 0.0f) {
        // The size grows by twice the tolerance because both sides move: {-10, -10, 20, 20} with 5
        // becomes {-15, -15, 30, 30}.
        return {r.x - t, r.y - t, r.width + 2.0f * t, r.height + 2.0f * t};
    }
    return r;
}
