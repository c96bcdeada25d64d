/*
 * Keeps three counts per asset kind and moves them as upgrades are received, used and returned.
 * AddAsset raises total and available together, ConsumeAsset and ReleaseAsset move only the
 * available count, and the chosen number is worked out from total and initial when asked. A kind
 * passed in goes through CheckType before it indexes a count, and additions, uses and returns are
 * then shown on the toolbar panel when the game has one.
 */
#include "simulation/network/AssetDatabase.h"

#include "base/Debug.h"
#include "simulation/common/IAssetGame.h"

namespace Veldra {

AssetDatabase::AssetDatabase(IAssetGame& owner) : game(owner) {}

bool AssetDatabase::CheckType(AssetType type) {
    if (IsValidAssetType(type)) {
        return true;
    }
    Debug::LogWarning("AssetDatabase: Invalid asset type {0}.", static_cast<std::int32_t>(type));
    return false;
}

void AssetDatabase::Reset() {
    initialAssets.fill(0);
    availableAssets.fill(0);
    totalAssets.fill(0);
}

void AssetDatabase::AddAsset(AssetType type, bool isInitial) {
    if (!CheckType(type)) {
        return;
    }
    auto i = static_cast<std::size_t>(AssetIndex(type));
    if (isInitial) {
        initialAssets[i] += 1;
    }
    totalAssets[i] += 1;
    availableAssets[i] += 1;
    if (IAssetPanel* panel = game.GetAssetPanel()) {
        panel->AddAsset(type, isInitial);
    }
}

// Goes through the single add so the panel hears of each one; a count of 0 or less adds nothing.
void AssetDatabase::AddAsset(AssetType type, int count) {
    for (int n = 0; n < count; ++n) {
        AddAsset(type, false);
    }
}

std::optional<Asset> AssetDatabase::GetAsset(AssetType type) const {
    if (!CheckType(type) || type == AssetType::Line || type == AssetType::Crossing) {
        return std::nullopt;
    }
    if (availableAssets[static_cast<std::size_t>(AssetIndex(type))] < 1) {
        return std::nullopt;
    }
    return Asset(type);
}

int AssetDatabase::GetAvailableAssets(AssetType type) const {
    return CheckType(type) ? availableAssets[static_cast<std::size_t>(AssetIndex(type))] : 0;
}

int AssetDatabase::GetTotalAssets(AssetType type) const {
    return CheckType(type) ? totalAssets[static_cast<std::size_t>(AssetIndex(type))] : 0;
}

int AssetDatabase::GetInitialAssets(AssetType type) const {
    return CheckType(type) ? initialAssets[static_cast<std::size_t>(AssetIndex(type))] : 0;
}

int AssetDatabase::GetChosenAssets(AssetType type) const {
    if (!CheckType(type)) {
        return 0;
    }
    auto i = static_cast<std::size_t>(AssetIndex(type));
    // With 5 received in all and 3 of them initial, 2 were chosen.
    return totalAssets[i] - initialAssets[i];
}

// The loop number serves both as the kind and as the index into the counts, so the lowest-numbered
// locomotive kind with stock wins.
AssetType AssetDatabase::AvailableLocomotiveAsset() const {
    for (int i = 0; i < AssetTypeCount; ++i) {
        auto type = static_cast<AssetType>(i);
        if (Asset::IsLocomotive(type) && availableAssets[static_cast<std::size_t>(i)] > 0) {
            return type;
        }
    }
    return AssetType::None;
}

// The order of preference is that of the enum, not of `allowedTrains`; the list only filters, and
// an empty one always yields None.
AssetType AssetDatabase::SpecificAvailableLocomotiveAsset(const std::vector<AssetType>& allowedTrains) const {
    for (int i = 0; i < AssetTypeCount; ++i) {
        auto type = static_cast<AssetType>(i);
        if (!Asset::IsLocomotive(type) || availableAssets[static_cast<std::size_t>(i)] <= 0) {
            continue;
        }
        for (AssetType allowed : allowedTrains) {
            if (allowed == type) {
                return type;
            }
        }
    }
    return AssetType::None;
}

bool AssetDatabase::ConsumeAsset(AssetType type, bool snap) {
    if (!CheckType(type)) {
        return false;
    }
    auto i = static_cast<std::size_t>(AssetIndex(type));
    // A game with infinite assets still needs a count of at least 1 here, since this check comes
    // before the mode is looked at; the count then stays as it is and the panel is updated all the
    // same.
    if (availableAssets[i] < 1) {
        return false;
    }
    if (!game.HasInfiniteAssets()) {
        availableAssets[i] -= 1;
        Debug::Log("AssetDatabase: ConsumeAsset({0}), {1} remaining.", type, availableAssets[i]);
    }
    if (IAssetPanel* panel = game.GetAssetPanel()) {
        panel->UpdateAsset(type, snap);
    }
    return true;
}

void AssetDatabase::ReleaseAsset(AssetType type) {
    if (!CheckType(type)) {
        return;
    }
    auto i = static_cast<std::size_t>(AssetIndex(type));
    // Logged before the increment, so the number shown is the stock without the returned asset.
    Debug::Log("AssetDatabase: ReleaseAsset({0}), {1} available.", type, availableAssets[i]);
    availableAssets[i] += 1;
    if (IAssetPanel* panel = game.GetAssetPanel()) {
        panel->UpdateAsset(type, false);
    }
}

bool AssetDatabase::AreAnyUpgradesAvailable() const {
    for (AssetType type : {AssetType::Locomotive, AssetType::Shinkansen, AssetType::Tram, AssetType::Carriage}) {
        if (availableAssets[static_cast<std::size_t>(AssetIndex(type))] > 0) {
            return true;
        }
    }
    return false;
}

} // namespace Veldra
