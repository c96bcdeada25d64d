/*
 * Builds the city and overlay stages, registers the partitions each one draws in, and keeps their
 * ids for the code that creates sprites. The city stage is filled first, and the partitions that
 * both stages have reuse the ids it received, so one id works on either stage. The constructor
 * also makes the scene the current one and registers both stages with the framework, and the
 * destructor undoes this. Mask use is set across a fixed group of city partitions.
 */
#include "framework/Scene.h"

#include "framework/Corvane.h"
#include "framework/FRenderer.h"
#include "framework/FStage.h"

// These names are what the renderers receive in AddPartition; the rest of the scene works with the
// ids that come back.
const char* const Scene::MaskPartitionName = "mask";
const char* const Scene::BackgroundPartitionName = "background";
const char* const Scene::ObstaclePartitionName = "obstacle";
const char* const Scene::CustomObstacleEdgePartitionName = "obstacleEdge";
const char* const Scene::GridMaskPartitionName = "gridMask";
const char* const Scene::GridPartitionName = "grid";
const char* const Scene::DynamicLinePartitionName = "dynamicLine";
const char* const Scene::StaticLinePartitionName = "staticLine";
const char* const Scene::TrainPartitionName = "train";
const char* const Scene::PeepTrainPartitionName = "peepTrain";
const char* const Scene::LineErrorCirclePartitionName = "lineErrorCircle";
const char* const Scene::DanglingLinePartitionName = "danglingLine";
const char* const Scene::TerminatorPartitionName = "terminator";
const char* const Scene::LineErrorBarPartitionName = "lineErrorBar";
const char* const Scene::TimerPartitionName = "timer";
const char* const Scene::StationWarningPartitionName = "stationWarning";
const char* const Scene::StationHighlightPartitionName = "stationHighlight";
const char* const Scene::PeepShoutPartitionName = "peepShout";
const char* const Scene::PeepPartitionName = "peep";
const char* const Scene::StationPartitionName = "station";
const char* const Scene::MenuBackgroundPartitionName = "menuBackground";
const char* const Scene::MenuShadowPartitionName = "menuShadow";
const char* const Scene::VCRPartitionName = "vcr";
const char* const Scene::SubMenuGeoPartitionName = "subMenuGeo";
const char* const Scene::SubMenuDetailPartitionName = "subMenuDetail";
const char* const Scene::MenuGeoPartitionName = "menuGeo";
const char* const Scene::StaticMenuGeoPartitionName = "staticMenuGeo";
const char* const Scene::PreviewObstaclePartitionName = "previewObstacle";
const char* const Scene::PreviewLinePartitionName = "previewLine";
const char* const Scene::PreviewStationPartitionName = "previewStation";
const char* const Scene::MenuDetailPartitionName = "menuDetail";
const char* const Scene::TipTargetPartitionName = "tipTarget";
const char* const Scene::PointerPartitionName = "pointer";
const char* const Scene::AssetPartitionName = "asset";
const char* const Scene::VignettePartitionName = "vignette";
const char* const Scene::TintPartitionName = "tint";
const char* const Scene::EffectPartitionName = "effect";
const char* const Scene::DebugPartitionName = "debug";

// Null before the first scene is made and after the current one is destroyed, so users such as
// PostFx test it.
Scene* Scene::current = nullptr;

