#pragma once
// The drawing of a group of passengers (a station's queue, a car's riders): one batch of textured quads from the
// baked "passengers" texture, a slot a place of the container, written from each passenger's plain drawing
// values (node place and rotation, shape scale, colour and alpha, shape), and the shout bursts of the passengers
// shouting: an atlas sprite a place, made the first time that place shouts and kept (hidden between shouts, so
// that a shout does not rebuild the partition's quads), showing the burst frame
// the passenger asks for (Peep::ShownShoutSprite) at the passenger's node, in the passenger's colour at alpha
// 128. The node stands where the container's origin is drawn; whoever owns it places, turns and scales it.
// Slots and bursts are rewritten every Sync; steady drawing allocates nothing. Main thread only.

#include "framework/FBatchedGeo.h"

#include <array>
#include <memory>
#include <vector>

struct FAtlasElement;
class FSprite;
class PeepContainer;
class Theme;

class PeepBatchSprite : public FBatchedGeoNode {
public:
    static constexpr float QuadExtent = 11.5f;
    static constexpr const char* TextureName = "passengers";
    // The size the shout bursts are made at (GeoFactory::GetShoutSprite).
    static constexpr float ShoutSize = 49.5f;

    // `slots` quads in `partitionId`, ordered by `sortOrder` among the partition's loose layers.
    PeepBatchSprite(int slots, int partitionId, int sortOrder);
    ~PeepBatchSprite() override;
    PeepBatchSprite(const PeepBatchSprite&) = delete;
    PeepBatchSprite& operator=(const PeepBatchSprite&) = delete;

    // Writes the container's places (at most the batch's slots) into the batch and the bursts; off stage only
    // the bursts. `theme` resolves the passengers' colours (null: their day colours).
    void Sync(const PeepContainer& peeps, const Theme* theme);

    // Passengers drawn by the last Sync (not faded out).
    int DrawnCount() const { return drawn; }
    // The burst sprite of a place while it shows; null otherwise.
    const FSprite* ShoutSprite(int slot) const;
    int ShoutingCount() const;

private:
    FSprite& ShoutSpriteFor(int slot);

    int drawn = 0;
    std::vector<std::unique_ptr<FSprite>> shouts;  // by place; made on the place's first shout
    std::array<FAtlasElement*, 5> shoutElements{}; // the burst frames, looked up with the first sprite
};
