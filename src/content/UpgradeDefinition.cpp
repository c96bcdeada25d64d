/*
 * Answers how much of an upgrade a game may still be offered, orders entries, and moves them
 * between the binary record and the two JSON forms. Both JSON readers settle the type first, build
 * an entry with the same defaults and let ReadNumbers overwrite what the dictionary holds. They
 * differ in how they fail: FromJSON throws, while FromUGC logs, returns nothing for a bad type and
 * repairs bad numbers. ToStream and FromStream must keep the same field order, since the record
 * carries no names.
 */
#include "content/UpgradeDefinition.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/Debug.h"
#include "content/ChosenAssets.h"
#include "content/ContentParse.h"

int UpgradeDefinition::NumLeft(const IChosenAssets& assets, int gameLineCount, int cityLineSlotCount) const {
    // No limit is reported as -1 rather than 0, because AnyLeft treats only 0 as used up.
    if (max == 0) {
        return -1;
    }
    if (type == AssetType::Line && gameLineCount >= cityLineSlotCount) {
        return 0;
    }
    // With a max of 3 and one already chosen this gives 2, and at 3 chosen it gives 0, which ends
    // the offers.
    return max - assets.GetChosenAssets(type);
}

int UpgradeDefinition::CompareTo(const UpgradeDefinition& rhs) const {
    // Type decides first and count only breaks ties, so entries that differ just in weight or
    // weeks compare as 0.
    if (type != rhs.type) {
        return static_cast<int>(type) < static_cast<int>(rhs.type) ? -1 : 1;
    }
    if (count != rhs.count) {
        return count < rhs.count ? -1 : 1;
    }
    return 0;
}

bool UpgradeDefinition::ToStream(BinaryWriter& writer) const {
    // Five fields of four bytes make the 20 of RecordBytes; a field added here needs the same
    // place in FromStream and a new size.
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
    // The type is checked after all five reads and a bad one fails the reader, so the single test
    // below covers both a short record and an unknown type.
    if (!IsValidAssetType(rawType)) {
        reader.Fail();
    }
    if (reader.Failed()) {
        return std::nullopt;
    }
    // The constructor takes count before max while the record stores max first. Both are ints, so
    // a swap would compile unnoticed. MaxWeek keeps its initial 0, meaning no last week.
    return UpgradeDefinition(static_cast<AssetType>(rawType), grantCount, maxChosen, pickWeight, firstWeek);
}

namespace {

// Keys other than "type" as both readers take them: absent gives the default, present gives the value or 0.
void ReadNumbers(UpgradeDefinition& definition, const JSON::Dictionary& dictionary) {
    // The key test keeps a missing number apart from an unusable one: without it an absent "count"
    // would become 0 instead of staying 1.
    if (dictionary.ContainsKey("max")) {
        definition.SetMax(dictionary.GetInt("max", 0));
    }
    if (dictionary.ContainsKey("count")) {
        definition.SetCount(dictionary.GetInt("count", 0));
    }
    if (dictionary.ContainsKey("weight")) {
        definition.SetWeight(dictionary.GetFloat("weight", 0.0f));
    }
    if (dictionary.ContainsKey("week")) {
        definition.SetWeek(dictionary.GetInt("week", 0));
    }
    if (dictionary.ContainsKey("maxWeek")) {
        definition.SetMaxWeek(dictionary.GetInt("maxWeek", 0));
    }
}

} // namespace

UpgradeDefinition UpgradeDefinition::FromJSON(const JSON::Dictionary& dictionary) {
    auto text = dictionary.GetString("type");
    if (!text) {
        throw ContentError("UpgradeDefinition: An upgrade has no \"type\".");
    }
    AssetType type = ContentParse::EnumExact<AssetType>(*text, "UpgradeDefinition");
    // A name may parse as an enum value and still lie outside None..Bridge, so the range is tested
    // as well.
    if (!IsValidAssetType(type)) {
        throw ContentError("UpgradeDefinition: '" + *text + "' is not an upgrade type");
    }
    UpgradeDefinition definition(type, 1, 0, 1.0f, 0);
    ReadNumbers(definition, dictionary);
    return definition;
}

std::optional<UpgradeDefinition> UpgradeDefinition::FromUGC(const JSON::Dictionary& dictionary) {
    using Veldra::Debug;
    auto text = dictionary.GetString("type");
    if (!text) {
        Debug::Log("UpgradeDefinition.FromUGC: An upgrade is missing a type!");
        return std::nullopt;
    }
    auto type = EnumParse<AssetType>(*text);
    if (!type) {
        Debug::Log("UpgradeDefinition.FromUGC: {0} is not a valid type.", *text);
        return std::nullopt;
    }
    // These names parse, but a user-made map may not offer them; None and Bridge would pass the
    // range test in FromJSON.
    if (*type == AssetType::None || *type == AssetType::Ferry || *type == AssetType::Bridge ||
        *type == AssetType::Count) {
        Debug::Log("CityDefinition.FromUGC: {0} is not a valid type of allowed asset. Valid types are \"Line\", "
                   "\"Locomotive\", \"Shinkansen\", \"Tram\", \"Carriage\", \"Interchange\", and \"Crossing\".",
                   *text);
        return std::nullopt;
    }
    UpgradeDefinition definition(*type, 1, 0, 1.0f, 0);
    ReadNumbers(definition, dictionary);
    // A count of 0, which a non-numeric value also gives, becomes 1, and 40000 is cut to 32767.
    if (definition.Count() < 1) {
        Debug::Log("UpgradeDefinition.FromUGC: Warning - Upgrade unlock count cannot be less than or equal to 0.");
        definition.SetCount(1);
    } else if (definition.Count() > MaxUgcCount) {
        Debug::Log("UpgradeDefinition.FromUGC: Warning - Upgrade unlock count cannot be more than {0}.", MaxUgcCount);
        definition.SetCount(MaxUgcCount);
    }
    // The negated comparison also catches NaN, for which a plain "<= 0" would be false.
    if (!(definition.Weight() > 0.0f)) {
        Debug::Log("UpgradeDefinition.FromUGC: Warning - Upgrade unlock weight cannot be less than or equal to 0.");
        definition.SetWeight(1.0f);
    }
    if (definition.Week() < 0) {
        Debug::Log("UpgradeDefinition.FromUGC: Warning - Upgrade unlock week cannot be less than 0.");
        definition.SetWeek(0);
    }
    if (definition.MaxWeek() < 0) {
        Debug::Log("UpgradeDefinition.FromUGC: Warning - Upgrade unlock maxWeek cannot be less than 0.");
        definition.SetMaxWeek(0);
    }
    return definition;
}
