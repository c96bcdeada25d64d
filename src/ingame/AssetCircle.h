#pragma once
// An upgrade's disc: the kind's icon in white on a black disc (grey for a passive kind in natural colours) and,
// for more than one, the count beside its upper right edge. The weekly offer's buttons show one, and a copy flies
// from a chosen offer to the toolbar (AnimatedAssetCircle).

#include "content/AssetType.h"
#include "framework/FContainer.h"

#include <memory>

class City;
class FInstancedGeoSprite;
class FSpriteGroup;
class Label;

class AssetCircle final : public FContainer {
public:
    // Points, desktop and mobile; this edition takes the mobile values.
    static constexpr float Size = 142.0f;

    // `size` 0 or less: half of Size.
    AssetCircle(const City& city, AssetType type, int count, float size, bool useNaturalColour);
    ~AssetCircle() override;

    AssetType Type() const { return type; }
    FInstancedGeoSprite& Disc() const { return *circle; }
    // The count's label, null for a count below 2.
    Label* CountLabel() const { return countLabel.get(); }
    // A beat of the disc (not the icon): up to 1.2 times in 0.25 s, back in 0.5 s.
    void Pulse();

private:
    AssetType type;
    std::unique_ptr<FInstancedGeoSprite> circle;
    std::unique_ptr<FSpriteGroup> icon;
    std::unique_ptr<Label> countLabel;
};
