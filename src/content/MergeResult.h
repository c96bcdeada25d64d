#pragma once
// The outcome of merging two copies of stored progress.

#include "engine/EnumTable.h"

#include <cstdint>

enum class MergeResult : std::int32_t {
    NoChanges = 0,
    Changes = 1,
};

template <> struct EnumInfo<MergeResult> {
    static constexpr bool isFlags = false;
    static constexpr EnumEntry<MergeResult> entries[] = {
        {MergeResult::NoChanges, "NoChanges"},
        {MergeResult::Changes, "Changes"},
    };
};
