#pragma once
// The life of a railcar: running, waiting to be placed, and taken out of service (a mothballed locomotive marks
// a defunct train).

#include "engine/EnumTable.h"

#include <cstdint>

enum class RailcarState : std::int32_t { ACTIVE = 0, PENDING = 1, MOTHBALLED = 2 };

template <> struct EnumInfo<RailcarState> {
    static constexpr bool isFlags = false;
    static constexpr EnumEntry<RailcarState> entries[] = {
        {RailcarState::ACTIVE, "ACTIVE"}, {RailcarState::PENDING, "PENDING"}, {RailcarState::MOTHBALLED, "MOTHBALLED"}};
};
