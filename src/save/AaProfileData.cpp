/*
 * Creates sub-profiles with a random look and converts them to and from JSON. Reading goes through
 * the same constructor as creation, then replaces the drawn icon and colour with checked values.
 * Only a missing id rejects a record; other bad members fall back to defaults. The saved and
 * editing flags are not written.
 */
#include "save/AaProfileData.h"

#include "base/Debug.h"
#include "base/JSONTree.h"
#include "engine/Engine.h"

#include <algorithm>
#include <limits>

namespace {

// An integer member within 32 bits, else `fallback`.
int IntOr(const JSON::Dictionary& json, std::string_view key, int fallback) {
    const JSON::Tree* node = json.Item(key).Raw();
    if (node == nullptr || !node->is_number_integer() || node->is_number_unsigned()) {
        return fallback;
    }
    // Compared as 64 bits before the cast, so that -3000000000 gives the fallback instead of a
    // narrowed number.
    const auto value = node->get<std::int64_t>();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        return fallback;
    }
    return static_cast<int>(value);
}

} // namespace

AaProfileData::AaProfileData(std::string_view givenId)
    : id(givenId), profileIcon(static_cast<AssetType>(Engine::Get().Random().Range(0, AssetTypeCount + 1))),
      profileColorIndex(Engine::Get().Random().Range(0, ProfileColorCount)) {
    id.erase(std::remove(id.begin(), id.end(), '-'), id.end());
}

JSON::Tree AaProfileData::ToJSON() const {
    JSON::Tree tree = JSON::Tree::object();
    tree["id"] = id;
    tree["realNameId"] = realNameId ? JSON::Tree(*realNameId) : JSON::Tree(nullptr);
    tree["lastPlayed"] = ProfileTime::ToText(lastPlayedUtcTimestamp);
    tree["profileIcon"] = static_cast<int>(profileIcon);
    tree["profileColorIndex"] = profileColorIndex;
    return tree;
}

std::shared_ptr<AaProfileData> AaProfileData::FromJSON(const JSON::Dictionary& json) {
    std::optional<std::string> storedId = json.GetString("id");
    if (!storedId) {
        return nullptr;
    }
    // The constructor strips hyphens from a stored id too, and draws two random values that are
    // overwritten below.
    auto record = std::make_shared<AaProfileData>(*storedId);
    record->realNameId = json.GetString("realNameId");
    if (std::optional<std::string> lastPlayed = json.GetString("lastPlayed")) {
        std::string error;
        if (auto ticks = ProfileTime::FromText(*lastPlayed, error)) {
            record->lastPlayedUtcTimestamp = *ticks;
        } else {
            // The record survives an unreadable time and keeps ProfileTime::Earliest.
            Veldra::Debug::LogWarning("Could not parse timestamp! {0}", error);
        }
    }
    // Both values index tables of the screens: anything outside them reads as the first entry.
    const int icon = IntOr(json, "profileIcon", 0);
    // The upper bound is inclusive here, as the icon may be the enumeration's Count; the colour's
    // is exclusive, so with six colours 5 is the last index and 6 reads as 0.
    record->profileIcon = icon >= 0 && icon <= AssetTypeCount ? static_cast<AssetType>(icon) : AssetType::None;
    const int color = IntOr(json, "profileColorIndex", 0);
    record->profileColorIndex = color >= 0 && color < ProfileColorCount ? color : 0;
    record->isSaved = true;
    return record;
}
