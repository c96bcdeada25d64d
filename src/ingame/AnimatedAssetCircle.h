#pragma once
// A copy of an upgrade's disc flying over the screen for 0.3 s: from a chosen offer to its toolbar button (which
// is frozen until the disc lands, so its count moves on arrival), shrinking to half size and alpha 127; or from a
// toolbar button to a city point, where it pulses and scales out. It lives on the overlay stage and goes by
// itself once its flight is over.

#include "content/AssetType.h"
#include "engine/LifeToken.h"
#include "engine/Vector2.h"
#include "framework/FContainer.h"

#include <memory>

class AssetButton;
class AssetCircle;
class AssetToolbarButton;
class AssetPanel;
class Game;
class PulseAnimator;

class AnimatedAssetCircle final : public FContainer {
public:
    static constexpr float Duration = 0.3f;

    // Seconds the disc at a city point waits before it scales out, and the scaling out.
    static constexpr float ScaleOutDelay = 0.8f;
    static constexpr float ScaleOutDuration = 0.4f;

    // From `start` (overlay points) to the panel's button of the kind (the new line's for a Line).
    AnimatedAssetCircle(Game& game, AssetPanel& panel, AssetType type, Vector2 start);
    // From the toolbar button to `target`, a city point (followed as the camera moves), at the button's size in
    // natural colours; there it beats once and scales out.
    AnimatedAssetCircle(Game& game, AssetButton& button, Vector2 target);
    ~AnimatedAssetCircle() override;

    // The button a flight from an offer aims at; null for a flight to the city or when the button is gone.
    AssetToolbarButton* TargetButton() const;
    bool IsTargettingButton() const { return isTargettingButton; }
    Vector2 Target() const { return target; }
    bool IsScalingOut() const { return isScalingOut; }
    bool IsPulsing() const { return isPulsing; }
    AssetCircle& Circle() const { return *assetCircle; }
    bool IsDone() const { return isDone; }
    // One frame of the flight; true while it goes on (for a flight to the city, until it has scaled out).
    bool Update(float deltaTime);

private:
    // `size` 0 or less: the disc's default size.
    void Start(AssetType type, Vector2 start, float size);
    bool UpdateToCity(float deltaTime);

    Game& game;
    std::unique_ptr<AssetCircle> assetCircle;
    AssetToolbarButton* targetButton = nullptr; // the toolbar's, watched below
    LifeWatch targetWatch;
    Vector2 startPosition;
    Vector2 target; // a city point
    float timer = Duration;
    bool isTargettingButton = false;
    bool isScalingOut = false;
    bool isPulsing = false;
    std::unique_ptr<PulseAnimator> pulse;
    bool isDone = false;
};
