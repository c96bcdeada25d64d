/*
 * Fixes the number of each in-game screen slot and pairs the values with their names for the enum
 * helpers.
 */
#pragma once
// The in-game screen slots. Slots 6 and 8 stay empty; Count is the number of slots.

#include "engine/EnumTable.h"

#include <cstdint>

enum class GameScreen : std::int32_t {
    // Lies outside the slots 0 to 11, so rule it out before using a value as an index.
    None = -1,
    Pause = 0,
    GameOver = 1,
    NewAsset = 2,
    Photo = 3,
    Movie = 4,
    Statistics = 5,
    Sigil = 7,
    FAQ = 9,
    Achievement = 10,
    CompletedChallenge = 11,
    // One past the highest slot, 11 + 1, so an array of this size has room for the unused slots
    // too.
    Count = 12,
};

template <> struct EnumInfo<GameScreen> {
    static constexpr bool isFlags = false;
    static constexpr EnumEntry<GameScreen> entries[] = {
        {GameScreen::None, "None"},
        {GameScreen::Pause, "Pause"},
        {GameScreen::GameOver, "GameOver"},
        {GameScreen::NewAsset, "NewAsset"},
        {GameScreen::Photo, "Photo"},
        {GameScreen::Movie, "Movie"},
        {GameScreen::Statistics, "Statistics"},
        {GameScreen::Sigil, "Sigil"},
        {GameScreen::FAQ, "FAQ"},
        {GameScreen::Achievement, "Achievement"},
        {GameScreen::CompletedChallenge, "CompletedChallenge"},
        {GameScreen::Count, "Count"},
    };
};
