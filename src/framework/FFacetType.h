#pragma once
// The renderer's facet kinds: what a run of indices of a geometry groups into one drawn facet.

#include "engine/EnumTable.h"

enum class FFacetType : int { Triangle = 0, Quad = 1 };

// 3 for Triangle, 4 for Quad.
constexpr int VerticesPerFacet(FFacetType type) {
    return type == FFacetType::Quad ? 4 : 3;
}

template <> struct EnumInfo<FFacetType> {
    static constexpr bool isFlags = false;
    static constexpr EnumEntry<FFacetType> entries[] = {{FFacetType::Triangle, "Triangle"}, {FFacetType::Quad, "Quad"}};
};
