#pragma once
// The small container that shows a station's shape: either one instanced sprite of the two-colour geometry
// (outline in its colour, inside in its secondary colour) or, for previews, the inside and the outline as two
// sprites (inside first). Built from raw pointers it only shows them; built from owned sprites (the shape
// factory's) it keeps them and they go with it.

#include "framework/FContainer.h"

#include <memory>

class FInstancedGeoSprite;

class FStationSprite : public FContainer {
public:
    // Adds it as the only child and switches its secondary colour on.
    explicit FStationSprite(FInstancedGeoSprite* sprite);
    FStationSprite(FInstancedGeoSprite* internalSprite, FInstancedGeoSprite* outlineSprite);
    explicit FStationSprite(std::unique_ptr<FInstancedGeoSprite> sprite);
    FStationSprite(std::unique_ptr<FInstancedGeoSprite> internalSprite,
                   std::unique_ptr<FInstancedGeoSprite> outlineSprite);
    ~FStationSprite() override;

    FInstancedGeoSprite* Sprite() const { return sprite; }
    FInstancedGeoSprite* InternalSprite() const { return internalSprite; }
    FInstancedGeoSprite* OutlineSprite() const { return outlineSprite; }
    void SetSprite(FInstancedGeoSprite* value) { sprite = value; }
    void SetInternalSprite(FInstancedGeoSprite* value) { internalSprite = value; }
    void SetOutlineSprite(FInstancedGeoSprite* value) { outlineSprite = value; }

    // Whether the single sprite draws in the scene's tip-target partition (above the tip bubbles) instead of
    // the station partition. False without a single sprite or a scene.
    bool IsTipTarget() const;
    void SetIsTipTarget(bool value);

private:
    FInstancedGeoSprite* sprite = nullptr;
    FInstancedGeoSprite* internalSprite = nullptr;
    FInstancedGeoSprite* outlineSprite = nullptr;
    std::unique_ptr<FInstancedGeoSprite> owned[2];
};
