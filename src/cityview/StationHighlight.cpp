/*
 * Wraps an instanced ring sprite in a container that joins the given layer at construction. One
 * tween handle serves both scale animations, and Release stops the running one before it starts
 * another or detaches, so scaling in and out never compete for the container's scale.
 */
#include "cityview/StationHighlight.h"

#include "framework/FContainerExtensions.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/Scene.h"
#include "geometry/GeoFactory.h"

StationHighlight::StationHighlight(FContainer& layer, StationType type, Vector2 position, int index, Color32 lineColor)
    : lineIndex(index) {
    const Scene* scene = Scene::Current();
    const GeoFactory::StationGeo* geo = GeoFactory::Instance().GetStationGeo(type);
    ring = std::make_unique<FInstancedGeoSprite>(geo ? geo->HighlightGeo : nullptr,
                                                 scene ? scene->StationHighlightPartitionId() : -1, 0);
    ring->SetColor(lineColor);
    AddChild(ring.get());
    SetPosition(position);
    scaleTween = FContainerExtensions::ScaleIn(*this, ScaleInTime, 0.0f);
    layer.AddChild(this);
}

StationHighlight::~StationHighlight() {
    scaleTween.Stop();
    if (container()) {
        RemoveFromContainer();
    }
    // The ring belongs to a member that is destroyed before the FContainer base, so it is detached
    // here while both still exist.
    RemoveAllChildren();
}

void StationHighlight::UpdateScale(float stationScale) {
    ring->SetScale(stationScale);
}

float StationHighlight::RingScale() const {
    return ring->scaleX();
}

void StationHighlight::Release(bool tween) {
    scaleTween.Stop();
    if (!tween) {
        if (container()) {
            RemoveFromContainer();
        }
        return;
    }
    scaleTween = FContainerExtensions::ScaleOut(*this, ScaleOutTime, 0.0f);
}
