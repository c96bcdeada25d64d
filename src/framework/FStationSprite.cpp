/*
 * Fills a container with one or two sprites and moves the single one between two partitions of the
 * current scene. The owning constructors hand the bare pointers to the raw-pointer ones, so
 * children are added in one place, and the unique pointers are stored afterwards.
 */
#include "framework/FStationSprite.h"

#include "framework/FInstancedGeoSprite.h"
#include "framework/Scene.h"

FStationSprite::FStationSprite(FInstancedGeoSprite* single) : sprite(single) {
    if (sprite) {
        AddChild(sprite);
        sprite->EnableSecondaryColor();
    }
}

FStationSprite::FStationSprite(FInstancedGeoSprite* internal, FInstancedGeoSprite* outline)
    : internalSprite(internal), outlineSprite(outline) {
    if (internalSprite) {
        AddChild(internalSprite);
    }
    if (outlineSprite) {
        AddChild(outlineSprite);
    }
}

bool FStationSprite::IsTipTarget() const {
    const Scene* scene = Scene::Current();
    return sprite && scene && sprite->partitionId() == scene->TipTargetPartitionId();
}

// Without a single sprite or a current scene the request is dropped, not remembered, so it has to
// be made again once both exist.
void FStationSprite::SetIsTipTarget(bool value) {
    const Scene* scene = Scene::Current();
    if (!sprite || !scene) {
        return;
    }
    sprite->SetPartitionId(value ? scene->TipTargetPartitionId() : scene->StationPartitionId());
}

// `single` still owns the sprite while the delegated constructor adds it; ownership moves only in
// the body.
FStationSprite::FStationSprite(std::unique_ptr<FInstancedGeoSprite> single) : FStationSprite(single.get()) {
    owned[0] = std::move(single);
}

FStationSprite::FStationSprite(std::unique_ptr<FInstancedGeoSprite> internal,
                               std::unique_ptr<FInstancedGeoSprite> outline)
    : FStationSprite(internal.get(), outline.get()) {
    owned[0] = std::move(internal);
    owned[1] = std::move(outline);
}

FStationSprite::~FStationSprite() {
    // The owned sprites leave this container while it is still whole.
    RemoveAllChildren();
}
