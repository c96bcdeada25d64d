#pragma once
// The game's two drawing stages, "city" and "overlay", and their named draw partitions. Draw order is decided by
// partitions (added in painter's order), not by the container tree: every drawable names its partition by id.
// The overlay's interface partitions reuse the city stage's ids, so an interface node's id is valid in either
// stage; its own partitions continue from 33. Needs a running framework (Corvane::instance).

#include "engine/GraphicsDevice.h"

#include <memory>
#include <string>

class FStage;

class Scene {
public:
    static const char* const MaskPartitionName;
    static const char* const BackgroundPartitionName;
    static const char* const ObstaclePartitionName;
    static const char* const CustomObstacleEdgePartitionName;
    static const char* const GridMaskPartitionName;
    static const char* const GridPartitionName;
    static const char* const DynamicLinePartitionName;
    static const char* const StaticLinePartitionName;
    static const char* const TrainPartitionName;
    static const char* const PeepTrainPartitionName;
    static const char* const LineErrorCirclePartitionName;
    static const char* const DanglingLinePartitionName;
    static const char* const TerminatorPartitionName;
    static const char* const LineErrorBarPartitionName;
    static const char* const TimerPartitionName;
    static const char* const StationWarningPartitionName;
    static const char* const StationHighlightPartitionName;
    static const char* const PeepShoutPartitionName;
    static const char* const PeepPartitionName;
    static const char* const StationPartitionName;
    static const char* const MenuBackgroundPartitionName;
    static const char* const MenuShadowPartitionName;
    static const char* const VCRPartitionName;
    static const char* const SubMenuGeoPartitionName;
    static const char* const SubMenuDetailPartitionName;
    static const char* const MenuGeoPartitionName;
    static const char* const StaticMenuGeoPartitionName;
    static const char* const PreviewObstaclePartitionName;
    static const char* const PreviewLinePartitionName;
    static const char* const PreviewStationPartitionName;
    static const char* const MenuDetailPartitionName;
    static const char* const TipTargetPartitionName;
    static const char* const PointerPartitionName;
    static const char* const AssetPartitionName;
    static const char* const VignettePartitionName;
    static const char* const TintPartitionName;
    static const char* const EffectPartitionName;
    static const char* const DebugPartitionName;

    Scene();
    ~Scene();
    // The game's scene (the newest one made, null once it goes): where shapes handed out without a
    // partition argument find theirs.
    static Scene* Current() { return current; }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    FStage& CityStage() const { return *cityStage; }
    FStage& OverlayStage() const { return *overlayStage; }

    int MaskPartitionId() const { return mask; }
    int BackgroundPartitionId() const { return background; }
    int ObstaclePartitionId() const { return obstacle; }
    int CustomObstacleEdgePartitionId() const { return obstacleEdge; }
    int GridMaskPartitionId() const { return gridMask; }
    int GridPartitionId() const { return grid; }
    int DynamicLinePartitionId() const { return dynamicLine; }
    int StaticLinePartitionId() const { return staticLine; }
    int TrainPartitionId() const { return train; }
    int PeepTrainPartitionId() const { return peepTrain; }
    int LineErrorCirclePartitionId() const { return lineErrorCircle; }
    int DanglingLinePartitionId() const { return danglingLine; }
    int TerminatorPartitionId() const { return terminator; }
    int LineErrorBarPartitionId() const { return lineErrorBar; }
    int TimerPartitionId() const { return timer; }
    int StationWarningPartitionId() const { return stationWarning; }
    int StationHighlightPartitionId() const { return stationHighlight; }
    int PeepShoutPartitionId() const { return peepShout; }
    int PeepPartitionId() const { return peep; }
    int StationPartitionId() const { return station; }
    int MenuBackgroundPartitionId() const { return menuBackground; }
    int MenuShadowPartitionId() const { return menuShadow; }
    int VCRPartitionId() const { return vcr; }
    int SubMenuGeoPartitionId() const { return subMenuGeo; }
    int SubMenuDetailPartitionId() const { return subMenuDetail; }
    int MenuGeoPartitionId() const { return menuGeo; }
    int StaticMenuGeoPartitionId() const { return staticMenuGeo; }
    int PreviewObstaclePartitionId() const { return previewObstacle; }
    int PreviewLinePartitionId() const { return previewLine; }
    int PreviewStationPartitionId() const { return previewStation; }
    int MenuDetailPartitionId() const { return menuDetail; }
    int TipTargetPartitionId() const { return tipTarget; }
    int PointerPartitionId() const { return pointer; }
    int AssetPartitionId() const { return asset; }
    int VignettePartitionId() const { return vignette; }
    int TintPartitionId() const { return tint; }
    int EffectPartitionId() const { return effect; }
    // The debug views' partitions (the views themselves come with the developer views).
    int CityDebugPartitionId() const { return cityDebug; }
    int OverlayDebugPartitionId() const { return overlayDebug; }

    // How a city drawn on sprite layer `layer` meets that layer's stencil masks (FRenderPartition::SetMaskUse):
    // every partition of the city stage that holds a city's drawing (not the interface's partitions, which the
    // overlay shares, and not the debug view) takes `use`. Inside keeps a replay's city within its view's mask.
    void SetCityMaskUse(int layer, MaskUse use);
    MaskUse CityMaskUse(int layer) const;

private:
    static Scene* current;
    std::unique_ptr<FStage> cityStage;
    std::unique_ptr<FStage> overlayStage;
    int mask = -1, background = -1, obstacle = -1, obstacleEdge = -1, gridMask = -1, grid = -1, dynamicLine = -1,
        staticLine = -1, train = -1, peepTrain = -1, lineErrorCircle = -1, danglingLine = -1, terminator = -1,
        lineErrorBar = -1, timer = -1, stationWarning = -1, stationHighlight = -1, peepShout = -1, peep = -1,
        station = -1, menuBackground = -1, menuShadow = -1, vcr = -1, subMenuGeo = -1, subMenuDetail = -1, menuGeo = -1,
        staticMenuGeo = -1, previewObstacle = -1, previewLine = -1, previewStation = -1, menuDetail = -1,
        tipTarget = -1, pointer = -1, asset = -1, vignette = -1, tint = -1, effect = -1, cityDebug = -1,
        overlayDebug = -1;
};
