#pragma once
// A round button: a disc in a container whose scale is the displayed radius, following the button's state with
// tweens (inactive, active, over, selected radii). The hit area is the square around the target radius, grown
// by the touch tolerance.

#include "engine/Color.h"
#include "engine/TweenHandle.h"
#include "ui/HitboxButton.h"

#include <memory>

class DropShadow;
class FInstancedGeoSprite;

class CircleButton : public HitboxButton {
public:
    static constexpr float DefaultInactiveRadius = 10.0f;
    static constexpr float DefaultActiveRadius = 20.0f;
    static constexpr float DefaultOverRadius = 24.0f;
    static constexpr float DefaultSelectedRadius = 36.0f;
    static constexpr float DefaultMobileInactiveRadius = 12.0f;
    static constexpr float DefaultMobileActiveRadius = 27.0f;
    static constexpr float DefaultMobileOverRadius = 27.0f;
    static constexpr float DefaultMobileSelectedRadius = 36.0f;
    static constexpr float TWEEN_DURATION = 0.2f;

    // Partition -1: the scene's menu-geometry partition. A layer below 0 makes no disc.
    CircleButton(const Theme* theme, ButtonContext* context, int layer, int partitionId, bool isMobile, float scale,
                 bool useSmallCircle);
    ~CircleButton() override;

    float Radius() const { return radius; }
    void SetRadius(float value);
    // The displayed radius.
    float Scale() const { return circleContainer.scale(); }
    Color32 Color() const { return color; }
    void SetColor(Color32 value) { SetColor(value, true); }
    void SetColor(Color32 newColor, bool tween);
    bool IsActive() const { return isActive; }
    void SetIsActive(bool value);
    void SnapRadius();
    // Every radius (inactive, active, over, selected and the present one) times `factor`, at once: the button
    // laid out again for another screen.
    void ScaleRadii(float factor);
    // A soft shadow under the disc, inside the container behind it; turning it off fades it out.
    bool HasShadow() const;
    void SetHasShadow(bool value);
    DropShadow* Shadow() const { return shadow.get(); }

    float ActiveRadius() const { return activeRadius; }
    void SetActiveRadius(float value) { activeRadius = value; }
    float InactiveRadius() const { return inactiveRadius; }
    void SetInactiveRadius(float value) { inactiveRadius = value; }
    float SelectedRadius() const { return selectedRadius; }
    void SetSelectedRadius(float value) { selectedRadius = value; }
    float OverRadius() const { return overRadius; }
    void SetOverRadius(float value) { overRadius = value; }

    FContainer& CircleContainer() { return circleContainer; }
    FInstancedGeoSprite* Circle() const { return circle.get(); }
    const Theme* GetTheme() const { return theme; }

    virtual void Pulse();
    virtual void HandleRadiusChanged();
    virtual void HandleColorChanged();
    virtual void HandleActiveChanged() {}
    virtual void UpdateRadius();

    void HandleOverChanged(bool value) override;
    void HandleSelectedChanged(bool value) override;
    void CancelAnimation() override;
    void HandleThemeChanged(const Theme* newTheme) override;

protected:
    FContainer circleContainer;
    std::unique_ptr<FInstancedGeoSprite> circle;
    std::unique_ptr<DropShadow> shadow;
    int circleLayer = 0;
    float radius = 0.0f;
    Color32 color{255, 255, 255, 255};
    bool isOverState = false; // the button's own copy of its hover
    bool isActive = true;
    TweenHandle radiusTween;
    TweenHandle colorTween;
    const Theme* theme = nullptr;
    float activeRadius = 0.0f;
    float inactiveRadius = 0.0f;
    float selectedRadius = 0.0f;
    float overRadius = 0.0f;
};
