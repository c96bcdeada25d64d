/*
 * Gives sound events a 64-bit type in which each kind except None owns one bit, together with a
 * mask test and a table of names. HasAnyOf compares an event's kind with a filter's mask bit by
 * bit, and the table pairs the same values with their text. A kind is therefore written down
 * twice, in the enum and in the table, and both need the same edit.
 */
#pragma once
// What an audio event reports: one bit per kind, so that filters select several kinds with one mask. Kinds
// from Pulse up need the full 64 bits.

#include "engine/EnumTable.h"

#include <cstdint>

// Bits 0 to 42 are taken without a gap, so the next new kind gets 43. Reusing a bit would make two
// kinds look the same to every mask, and renumbering changes the meaning of masks kept as plain
// numbers.
enum class AudioEventType : std::uint64_t {
    // Has no bit: as a mask it selects nothing, and as an event's kind it matches no mask.
    None = 0,
    StationSpawn = 1ull << 0,
    StationCountdown = 1ull << 1,
    // This and the next two are 4, 8 and 16, so a filter for all three is 28.
    TrainStopping = 1ull << 2,
    TrainArrives = 1ull << 3,
    TrainDeparts = 1ull << 4,
    LineChanged = 1ull << 5,
    PeepAppears = 1ull << 6,
    PeepArrives = 1ull << 7,
    PeepEmbarks = 1ull << 8,
    PeepImpatient = 1ull << 9,
    ScoreMilestone = 1ull << 10,
    ClockEveryHour = 1ull << 11,
    CityStart = 1ull << 12,
    ClockStart = 1ull << 13,
    WeekStart = 1ull << 14,
    StationMutate = 1ull << 15,
    AssetDragged = 1ull << 16,
    AssetReleased = 1ull << 17,
    AssetOver = 1ull << 18,
    AssetOut = 1ull << 19,
    RailcarPlaced = 1ull << 20,
    RailcarDisappears = 1ull << 21,
    RailcarStarts = 1ull << 22,
    InterchangePlaced = 1ull << 23,
    UserInterface = 1ull << 24,
    TextMessageShown = 1ull << 25,
    GameOver = 1ull << 26,
    GameRestart = 1ull << 27,
    GameContinue = 1ull << 28,
    StationWarning = 1ull << 29,
    TimeScaleChanged = 1ull << 30,
    // Its value is 2147483648, one more than a signed 32-bit integer can hold, so a mask with this
    // bit must not pass through an int.
    LineError = 1ull << 31,
    // The ull suffix matters from here on: shifting a 32-bit 1 by 32 or more places is undefined.
    Pulse = 1ull << 32,
    NewAsset = 1ull << 33,
    TipTouchDown = 1ull << 34,
    TipTouchUp = 1ull << 35,
    LineOpened = 1ull << 36,
    LineClosed = 1ull << 37,
    StartGame = 1ull << 38,
    AnchoredArrow = 1ull << 39,
    EditStation = 1ull << 40,
    RadialMenuIn = 1ull << 41,
    RadialMenuOut = 1ull << 42,
};

QUELMIR_FLAGS(AudioEventType)

constexpr bool HasAnyOf(AudioEventType a, AudioEventType mask) {
    // One shared bit is enough: TrainArrives (8) against a mask of 28 gives 8, so true, while
    // LineChanged (32) against it gives 0, so false.
    return (static_cast<std::uint64_t>(a) & static_cast<std::uint64_t>(mask)) != 0;
}

// Has to be declared before the first use that would instantiate the general template for this
// type.
template <> struct EnumInfo<AudioEventType> {
    static constexpr bool isFlags = true;
    // Rows follow the enum's order and repeat each enumerator's spelling. Nothing here checks
    // that, so a forgotten row still compiles.
    static constexpr EnumEntry<AudioEventType> entries[] = {
        {AudioEventType::None, "None"},
        {AudioEventType::StationSpawn, "StationSpawn"},
        {AudioEventType::StationCountdown, "StationCountdown"},
        {AudioEventType::TrainStopping, "TrainStopping"},
        {AudioEventType::TrainArrives, "TrainArrives"},
        {AudioEventType::TrainDeparts, "TrainDeparts"},
        {AudioEventType::LineChanged, "LineChanged"},
        {AudioEventType::PeepAppears, "PeepAppears"},
        {AudioEventType::PeepArrives, "PeepArrives"},
        {AudioEventType::PeepEmbarks, "PeepEmbarks"},
        {AudioEventType::PeepImpatient, "PeepImpatient"},
        {AudioEventType::ScoreMilestone, "ScoreMilestone"},
        {AudioEventType::ClockEveryHour, "ClockEveryHour"},
        {AudioEventType::CityStart, "CityStart"},
        {AudioEventType::ClockStart, "ClockStart"},
        {AudioEventType::WeekStart, "WeekStart"},
        {AudioEventType::StationMutate, "StationMutate"},
        {AudioEventType::AssetDragged, "AssetDragged"},
        {AudioEventType::AssetReleased, "AssetReleased"},
        {AudioEventType::AssetOver, "AssetOver"},
        {AudioEventType::AssetOut, "AssetOut"},
        {AudioEventType::RailcarPlaced, "RailcarPlaced"},
        {AudioEventType::RailcarDisappears, "RailcarDisappears"},
        {AudioEventType::RailcarStarts, "RailcarStarts"},
        {AudioEventType::InterchangePlaced, "InterchangePlaced"},
        {AudioEventType::UserInterface, "UserInterface"},
        {AudioEventType::TextMessageShown, "TextMessageShown"},
        {AudioEventType::GameOver, "GameOver"},
        {AudioEventType::GameRestart, "GameRestart"},
        {AudioEventType::GameContinue, "GameContinue"},
        {AudioEventType::StationWarning, "StationWarning"},
        {AudioEventType::TimeScaleChanged, "TimeScaleChanged"},
        {AudioEventType::LineError, "LineError"},
        {AudioEventType::Pulse, "Pulse"},
        {AudioEventType::NewAsset, "NewAsset"},
        {AudioEventType::TipTouchDown, "TipTouchDown"},
        {AudioEventType::TipTouchUp, "TipTouchUp"},
        {AudioEventType::LineOpened, "LineOpened"},
        {AudioEventType::LineClosed, "LineClosed"},
        {AudioEventType::StartGame, "StartGame"},
        {AudioEventType::AnchoredArrow, "AnchoredArrow"},
        {AudioEventType::EditStation, "EditStation"},
        {AudioEventType::RadialMenuIn, "RadialMenuIn"},
        {AudioEventType::RadialMenuOut, "RadialMenuOut"},
    };
};
