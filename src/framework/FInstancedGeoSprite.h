#pragma once
// A node that draws a shared FGeo as its own instance, with its position, scale, alpha (0..255) and colours. It
// keeps the geometry alive; drawing it is the renderer's.

#include "engine/Color.h"
#include "engine/LifeToken.h"
#include "engine/Vector2.h"

#include <memory>

class FGeo;

class FInstancedGeoSprite {
public:
    FInstancedGeoSprite(std::shared_ptr<FGeo> geometry, int partition, int layerIndex)
        : geo(std::move(geometry)), partitionId(partition), layer(layerIndex) {}

    void SetPosition(Vector2 value) { position = value; }
    void SetPosition(float px, float py) { position = {px, py}; }
    Vector2 GetPosition() const { return position; }
    float scale = 1.0f;
    float rotation = 0.0f;
    int alpha = 255;
    bool isVisible = true;
    Color32 color{255, 255, 255, 255};
    Color32 secondaryColor{255, 255, 255, 255};

    const std::shared_ptr<FGeo>& Geo() const { return geo; }
    int PartitionId() const { return partitionId; }
    int Layer() const { return layer; }
    LifeWatch Watch() const { return life.Watch(); }

private:
    std::shared_ptr<FGeo> geo;
    int partitionId;
    int layer;
    Vector2 position;
    LifeToken life;
};
