#pragma once
// One upgrade drag: the player presses an upgrade in the toolbar (or picks a train's locomotive or carriage up
// from the map), drags its icon over the city and lets go over a line (locomotives and carriages) or a station
// (interchanges). Over a line that accepts it the icon takes the line's colour, turns along the track and, for
// a locomotive, shows which way the new train will run; a dragged carriage highlights the train it would join.
// On release the upgrade is applied through Asset's rules, or the drag is undone: a picked-up railcar goes back
// to its train, an upgrade from the toolbar back to its button.
//
// The game owns one (Game::SetAssetBuilder) and routes the finger to it while a drag is on. Two states: idle and
// dragging. The icon container lives in the city's asset layer as long as the builder; the icon itself comes
// and goes with each drag. Main thread only.

#include "audio/AudioEventType.h"
#include "content/LineDirection.h"
#include "engine/Color.h"
#include "engine/Vector2.h"
#include "framework/FContainer.h"
#include "simulation/common/IAssetBuilder.h"
#include "simulation/network/Asset.h"
#include "simulation/network/Track.h"

#include <memory>
#include <optional>

class Game;
class Line;
class Railcar;
class Station;
class Train;

class AssetBuilder final : public IAssetBuilder {
public:
    // Of 255: the dragged icon is drawn see-through.
    static constexpr int ASSET_ICON_ALPHA = 155;
    // Along the track on either side of the snapped point, the two points whose heading turns the icon.
    static constexpr float HeadingSpan = 15.0f;
    // Past this share of a link going forwards (below the other going back) a locomotive turns round.
    static constexpr float TurnForwardFraction = 0.6f;
    static constexpr float TurnBackwardFraction = 0.4f;

    explicit AssetBuilder(Game& owner);
    ~AssetBuilder() override;
    AssetBuilder(const AssetBuilder&) = delete;
    AssetBuilder& operator=(const AssetBuilder&) = delete;

    // ---- IAssetBuilder ----
    bool IsBuilding() const override { return asset.has_value(); }
    int TouchableType() const override;
    bool FavourSelectedLine() const override;
    bool NewAsset(AssetType type, int capacity, Vector2 touchPosition, Railcar* existingAsset) override;
    void HandleTouchMove(Vector2 position) override;
    void HandleTouchEnded(Vector2 touchPosition) override;
    void HandleTouchCanceled() override;
    void HandleGameOver() override { HandleTouchCanceled(); }
    void HandleGameCityChanged() override;
    void HandleLineTouchOver(Line& line) override;
    void HandleLineTouchOut(Line& line) override;
    void HandleStationTouchOver(Station& station) override;
    void HandleStationTouchOut(Station& station) override;
    void LateUpdate() override;

    // ---- State ----
    bool IsEnabled() const { return isEnabled; }
    void SetIsEnabled(bool value) { isEnabled = value; }
    const Asset* GetAsset() const { return asset ? &*asset : nullptr; }
    Railcar* ExistingAsset() const { return existingAsset; }
    Vector2 AssetPosition() const { return assetPosition; }
    const TrackPosition& SnappedPosition() const { return trackPosition; }
    LineDirection TrackDirection() const { return trackDirection; }
    Train* ClosestTrain() const { return closestTrain; }
    Line* ErrorLine() const { return errorLine; }
    const FContainer& IconContainer() const { return iconContainer; }
    bool IsTweeningRotation() const { return isTweeningRotation; }

private:
    // Undoes the drag in progress: the railcar goes back to its train, the toolbar's count comes back.
    void ReleaseAsset();
    void ApplyAsset(Vector2 position);
    // The achievement challenge's limits allow the drop (each question that applies shows its own reason).
    bool PassesAchievementChallenge();
    // Why the line under the finger refused the upgrade, as a tip.
    void ShowRefusalTip(const Line& line, AssetType type);
    // Ends the drag after a drop (applied or not).
    void FinishDrop(AssetType type);
    void UpdateAssetPosition();
    void SetIconColor(Color32 value);
    Color32 IdleIconColor() const;
    void ScheduleAssetEvent(AudioEventType eventType, const Line* line) const;
    void SetReserved(AssetType type, bool reserved);
    void SelectClosestTrain(Train* train);

    Game& game; // owns the builder
    std::optional<Asset> asset;
    Railcar* existingAsset = nullptr; // owned by its train
    // Whether this drag reserved its toolbar button (an upgrade from the stock).
    bool reservedButton = false;
    Vector2 assetPosition;
    TrackPosition trackPosition;
    LineDirection trackDirection = LineDirection::FORWARDS;
    Train* closestTrain = nullptr; // owned by its line
    FContainer iconContainer;
    FContainer* iconParent = nullptr; // the asset layer it was added to
    std::unique_ptr<FNode> icon;
    bool isTweeningRotation = false;
    Line* errorLine = nullptr;
    float lastFramePreparedHaptic = -1.0f;
    bool isEnabled = true;
};
