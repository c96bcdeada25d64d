/*
 * Gives each kind of audio event its own bit, so that several can be combined in one value and
 * tested separately, and pairs each kind with its name in a table.
 */
#pragma once
// The kinds of audio event that the simulation raises on the audio hub (64-bit flags; the hub's listeners
// filter on them). Only the kinds the simulation raises are listed.

#include "engine/EnumTable.h"

#include <cstdint>

// A new kind needs a single bit that is still free. The list is not in strict numeric order:
// StationWarning is bit 29 but stands after TimeScaleChanged, bit 30.
enum class AudioEventType : std::int64_t {
    None = 0,
    StationSpawn = 1,
    StationCountdown = 2,
    PeepAppears = 64,
    PeepImpatient = 512,
    ScoreMilestone = 1024,
    ClockEveryHour = 2048,
    CityStart = 4096,
    ClockStart = 8192,
    StationMutate = 32768,
    InterchangePlaced = 8388608,
    GameOver = 0x4000000,
    GameRestart = 0x8000000,
    TimeScaleChanged = 0x40000000,
    StationWarning = 536870912,
    // Bit 33, beyond the reach of a 32-bit integer, so the 64-bit underlying type is required.
    NewAsset = 0x200000000,
};
QUELMIR_FLAGS(AudioEventType)

template <> struct EnumInfo<AudioEventType> {
    static constexpr bool isFlags = true;
    // Kept by hand beside the enum, so a kind added above needs its own row here.
    static constexpr EnumEntry<AudioEventType> entries[] = {
        {AudioEventType::None, "None"},
        {AudioEventType::StationSpawn, "StationSpawn"},
        {AudioEventType::StationCountdown, "StationCountdown"},
        {AudioEventType::PeepAppears, "PeepAppears"},
        {AudioEventType::PeepImpatient, "PeepImpatient"},
        {AudioEventType::ScoreMilestone, "ScoreMilestone"},
        {AudioEventType::ClockEveryHour, "ClockEveryHour"},
        {AudioEventType::CityStart, "CityStart"},
        {AudioEventType::ClockStart, "ClockStart"},
        {AudioEventType::StationMutate, "StationMutate"},
        {AudioEventType::InterchangePlaced, "InterchangePlaced"},
        {AudioEventType::GameOver, "GameOver"},
        {AudioEventType::GameRestart, "GameRestart"},
        {AudioEventType::TimeScaleChanged, "TimeScaleChanged"},
        {AudioEventType::StationWarning, "StationWarning"},
        {AudioEventType::NewAsset, "NewAsset"},
    };
};
