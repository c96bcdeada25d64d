#pragma once
// A wing toolbar's upgrade button: the count is a pile of up to four discs offset along the toolbar's
// direction, the top one carrying the button's own disc; a used-up kind leaves an empty ring. Dragging an
// upgrade out of the button takes its top disc at once (reserved).

#include "ingame/AssetButton.h"

#include <array>
#include <memory>

class StackedAssetButton final : public AssetButton {
public:
    static constexpr int MaxStackCount = 4;
    static constexpr float DefaultStackOffset = 12.0f;

    StackedAssetButton(AssetToolbar& toolbar, Game& game, AssetType type, ButtonContext* context, bool showCount);
    ~StackedAssetButton() override;

    // Discs of the pile below the top one now attached to the button.
    int StackedDiscCount() const;
    bool IsShowingOutline() const;
    bool IsShowingTopDisc() const;

    void HideCount() override;
    void ShowCount() override;
    void Update(const TimeInterval& time) override;
    Vector2 NewAssetPosition() override;
    void HandleThemeChanged(const Theme* newTheme) override;
    std::string ToString() const override;
    void UpdateColor() override;
    void UpdateCount() override;

private:
    // One disc of the pile.
    class StackedAsset : public FContainer {
    public:
        StackedAsset(AssetType type, const Theme* theme, float defaultScale);
        ~StackedAsset() override;
        int Depth() const { return z; }
        void SetDepth(int value);
        void UpdateColor();
        void Thump();
        void Update(float unsyncedDelta) { alertAnimator.Update(unsyncedDelta); }

    private:
        AssetType type;
        std::unique_ptr<FInstancedGeoSprite> circle;
        std::unique_ptr<FSpriteGroup> icon;
        int z = 0;
        const Theme* theme;
        PulseAnimator alertAnimator;
    };

    float StackOffset() const;
    Vector2 Direction() const;
    void BuildExtraGeometry() override;
    void Attach(FNode& node);

    std::array<std::unique_ptr<StackedAsset>, MaxStackCount> stack;
    bool wasReservedAssetApplied = false;
};
