#pragma once
// The emblem of the sigil screen: a black drawing inside a circular frame (three rings joined by bent strokes, a
// few arcs, stroke ends cut off by the frame) over a white square, the whole at 0.3 of its picture size. The
// picture runs from about -600 to 656 across and -621 to 647 up in its own units. Main thread only.

#include "framework/FContainer.h"

#include <memory>

class FGeo;
class FGeoSprite;
class FInstancedGeoSprite;

class SigilEmblem : public FContainer {
public:
    static constexpr float SCALE = 0.3f;

    SigilEmblem();
    ~SigilEmblem() override;

    // The drawing's mesh, in picture units; the same for every emblem.
    static const std::shared_ptr<FGeo>& Drawing();

    const FGeoSprite& Picture() const { return *picture; }
    const FInstancedGeoSprite& Backing() const { return *backing; }

private:
    std::unique_ptr<FInstancedGeoSprite> backing;
    std::unique_ptr<FGeoSprite> picture;
};
