#include "simulation/network/RailcarSprite.h"

#include "framework/FInstancedGeoSprite.h"
#include "geometry/GeoFactory.h"
#include "simulation/network/Railcar.h"

RailcarSprite::RailcarSprite(FContainer* layer, AssetType carKind, int carCapacity, int partition)
    : kind(carKind), capacity(carCapacity), partitionId(partition) {
    if (layer) {
        layer->AddChild(this);
    }
}

RailcarSprite::~RailcarSprite() {
    RemoveAllChildren();
}

void RailcarSprite::SyncBody(std::unique_ptr<FInstancedGeoSprite>& sprite, const RailcarBody& values,
                             bool directional) {
    if (!values.exists) {
        return;
    }
    if (!sprite) {
        sprite = GeoFactory::Instance().GetRailcarSprite(values.color, kind, capacity, directional, partitionId, 0);
    }
    if (sprite->SortOrder() != values.sortOrder) {
        sprite->SetSortOrder(values.sortOrder);
    }
    sprite->SetColor(values.color);
    sprite->SetScale(values.scale);
    // The body shown is the container's first child.
    if (values.shown && (sprite->container() != this || firstChild() != sprite.get())) {
        AddChildAtStart(sprite.get());
    } else if (!values.shown && sprite->container() == this) {
        RemoveChild(sprite.get());
    }
}

void RailcarSprite::Sync(const RailcarBody& bodyValues, const RailcarBody& directional, Vector2 position,
                         float rotation, float scale) {
    SetPosition(position);
    SetRotation(rotation);
    SetScale(scale);
    SyncBody(body, bodyValues, false);
    SyncBody(directionalBody, directional, true);
}
