#pragma once
// The pin on the toolbar's drag handle: while pinned the bottom toolbar stays up. It starts as the profile's
// asset-panel lock says (pinned) and hands every click to the profile.

#include "ui/CircleButton.h"

#include <memory>

class FInstancedGeoSprite;

namespace UI {

class LockButton final : public CircleButton {
public:
    static constexpr float RADIUS = 19.0f;
    static constexpr float OVER_RADIUS = 21.0f;

    LockButton(const Theme* theme, ButtonContext* context);
    ~LockButton() override;

    bool IsPinned() const { return isLocked; }
    void SetIsPinned(bool value);

    std::string ToString() const override { return "[LockButton]"; }
    bool IsHighPriority() const override { return true; }
    void HandleThemeChanged(const Theme* newTheme) override;
    void HandleEnabledChanged(bool value) override;
    void HandleClick() override;
    void UpdateRadius() override;

private:
    void TweenAlpha(int to, float delay);

    bool isLocked = false;
    std::unique_ptr<FInstancedGeoSprite> unlockedIcon;
    std::unique_ptr<FInstancedGeoSprite> lockedIcon;
    TweenHandle alphaTween;
};

} // namespace UI
