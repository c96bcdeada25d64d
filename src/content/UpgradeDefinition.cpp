#include "content/UpgradeDefinition.h"

#include "app/Debug.h"
#include "editing/AssetDatabase.h"
#include "save/BinaryReader.h"
#include "save/BinaryWriter.h"

int UpgradeDefinition::NumLeft(const Veldra::AssetDatabase& assets, int gameLineCount, int cityLineSlotCount) const {
    if (max == 0) {
        return -1;
    }
    if (type == AssetType::Line && gameLineCount >= cityLineSlotCount) {
        return 0;
    }
    return max - assets.GetChosenAssets(type);
}

int UpgradeDefinition::CompareTo(const UpgradeDefinition& rhs) const {
    if (type != rhs.type) {
        return static_cast<int>(type) < static_cast<int>(rhs.type) ? -1 : 1;
    }
    if (count != rhs.count) {
        return count < rhs.count ? -1 : 1;
    }
    return 0;
}

bool UpgradeDefinition::ToStream(BinaryWriter& writer) const {
    writer.WriteInt32(static_cast<std::int32_t>(type));
    writer.WriteInt32(max);
    writer.WriteInt32(count);
    writer.WriteSingle(weight);
    writer.WriteInt32(week);
    return true;
}

std::optional<UpgradeDefinition> UpgradeDefinition::FromStream(BinaryReader& reader) {
    std::int32_t rawType = reader.ReadInt32();
    std::int32_t maxChosen = reader.ReadInt32();
    std::int32_t grantCount = reader.ReadInt32();
    float pickWeight = reader.ReadSingle();
    std::int32_t firstWeek = reader.ReadInt32();
    if (!IsValidAssetType(rawType)) {
        reader.Fail();
    }
    if (reader.Failed()) {
        return std::nullopt;
    }
    return UpgradeDefinition(static_cast<AssetType>(rawType), grantCount, maxChosen, pickWeight, firstWeek);
}
