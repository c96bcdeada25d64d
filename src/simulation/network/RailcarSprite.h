#pragma once
// What a car looks like on screen: a node in the city's train layer at the car's centre, turned with it and
// scaled as it scales in and out, holding the car's body (an instanced sprite of the shape factory's car of the
// train's kind and capacity, so every car of a kind shares one mesh and draws in the train partition) and, for
// the rectangular locomotive kinds, the pointed body shown while the game is paused. It copies the car's plain
// drawing values (Railcar::Body, DirectionalBody, Position, Rotation, Scale) each frame; a value that did not
// change costs nothing. The car's riders are drawn in it as one batch of the passengers' quads (PeepBatchSprite,
// in the train partition just above the car's body), the container's origin at the car's RidersPosition and at
// the container's scale. Main thread only.

#include "content/AssetType.h"
#include "framework/FContainer.h"

#include <memory>

class FInstancedGeoSprite;
class PeepBatchSprite;
class PeepContainer;
class Theme;
struct RailcarBody;

class RailcarSprite : public FContainer {
public:
    // Added to `layer` (none: not added); the bodies are made on the first Sync that finds them.
    RailcarSprite(FContainer* layer, AssetType kind, int capacity, int partitionId);
    ~RailcarSprite() override;
    RailcarSprite(const RailcarSprite&) = delete;
    RailcarSprite& operator=(const RailcarSprite&) = delete;

    // Takes the car's drawing values. `scale` is the car's own (scale in and out), the bodies' the train's
    // selection scale.
    void Sync(const RailcarBody& body, const RailcarBody& directional, Vector2 position, float rotation, float scale);
    // Takes the riders' places, shapes and colours; `at` is the container's origin in the car, `sortOrder` the
    // riders' place among the partition's layers (below the body's: drawn after it).
    void SyncRiders(const PeepContainer& riders, const Theme* theme, Vector2 at, int sortOrder);

    const FInstancedGeoSprite* BodySprite() const { return body.get(); }
    const FInstancedGeoSprite* DirectionalSprite() const { return directionalBody.get(); }
    // Null until the first SyncRiders.
    const PeepBatchSprite* Riders() const { return riders.get(); }

private:
    void SyncBody(std::unique_ptr<FInstancedGeoSprite>& sprite, const RailcarBody& values, bool directional);

    AssetType kind;
    int capacity;
    int partitionId;
    std::unique_ptr<FInstancedGeoSprite> body;
    std::unique_ptr<FInstancedGeoSprite> directionalBody;
    std::unique_ptr<PeepBatchSprite> riders;
    int ridersSortOrder = 0;
};
