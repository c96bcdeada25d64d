#pragma once
// One entry of a city's weekly upgrade offer: the kind, how many one choice grants, how many may be chosen in a
// game, its weight in the random pick and the weeks in which it may be offered.
// Binary record: type, max, count (int32 each), weight (float), week (int32). MaxWeek is not stored.

#include "content/AssetType.h"
#include "base/JSON.h"

#include <optional>

class BinaryReader;
class BinaryWriter;
class IChosenAssets;

class UpgradeDefinition {
public:
    static constexpr std::size_t RecordBytes = 20;
    // The most upgrades one choice of a user-made entry grants: far more than any network can use, and small
    // enough that the offer's sums of counts stay inside an int.
    static constexpr int MaxUgcCount = 32767;

    UpgradeDefinition(AssetType upgradeType, int grantCount, int maxChosen, float pickWeight, int firstWeek)
        : type(upgradeType), max(maxChosen), count(grantCount), weight(pickWeight), week(firstWeek) {}

    AssetType Type() const { return type; }
    void SetType(AssetType value) { type = value; }
    // Most upgrades of this kind chosen in one game; 0: no limit.
    int Max() const { return max; }
    void SetMax(int value) { max = value; }
    // Upgrades granted by one choice.
    int Count() const { return count; }
    void SetCount(int value) { count = value; }
    float Weight() const { return weight; }
    void SetWeight(float value) { weight = value; }
    // Offered once the game's week number (from 0) plus 1 reaches it; 0 and 1 both mean from the first offer.
    int Week() const { return week; }
    void SetWeek(int value) { week = value; }
    // Offered while the game's week number is at most this; 0: no limit.
    int MaxWeek() const { return maxWeek; }
    void SetMaxWeek(int value) { maxWeek = value; }

    // How many more of this kind the game may be offered: -1 without a limit; for Line, 0 once the game holds
    // as many lines as the city has slots; otherwise Max less those chosen so far. The game supplies its
    // inventory and line counts.
    int NumLeft(const IChosenAssets& assets, int gameLineCount, int cityLineSlotCount) const;
    bool AnyLeft(const IChosenAssets& assets, int gameLineCount, int cityLineSlotCount) const {
        return NumLeft(assets, gameLineCount, cityLineSlotCount) != 0;
    }

    // By type in AssetType order, then by count, smaller first: negative, 0 or positive.
    int CompareTo(const UpgradeDefinition& rhs) const;
    bool operator<(const UpgradeDefinition& rhs) const { return CompareTo(rhs) < 0; }

    bool ToStream(BinaryWriter& writer) const;
    // Nothing on a short record or a type outside None..Bridge.
    static std::optional<UpgradeDefinition> FromStream(BinaryReader& reader);

    // Built-in content, unchecked: a missing or unknown "type" name raises. A present key that holds no number
    // of the right kind gives 0.
    static UpgradeDefinition FromJSON(const JSON::Dictionary& dictionary);
    // A user-made entry: nothing after a logged problem with its type; other bad values are logged and fall
    // back to their defaults.
    static std::optional<UpgradeDefinition> FromUGC(const JSON::Dictionary& dictionary);

private:
    AssetType type;
    int max = 0;
    int count = 1;
    float weight = 1.0f;
    int week = 0;
    int maxWeek = 0;
};
