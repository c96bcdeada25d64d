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

void FStationSprite::SetIsTipTarget(bool value) {
    const Scene* scene = Scene::Current();
    if (!sprite || !scene) {
        return;
    }
    sprite->SetPartitionId(value ? scene->TipTargetPartitionId() : scene->StationPartitionId());
}
