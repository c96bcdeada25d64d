/*
 * Brings a car's scene node up to date from plain values passed in by the caller. Sync places the
 * node and then makes, restyles, attaches or detaches the two bodies; SyncRiders does the like for
 * the rider batch. The unique_ptr members own the sprites, while the node is handed only raw
 * pointers to them.
 */
#include "simulation/network/RailcarSprite.h"

#include "framework/FInstancedGeoSprite.h"
#include "geometry/GeoFactory.h"
#include "simulation/PeepBatchSprite.h"
#include "simulation/PeepContainer.h"
#include "simulation/network/Railcar.h"

#include <algorithm>

RailcarSprite::RailcarSprite(FContainer* layer, AssetType carKind, int carCapacity, int partition)
    : kind(carKind), capacity(carCapacity), partitionId(partition) {
    if (layer) {
        layer->AddChild(this);
    }
}

RailcarSprite::~RailcarSprite() {
    // Runs before the members are destroyed, so the node lets go of the sprites while they still
    // exist.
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
        // Also reached when the body is already a child but something else stands first, such as
        // riders added earlier.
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

void RailcarSprite::SyncRiders(const PeepContainer& peeps, const Theme* theme, Vector2 at, int sortOrder) {
    // Made again only when the car's place among the trains or its room changes.
    const int slots = std::max(1, peeps.Capacity());
    // With room for 6, a capacity of 4 keeps the batch and 8 replaces it; a capacity of 0 still
    // asks for one slot.
    if (riders && (ridersSortOrder != sortOrder || riders->Instances() < slots)) {
        RemoveChild(riders.get());
        riders.reset();
    }
    if (!riders) {
        riders = std::make_unique<PeepBatchSprite>(slots, partitionId, sortOrder);
        ridersSortOrder = sortOrder;
        AddChild(riders.get());
    }
    riders->SetPosition(at);
    riders->SetScale(peeps.Scale());
    riders->Sync(peeps, theme);
}
