#pragma once
// One limit an achievement puts on what the player may build: how many of a kind, counted over the whole
// network or per line. Lines count their own assets against it; the achievement rules own it.

#include <cstdint>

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

class AchievementRestrictionDefinition {
public:
    AchievementRestrictionDefinition(RestrictionType restrictionType, RestrictionScope restrictionScope, int maximum)
        : type(restrictionType), scope(restrictionScope), maximumCount(maximum) {}

    RestrictionType Type() const { return type; }
    RestrictionScope Scope() const { return scope; }
    int Maximum() const { return maximumCount; }

private:
    RestrictionType type;
    RestrictionScope scope;
    int maximumCount;
};
