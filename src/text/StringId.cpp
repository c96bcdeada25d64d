#include "text/StringId.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace {

constexpr std::int32_t Value(StringId id) {
    return static_cast<std::int32_t>(id);
}

// The table is in strictly ascending order, which also means no number is used twice.
constexpr bool TableAscends() {
    const auto& entries = EnumInfo<StringId>::entries;
    for (std::size_t i = 1; i < std::size(entries); ++i) {
        if (Value(entries[i - 1].value) >= Value(entries[i].value)) {
            return false;
        }
    }
    return true;
}
static_assert(TableAscends(), "StringIds.def must list the keys in ascending value order");

// Block starts and ends: a name added or lost in the middle of a block moves every later number.
static_assert(Value(StringId::NONE) == -1 && Value(StringId::QUELMIR) == 0);
static_assert(Value(StringId::TUTORIAL) == 1000 && Value(StringId::TASHKENT) == 1034);
static_assert(Value(StringId::AUCKLAND_DESCRIPTION) == 2000 && Value(StringId::TASHKENT_DESCRIPTION) == 2033);
static_assert(Value(StringId::AUSTRALIA) == 3000 && Value(StringId::UZBEKISTAN) == 3014);
static_assert(Value(StringId::PLAY) == 4000 && Value(StringId::ACHIEVE) == 4007);
static_assert(Value(StringId::TRELLO) == 4012 && Value(StringId::PRIVACY_POLICY) == 4036);
static_assert(Value(StringId::AUDIO_FULL) == 4038 && Value(StringId::MENU) == 4214);
static_assert(Value(StringId::DAY_TITLE) == 4216 && Value(StringId::AAK_AGE_NOTICE) == 4435);
// The anti-addiction keys sit at fixed numbers that the edition's screens use: 4418 and 4419 are unused.
static_assert(Value(StringId::UGC_STEAM_WORKSHOP_BLURB) == 4417 && Value(StringId::AAK_LOGIN) == 4420 &&
              Value(StringId::AAK_GUEST_ACCOUNT) == 4425 && Value(StringId::AAK_DELETE_PROFILE_CONFIRM) == 4426);
static_assert(Value(StringId::DAILY_UPGRADE_REQUEST) == 4053 && Value(StringId::RESUME) == 4194 &&
              Value(StringId::RANK) == 4218 && Value(StringId::LEADERBOARD_CONNECTION_ERROR) == 4224);
// Keys added after the first tables, each at the end of its block: the hidden city's name and description,
// and the countries of cities that no earlier key named.
static_assert(Value(StringId::CANBERRA) == 1035 && Value(StringId::CANBERRA_DESCRIPTION) == 2034 &&
              Value(StringId::SPAIN) == 3015 && Value(StringId::TURKEY) == 3017);
// The achievements' own texts: the per-train carriage limit and three day goals.
static_assert(Value(StringId::ACHIEVEMENT_TWO_CARRIAGES_PER_TRAIN) == 4436 &&
              Value(StringId::ACHIEVEMENT_DESCRIPTION_CHONGQING3) == 4439);
// The platform's own prompts, from 4500 on: the nickname the daily boards show.
static_assert(Value(StringId::NICKNAME_PROMPT) == 4500);
static_assert(StringIdCount == 524);

// Relations that code computes with.
static_assert(Value(StringId::CLASSIC) == 4016 && Value(StringId::ZEN) == 4017 && Value(StringId::EXTREME) == 4018 &&
              Value(StringId::SANDBOX) == 4019);
static_assert(Value(StringId::MINUTES) == 4074 && Value(StringId::HOURS) == 4075);
static_assert(Value(StringId::MONDAY) == 4225 && Value(StringId::TUESDAY) == 4226 &&
              Value(StringId::WEDNESDAY) == 4227 && Value(StringId::THURSDAY) == 4228 &&
              Value(StringId::FRIDAY) == 4229 && Value(StringId::SATURDAY) == 4230 && Value(StringId::SUNDAY) == 4231);

} // namespace

std::string_view StringIdName(StringId id) {
    const auto& entries = EnumInfo<StringId>::entries;
    auto found = std::lower_bound(std::begin(entries), std::end(entries), Value(id),
                                  [](const EnumEntry<StringId>& e, std::int32_t v) { return Value(e.value) < v; });
    if (found != std::end(entries) && found->value == id) {
        return found->name;
    }
    return {};
}

std::optional<StringId> ParseStringId(std::string_view name) {
    static const std::unordered_map<std::string_view, StringId> byName = [] {
        std::unordered_map<std::string_view, StringId> map;
        map.reserve(StringIdCount);
        for (const auto& e : EnumInfo<StringId>::entries) {
            map.emplace(e.name, e.value);
        }
        return map;
    }();
    auto found = byName.find(name);
    if (found == byName.end()) {
        return std::nullopt;
    }
    return found->second;
}
