#pragma once
// The toolbar button of one upgrade kind. It keeps the kind's count as the game knows it (logical) apart from
// the count it shows (visual), so that a count changes at the right moment of an animation: a dirty count is
// shown at the next update unless the button is frozen. Two forms: CountAssetButton (a number beside the disc,
// bottom toolbar) and StackedAssetButton (a pile of up to four discs, wing toolbars). Main thread only.

#include "content/AssetType.h"
#include "ingame/AssetToolbarButton.h"

#include <memory>

class FInstancedGeoSprite;
class FSpriteGroup;
class Game;

class AssetButton : public AssetToolbarButton {
public:
    AssetButton(AssetToolbar& toolbar, Game& game, AssetType type, ButtonContext* context, bool showCount);
    ~AssetButton() override;

    AssetType Type() const { return type; }
    AssetType IconType() const { return iconType; }
    // The logical count; -1 while unset. A change is animated when the old count was known.
    int Count() const { return logicalCount; }
    void SetCount(int value);
    int VisibleCount() const { return visualCount; }
    bool IsCountDirty() const { return isCountDirty; }
    bool IsAssetReserved() const { return isAssetReserved; }
    void SetIsAssetReserved(bool value);
    // Sets the count without counting; -1 leaves it unset.
    void SnapCount(int newCount);
    // The next use flies a circle from the button to `position` (a city point).
    void AlertToPosition(Vector2 position);
    bool ShowsCount() const { return showCount; }
    FSpriteGroup* IconGroup() const { return icon.get(); }

    void Restart() override;
    void Update(const TimeInterval& time) override;
    void HandleFrozenChanged(bool frozen) override;
    void HandleThemeChanged(const Theme* newTheme) override;
    void UpdateRadius() override;
    bool ContainsPoint(Vector2 point) override;
    std::string ToString() const override;

    virtual void UpdateColor() = 0;
    virtual void UpdateCount() = 0;

protected:
    // Builds what a form draws besides the disc; called once the base is built.
    virtual void BuildExtraGeometry() {}
    // Finishes construction (the forms call it from their constructors, when their own fields exist).
    void Initialise();
    void ColorIcon(Color32 first, Color32 others);

    Game& game;
    AssetType type;
    AssetType iconType;
    int visualCount = 0;
    int logicalCount = -1;
    bool isAssetReserved = false;
    std::unique_ptr<FSpriteGroup> icon;
    std::unique_ptr<FInstancedGeoSprite> outline;
    bool isCountDirty = false;
    bool isTweeningCountUpdate = false;
    bool showCount;
    bool alertOnNextUse = false;
    Vector2 alertPosition;
};
