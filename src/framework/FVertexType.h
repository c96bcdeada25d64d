/*
 * Gives each channel its own bit, so that one value can hold a set of them, and lists their names
 * for the enum table.
 */
#pragma once
// Which per-vertex channels a geometry carries.

#include "engine/EnumTable.h"

enum class FVertexType : int { POSITION = 1, NORMAL = 2, ALPHA = 4 };

// POSITION | ALPHA is 1 | 4 = 5, a valid value although no enumerator has it.
constexpr FVertexType operator|(FVertexType a, FVertexType b) {
    return static_cast<FVertexType>(static_cast<int>(a) | static_cast<int>(b));
}

// Every channel: what builders pass.
inline constexpr FVertexType AllVertexChannels = FVertexType::POSITION | FVertexType::NORMAL | FVertexType::ALPHA;

template <> struct EnumInfo<FVertexType> {
    static constexpr bool isFlags = true;
    static constexpr EnumEntry<FVertexType> entries[] = {
        {FVertexType::POSITION, "POSITION"}, {FVertexType::NORMAL, "NORMAL"}, {FVertexType::ALPHA, "ALPHA"}};
};
