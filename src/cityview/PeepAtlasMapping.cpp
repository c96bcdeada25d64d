/*
 * Translates between passenger shapes and their cells by searching one ordered table, and turns a
 * cell number into a place on the canvas or in the texture.
 */
#include "cityview/PeepAtlasMapping.h"

StationType PeepAtlasMapping::GetTypeFromIndex(int index) {
    if (index < 0 || index >= PeepMappingsCount) {
        return StationType::NONE;
    }
    return Types[static_cast<std::size_t>(index)];
}

int PeepAtlasMapping::GetIndexFromType(StationType type) {
    for (int i = 0; i < PeepMappingsCount; ++i) {
        if (Types[static_cast<std::size_t>(i)] == type) {
            return i;
        }
    }
    return -1;
}

Vector2 PeepAtlasMapping::CellCentre(int index, float canvasWidth) {
    const float cell = canvasWidth / static_cast<float>(GridSize);
    // Remainder gives the column, quotient the row: cell 6 on a 1024 canvas is column 2, row 1,
    // centred at (640, 384).
    return {cell * (0.5f + static_cast<float>(index % GridSize)), cell * (0.5f + static_cast<float>(index / GridSize))};
}

Vector2 PeepAtlasMapping::CellOrigin(int index) {
    const float cell = 1.0f / static_cast<float>(GridSize);
    return {cell * static_cast<float>(index % GridSize), cell * static_cast<float>(index / GridSize)};
}
