#pragma once
// Which cell of the baked "passengers" texture holds which passenger shape. The texture is a grid of
// GridSize x GridSize cells, cell 0 at the bottom left, filled row by row upwards; each cell holds one shape
// centred in it (baked by quelmir-atlasbaker). WEDGE comes before STAR here, unlike the order of the shape flags.

#include "content/StationType.h"
#include "engine/Vector2.h"

#include <array>

class PeepAtlasMapping {
public:
    static constexpr int PeepMappingsCount = 10;
    static constexpr int GridSize = 4;
    static constexpr std::array<StationType, PeepMappingsCount> Types = {
        StationType::CIRCLE, StationType::SQUARE, StationType::TRIANGLE, StationType::CROSS, StationType::DIAMOND,
        StationType::EGG,    StationType::GEM,    StationType::PENTAGON, StationType::WEDGE, StationType::STAR};

    // NONE for an index outside the list.
    static StationType GetTypeFromIndex(int index);
    // -1 for a value that has no cell.
    static int GetIndexFromType(StationType type);
    // The centre of a cell on a square canvas `canvasWidth` wide (y up from the bottom).
    static Vector2 CellCentre(int index, float canvasWidth);
    // The cell's rectangle in texture coordinates (origin bottom left): its lower-left corner; each cell is
    // 1 / GridSize wide and high.
    static Vector2 CellOrigin(int index);
};
