#pragma once
// The kinds of music module a loadout declares, and the operations every module offers.

#include "engine/EnumTable.h"

#include <cstdint>

enum class AudioModuleType : std::int32_t {
    None = 0,
    SimpleSound = 1,
    SimpleLoop = 2,
    Metronome = 3,
    Accompaniment = 4,
    TrainArrives = 5,
    TrainEngine = 6,
    PeepImpatient = 7,
    LineLoop = 8,
    LineCreated = 9,
    StationAdded = 10,
    StationCountdown = 11,
    Arpeggio = 12,
    Beat = 13,
    MenuLine = 14,
};

template <> struct EnumInfo<AudioModuleType> {
    static constexpr bool isFlags = false;
    static constexpr EnumEntry<AudioModuleType> entries[] = {
        {AudioModuleType::None, "None"},
        {AudioModuleType::SimpleSound, "SimpleSound"},
        {AudioModuleType::SimpleLoop, "SimpleLoop"},
        {AudioModuleType::Metronome, "Metronome"},
        {AudioModuleType::Accompaniment, "Accompaniment"},
        {AudioModuleType::TrainArrives, "TrainArrives"},
        {AudioModuleType::TrainEngine, "TrainEngine"},
        {AudioModuleType::PeepImpatient, "PeepImpatient"},
        {AudioModuleType::LineLoop, "LineLoop"},
        {AudioModuleType::LineCreated, "LineCreated"},
        {AudioModuleType::StationAdded, "StationAdded"},
        {AudioModuleType::StationCountdown, "StationCountdown"},
        {AudioModuleType::Arpeggio, "Arpeggio"},
        {AudioModuleType::Beat, "Beat"},
        {AudioModuleType::MenuLine, "MenuLine"},
    };
};

class AudioEnvironment;

// A running module of an active loadout. Main thread only.
class IAudioModule {
public:
    virtual ~IAudioModule() = default;
    virtual void Activate(AudioEnvironment* environment) = 0; // may be null: a loadout activated on its own
    virtual void Deactivate() = 0;
    virtual void Pause() = 0;
    virtual void Reset() = 0;
    virtual void UpdateModule() = 0;
};
