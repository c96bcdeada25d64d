#pragma once
// The bottom toolbar's upgrade button: a disc with the kind's icon and its count beside it. A count that rises
// while the toolbar is up thumps first and shows the new number at the beat's peak.

#include "ingame/AssetButton.h"

#include <memory>

class Label;

class CountAssetButton final : public AssetButton {
public:
    CountAssetButton(AssetToolbar& toolbar, Game& game, AssetType type, ButtonContext* context, bool showCount);
    ~CountAssetButton() override;

    // The text shown beside the disc (empty while counts are hidden).
    const std::string& CountText() const { return countText; }

    void HideCount() override;
    void ShowCount() override;
    void OnThump() override;
    void HandleColorChanged() override;
    void UpdateColor() override;
    void UpdateCount() override;

private:
    void UpdateLabel();

    std::unique_ptr<Label> countLabel;
    std::string countText;
};
