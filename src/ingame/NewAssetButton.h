#pragma once
// One offer of the weekly upgrade screen: the upgrade's disc, its title and, until the player has once chosen the
// kind, its description. A never-chosen kind's disc pulses 5 s after its row is built (plus 0.25 s a button to
// its left) and then every 3 s.

#include "content/AssetType.h"
#include "engine/Rect.h"
#include "ui/AnimButton.h"

#include <memory>

class AssetCircle;
class AssetDescriptor;
class City;
class TimeInterval;

class NewAssetButton final : public AnimButton {
public:
    static constexpr float Size = 142.0f;
    static constexpr float DescriptorY = -70.0f;
    static constexpr float INITIAL_PULSE_DELAY = 5.0f;
    static constexpr float PULSE_INTERVAL = 3.0f;
    // Beyond the square on every side, the press still counts.
    static constexpr float TouchMargin = 45.0f;

    NewAssetButton(const City& city, AssetType type, int count, ButtonContext* buttonContext, bool pulseTip,
                   float pulseDelay);
    ~NewAssetButton() override;

    AssetType Type() const { return type; }
    int Count() const { return count; }
    const Rect& Dimensions() const { return dimensions; }
    AssetCircle& Circle() const { return *assetCircle; }
    AssetDescriptor& Descriptor() const { return *descriptor; }
    // Seconds to the next pulse of the disc; -1 without a pulse tip.
    float PulseTimer() const { return timer; }
    // Per frame (the row calls it while the button pulses its tip).
    void Update(float deltaTime);

    bool ContainsPoint(Vector2 localPoint) override;
    std::string ToString() const override;

private:
    AssetType type;
    int count;
    Rect dimensions;
    std::unique_ptr<AssetDescriptor> descriptor;
    std::unique_ptr<AssetCircle> assetCircle;
    float timer = -1.0f;
};
