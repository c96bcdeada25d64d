#pragma once
// The game modes. The first four are the ones a player can choose and index per-mode lists.

#include "engine/EnumTable.h"

#include <cstdint>

enum class GameMode : std::int32_t {
    CLASSIC = 0,
    ZEN = 1,
    EXTREME = 2,
    SANDBOX = 3,
    PLAYABLE_COUNT = 4,
    FAQ = 5, // the demonstration games of the in-game help pages
};

template <> struct EnumInfo<GameMode> {
    static constexpr bool isFlags = false;
    static constexpr EnumEntry<GameMode> entries[] = {
        {GameMode::CLASSIC, "CLASSIC"},
        {GameMode::ZEN, "ZEN"},
        {GameMode::EXTREME, "EXTREME"},
        {GameMode::SANDBOX, "SANDBOX"},
        {GameMode::PLAYABLE_COUNT, "PLAYABLE_COUNT"},
        {GameMode::FAQ, "FAQ"},
    };
};
