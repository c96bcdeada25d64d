#pragma once
// One limit an achievement puts on what the player may build: how many of a kind, counted over the whole
// network or per line. Lines count their own assets against it; the achievement rules own it.

#include "base/JSON.h"
#include "engine/EnumTable.h"

#include <cstdint>
#include <optional>

enum class RestrictionType : std::int32_t {
    Carriage = 0,
    Crossing = 1,
    Hub = 2,
    Line = 3,
    Locomotive = 4,
    Loop = 5,
    Station = 6
};

enum class RestrictionScope : std::int32_t { Global = 0, Line = 1, Train = 2, Square = 3, Crossing = 4 };

template <> struct EnumInfo<RestrictionType> {
    static constexpr bool isFlags = false;
    static constexpr EnumEntry<RestrictionType> entries[] = {
        {RestrictionType::Carriage, "Carriage"}, {RestrictionType::Crossing, "Crossing"},
        {RestrictionType::Hub, "Hub"},           {RestrictionType::Line, "Line"},
        {RestrictionType::Locomotive, "Locomotive"}, {RestrictionType::Loop, "Loop"},
        {RestrictionType::Station, "Station"}};
};

template <> struct EnumInfo<RestrictionScope> {
    static constexpr bool isFlags = false;
    static constexpr EnumEntry<RestrictionScope> entries[] = {{RestrictionScope::Global, "Global"},
                                                              {RestrictionScope::Line, "Line"},
                                                              {RestrictionScope::Train, "Train"},
                                                              {RestrictionScope::Square, "Square"},
                                                              {RestrictionScope::Crossing, "Crossing"}};
};

class AchievementRestrictionDefinition {
public:
    // -1 for either bound: none.
    AchievementRestrictionDefinition(RestrictionType restrictionType, RestrictionScope restrictionScope, int maximum)
        : type(restrictionType), scope(restrictionScope), maximumCount(maximum) {}
    AchievementRestrictionDefinition(RestrictionType restrictionType, RestrictionScope restrictionScope, int minimum,
                                     int maximum)
        : type(restrictionType), scope(restrictionScope), minimumCount(minimum), maximumCount(maximum) {}

    // One entry of an achievement's "restrictions": "type" (a type's name, required), "scope" (a scope's name;
    // absent: Global), "min" and "max" (absent: -1). None when the type or scope names nothing; may raise
    // JSON::Error for a bound beyond 32 bits (the achievement's reader catches it).
    static std::optional<AchievementRestrictionDefinition> FromJSON(const JSON::Dictionary& json);

    RestrictionType Type() const { return type; }
    RestrictionScope Scope() const { return scope; }
    int Minimum() const { return minimumCount; }
    int Maximum() const { return maximumCount; }
    // Whether a game whose count went as low as `gameMinimum` and as high as `gameMaximum` kept to it.
    bool IsMet(int gameMinimum, int gameMaximum) const {
        return !(maximumCount != -1 && gameMaximum > maximumCount) && !(minimumCount != -1 && gameMinimum < minimumCount);
    }

private:
    AchievementRestrictionDefinition() = default;

    RestrictionType type = RestrictionType::Carriage;
    RestrictionScope scope = RestrictionScope::Global;
    int minimumCount = -1;
    int maximumCount = -1;
};