// The newest scene becomes the current one, even while an older one still exists.
Scene::Scene() : cityStage(std::make_unique<FStage>("city")), overlayStage(std::make_unique<FStage>("overlay")) {
    current = this;
    if (Corvane::instance) {
        Corvane::instance->AddStage(cityStage.get());
    }
    // Ties a partition's name to the member that holds its id, so one loop can register the
    // partition and fill the member.
    struct Row {
        const char* name;
        int* id;
        bool dynamic;
    };
    // The rows are registered in the order written. A new partition needs its row here, and one in
    // SetCityMaskUse too if the city's mask is to apply to it.
    const Row city[] = {
        {MaskPartitionName, &mask, false},
        {BackgroundPartitionName, &background, false},
        {ObstaclePartitionName, &obstacle, false},
        {CustomObstacleEdgePartitionName, &obstacleEdge, false},
        {GridMaskPartitionName, &gridMask, false},
        {GridPartitionName, &grid, false},
        {DynamicLinePartitionName, &dynamicLine, true},
        {StaticLinePartitionName, &staticLine, false},
        {TrainPartitionName, &train, true},
        {PeepTrainPartitionName, &peepTrain, true},
        {LineErrorCirclePartitionName, &lineErrorCircle, true},
        {DanglingLinePartitionName, &danglingLine, true},
        {TerminatorPartitionName, &terminator, true},
        {LineErrorBarPartitionName, &lineErrorBar, true},
        {TimerPartitionName, &timer, true},
        {StationWarningPartitionName, &stationWarning, true},
        {StationHighlightPartitionName, &stationHighlight, true},
        {PeepShoutPartitionName, &peepShout, true},
        {PeepPartitionName, &peep, false},
        {StationPartitionName, &station, false},
        {MenuBackgroundPartitionName, &menuBackground, true},
        {MenuShadowPartitionName, &menuShadow, true},
        {VCRPartitionName, &vcr, true},
        {SubMenuGeoPartitionName, &subMenuGeo, true},
        {SubMenuDetailPartitionName, &subMenuDetail, true},
        {MenuGeoPartitionName, &menuGeo, true},
        {StaticMenuGeoPartitionName, &staticMenuGeo, false},
        {PreviewObstaclePartitionName, &previewObstacle, false},
        {PreviewLinePartitionName, &previewLine, false},
        {PreviewStationPartitionName, &previewStation, false},
        {MenuDetailPartitionName, &menuDetail, true},
        {TipTargetPartitionName, &tipTarget, true},
        {PointerPartitionName, &pointer, true},
        {AssetPartitionName, &asset, true},
    };
    // Passing -1 asks for no particular id; the one returned goes through the row's pointer into
    // the member.
    FRenderer& cityRenderer = cityStage->renderer();
    for (const Row& row : city) {
        *row.id = cityRenderer.AddPartition(row.name, row.dynamic, -1);
    }
    // Both stages have a debug partition under the same name, but each keeps its own id and the
    // two are not shared.
    cityDebug = cityRenderer.AddPartition(DebugPartitionName, true, -1);

    if (Corvane::instance) {
        Corvane::instance->AddStage(overlayStage.get());
    }
    FRenderer& overlayRenderer = overlayStage->renderer();
    // Nine partitions that exist on both stages, with the same dynamic flags as in the city table.
    // A mismatch would make the same partition behave differently from stage to stage.
    const Row shared[] = {
        {MenuBackgroundPartitionName, &menuBackground, true},
        {MenuShadowPartitionName, &menuShadow, true},
        {VCRPartitionName, &vcr, true},
        {SubMenuGeoPartitionName, &subMenuGeo, true},
        {SubMenuDetailPartitionName, &subMenuDetail, true},
        {MenuGeoPartitionName, &menuGeo, true},
        {StaticMenuGeoPartitionName, &staticMenuGeo, false},
        {MenuDetailPartitionName, &menuDetail, true},
        {PointerPartitionName, &pointer, true},
    };
    for (const Row& row : shared) {
        // Here the id is passed in rather than stored, so this loop must run after the city loop
        // has filled the members.
        overlayRenderer.AddPartition(row.name, row.dynamic, *row.id);
    }
    // These three exist on the overlay alone. PostFx builds its sprites with them, so their ids
    // mean nothing to the city stage.
    vignette = overlayRenderer.AddPartition(VignettePartitionName, false, -1);
    tint = overlayRenderer.AddPartition(TintPartitionName, false, -1);
    effect = overlayRenderer.AddPartition(EffectPartitionName, false, -1);
    overlayDebug = overlayRenderer.AddPartition(DebugPartitionName, true, -1);
}

void Scene::SetCityMaskUse(int layer, MaskUse use) {
    FRenderer& renderer = cityStage->renderer();
    // Leaves out the mask partition itself, the nine partitions shared with the overlay, and the
    // debug one; the other 24 city partitions all get the same use for the layer.
    for (int id : {background,   obstacle,        obstacleEdge,   gridMask,         grid,         dynamicLine,
                   staticLine,   train,           peepTrain,      lineErrorCircle,  danglingLine, terminator,
                   lineErrorBar, timer,           stationWarning, stationHighlight, peepShout,    peep,
                   station,      previewObstacle, previewLine,    previewStation,   tipTarget,    asset}) {
        // An id without a partition is skipped, and the rest are still set.
        if (FRenderPartition* partition = renderer.Partition(id)) {
            partition->SetMaskUse(layer, use);
        }
    }
}

MaskUse Scene::CityMaskUse(int layer) const {
    // The background answers for the whole group, which holds as long as mask use is changed
    // through SetCityMaskUse. If it is missing the answer is None.
    FRenderPartition* partition = cityStage->renderer().Partition(background);
    return partition ? partition->MaskUseFor(layer) : MaskUse::None;
}

Scene::~Scene() {
    // Clears the pointer only if it is still this scene: when a new scene is built before the old
    // one is destroyed, the new one stays current.
    if (current == this) {
        current = nullptr;
    }
    if (Corvane::instance) {
        // The framework was given raw pointers, so both stages are withdrawn before the members
        // that own them are destroyed, in the reverse of the order they were added.
        Corvane::instance->RemoveStage(overlayStage.get());
        Corvane::instance->RemoveStage(cityStage.get());
    }
}
