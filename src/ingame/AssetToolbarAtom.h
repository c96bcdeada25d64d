#pragma once
// One slot of a toolbar's layout: a button, or a gap between groups of buttons (a space). Its width grows and
// shrinks with its scale, so that a button popping in or out pushes its neighbours apart or lets them close up,
// and a space opens and closes in step with the buttons beside it. The toolbar walks its atoms in order and
// places each button at the running centre (AssetToolbar::UpdateAtoms). Main thread only.

class AssetToolbar;
class AssetToolbarButton;
class FContainer;
class TimeInterval;

class AssetToolbarAtom {
public:
    static constexpr float SPACE_WIDTH = 26.0f;
    static constexpr float ANIMATION_DURATION_SLOW = 1.25f;
    static constexpr float ANIMATION_DURATION_FAST = 0.6125f;

    // `button` null: a space (its width is unused). The button's atom becomes this one.
    AssetToolbarAtom(AssetToolbar& panel, int index, AssetToolbarButton* button, float width);

    int Index() const { return index; }
    AssetToolbarButton* Button() const { return button; }
    bool IsSpace() const { return button == nullptr; }
    bool IsVisible() const { return isVisible; }
    void SetIsVisible(bool value) { isVisible = value; }
    float WidthScale() const { return widthScale; }
    // The room the button takes when fully shown (the toolbar laid out again for another screen).
    void SetFullWidth(float value) { width = value; }
    bool RequiresUpdate() const { return forceUpdate || animationTime > 0.0f; }
    bool IsAnimating() const { return animationTime > 0.0f; }

    // The room it takes now along the layout axis. A hidden button whose gap has closed is hidden for good.
    float Width();
    // The button's coordinate on the layout axis (0 for a space, which ignores a write).
    float Position() const;
    void SetPosition(float value);

    // Shows or hides the button (added to or taken out of `container` at once); with `tween` its gap opens or
    // closes after `delay` seconds, else at once.
    void SetVisibility(FContainer& container, bool visible, bool tween, float delay);
    // Animates the button's scale (and share of its width) to `scale` after `delay` seconds.
    void SetScale(float scale, float delay);
    void Update(const TimeInterval& time);
    // Ends a running animation at its end.
    void Snap();

private:
    float SpaceScale() const;

    AssetToolbar& panel; // owns the atom
    bool isVisible = true;
    float width;
    float widthScale = 1.0f;
    float startScale = 0.0f;
    float targetScale = 0.0f;
    float animationDelay = 0.0f;
    float animationTime = 0.0f;
    float animationDuration = 0.0f;
    bool forceUpdate = false;
    int index;
    AssetToolbarButton* button; // owned by the toolbar
};
