#pragma once
// What changed on a line, as its sound events report it: one bit per kind, so that a module's filter selects
// several kinds with one mask.

#include "engine/EnumTable.h"

#include <cstdint>

enum class LineChangeType : std::int32_t {
    None = 0,
    Created = 1,
    Extended = 2,
    LoopBroken = 4,
    Edited = 8,
    StationAdded = 16,
    StationRemoved = 32,
    Completed = 64,
    FailedEdit = 128,
    LinkReleased = 256,
    Mothballed = 512,
    Released = 1024,
};

QUELMIR_FLAGS(LineChangeType)

template <> struct EnumInfo<LineChangeType> {
    static constexpr bool isFlags = true;
    static constexpr EnumEntry<LineChangeType> entries[] = {
        {LineChangeType::None, "None"},
        {LineChangeType::Created, "Created"},
        {LineChangeType::Extended, "Extended"},
        {LineChangeType::LoopBroken, "LoopBroken"},
        {LineChangeType::Edited, "Edited"},
        {LineChangeType::StationAdded, "StationAdded"},
        {LineChangeType::StationRemoved, "StationRemoved"},
        {LineChangeType::Completed, "Completed"},
        {LineChangeType::FailedEdit, "FailedEdit"},
        {LineChangeType::LinkReleased, "LinkReleased"},
        {LineChangeType::Mothballed, "Mothballed"},
        {LineChangeType::Released, "Released"},
    };
};
