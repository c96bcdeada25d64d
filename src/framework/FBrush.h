#pragma once
// A brush turns a path into a band of triangles along it (FPath::Stroke hands paths to it).

#include "engine/EnumTable.h"

#include <memory>

class FGeo;
class FPath;

// Where the band lies relative to the path.
enum class FStrokePosition : int { INNER = 0, OUTER = 1, CENTER = 2 };

template <> struct EnumInfo<FStrokePosition> {
    static constexpr bool isFlags = false;
    static constexpr EnumEntry<FStrokePosition> entries[] = {
        {FStrokePosition::INNER, "INNER"}, {FStrokePosition::OUTER, "OUTER"}, {FStrokePosition::CENTER, "CENTER"}};
};

class FBrush {
public:
    virtual ~FBrush() = default;

    // A Triangle geometry still being built, or nothing when there is nothing to draw. `previouslyStrokedLength`
    // is the distance along the whole stroke at which this path starts (for fades that carry over).
    virtual std::shared_ptr<FGeo> Stroke(const FPath& path, FStrokePosition strokePosition, bool addAlphaFringe,
                                         bool indexGeo, float previouslyStrokedLength) const = 0;

    // The offsets (e1, e2) of the band's two sides from the path for a band of `width`.
    static void GetOffsets(FStrokePosition position, float width, float& e1, float& e2);
};
