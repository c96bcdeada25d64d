#pragma once
// The per-game upgrade inventory: per kind, the assets received as initial upgrades, all received, and those
// held and not in use. Everything that costs an upgrade asks it first; whatever is removed gives its asset back.
// Every change of an available count is passed to the toolbar.
//
// Kinds come in as AssetType values; one outside None..Bridge is refused with a log line and never indexes the
// counts.

#include "content/AssetType.h"
#include "content/ChosenAssets.h"
#include "simulation/network/Asset.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class IAssetGame;

namespace Veldra {

class AssetDatabase final : public IChosenAssets {
public:
    // The game owns the inventory and outlives it.
    explicit AssetDatabase(IAssetGame& owner);

    // Every count back to 0.
    void Reset();
    // One more of the type in total and available, and initial when flagged; the toolbar is told (snapping for
    // initial ones).
    void AddAsset(AssetType type, bool isInitial);
    // `count` plain assets of the type.
    void AddAsset(AssetType type, int count);

    // A draggable upgrade of the type while one is available; never Line or Crossing. Consumes nothing.
    std::optional<Asset> GetAsset(AssetType type) const;

    int GetAvailableAssets(AssetType type) const;
    int GetTotalAssets(AssetType type) const;
    // Those chosen by the player: total less initial.
    int GetChosenAssets(AssetType type) const override;
    int GetInitialAssets(AssetType type) const;

    // The first locomotive kind with stock, None when there is none.
    AssetType AvailableLocomotiveAsset() const;
    // The same, among the listed kinds only.
    AssetType SpecificAvailableLocomotiveAsset(const std::vector<AssetType>& allowedTrains) const;

    // False when none is available; otherwise takes one (not when the game has infinite assets), tells the
    // toolbar and returns true.
    bool ConsumeAsset(AssetType type, bool snap);
    // One more available, in every mode.
    void ReleaseAsset(AssetType type);

    // Any train or carriage available (the kinds the tips talk about).
    bool AreAnyUpgradesAvailable() const;

private:
    using Counts = std::array<std::int32_t, AssetTypeCount>;

    // Logs and refuses a kind outside None..Bridge.
    static bool CheckType(AssetType type);

    IAssetGame& game;
    Counts initialAssets{};
    Counts availableAssets{};
    Counts totalAssets{};
};

} // namespace Veldra
