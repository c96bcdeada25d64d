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

class AssetCircle;
class AssetToolbarButton;
class AssetPanel;
class Game;
class PulseAnimator;

class AnimatedAssetCircle final : public FContainer {
public:
    static constexpr float Duration = 0.3f;

    // From `start` (overlay points) to the panel's button of the kind (the new line's for a Line).
    AnimatedAssetCircle(Game& game, AssetPanel& panel, AssetType type, Vector2 start);
    ~AnimatedAssetCircle() override;

    AssetToolbarButton* TargetButton() const;
    AssetCircle& Circle() const { return *assetCircle; }
    bool IsDone() const { return isDone; }
    // One frame of the flight; true while it goes on.
    bool Update(float deltaTime);

private:
    Game& game;
    std::unique_ptr<AssetCircle> assetCircle;
    AssetToolbarButton* target = nullptr; // the toolbar's, watched below
    LifeWatch targetWatch;
    Vector2 startPosition;
    float timer = Duration;
    bool isDone = false;
};
