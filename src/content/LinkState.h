#pragma once
// The life of a link: drawn but loose, waiting for an edit to commit, running, and taken out of service.

#include "engine/EnumTable.h"

#include <cstdint>

enum class LinkState : std::int32_t {
    DANGLING = 1,
    PENDING = 2,
    ACTIVE = 4, // counts as running
    MOTHBALLED = 8,
    CONCRETE = 6, // PENDING or ACTIVE
    LIVE = 12,    // ACTIVE or MOTHBALLED
};
QUELMIR_FLAGS(LinkState)

template <> struct EnumInfo<LinkState> {
    static constexpr bool isFlags = true;
    static constexpr EnumEntry<LinkState> entries[] = {
        {LinkState::DANGLING, "DANGLING"},     {LinkState::PENDING, "PENDING"},   {LinkState::ACTIVE, "ACTIVE"},
        {LinkState::MOTHBALLED, "MOTHBALLED"}, {LinkState::CONCRETE, "CONCRETE"}, {LinkState::LIVE, "LIVE"},
    };
};

// A state that a single link can be in (one of the four single flags).
constexpr bool IsValidLinkState(std::int64_t raw) {
    return raw == 1 || raw == 2 || raw == 4 || raw == 8;
}
