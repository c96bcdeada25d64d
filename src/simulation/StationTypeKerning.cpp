// Passenger shapes that fit closely sit closer together in a station's queue.

#include "content/StationType.h"

namespace {

// An unordered pair of shapes with its spacing change; a negative one draws the two closer.
struct KerningPair {
    StationType first;
    StationType second;
    float adjustment;
};

// Each pair stands here once, in one order, because the lookup tries both. The first match wins,
// so a second row for the same two shapes would never be reached.
constexpr KerningPair kerningPairs[] = {
    {StationType::CIRCLE, StationType::TRIANGLE, -0.1f},    {StationType::CIRCLE, StationType::CROSS, -0.05f},
    {StationType::TRIANGLE, StationType::CROSS, -0.1f},     {StationType::TRIANGLE, StationType::DIAMOND, -0.12f},
    {StationType::TRIANGLE, StationType::PENTAGON, -0.15f}, {StationType::TRIANGLE, StationType::STAR, -0.15f},
    {StationType::TRIANGLE, StationType::WEDGE, -0.1f},     {StationType::SQUARE, StationType::CROSS, -0.05f},
    {StationType::DIAMOND, StationType::CROSS, -0.04f},     {StationType::PENTAGON, StationType::CROSS, -0.04f},
    {StationType::STAR, StationType::DIAMOND, -0.05f},      {StationType::WEDGE, StationType::DIAMOND, -0.05f},
    {StationType::WEDGE, StationType::PENTAGON, -0.05f},    {StationType::WEDGE, StationType::STAR, -0.05f},
    {StationType::WEDGE, StationType::CROSS, -0.02f},
};

} // namespace

// CROSS beside CIRCLE finds the CIRCLE, CROSS row and gives -0.05, as the reverse order does. Two
// equal shapes have no row and get 0.
float StationTypes::GetKerning(StationType left, StationType right) {
    for (const KerningPair& pair : kerningPairs) {
        if ((pair.first == left && pair.second == right) || (pair.first == right && pair.second == left)) {
            return pair.adjustment;
        }
    }
    return 0.0f;
}
