#pragma once
// The stages and draw partitions of the game's scene. Partition ids are handed out in a fixed order.

class Scene {
public:
    Scene();

    int BackgroundPartitionId() const { return 0; }
    int ObstaclePartitionId() const { return 1; }
    int CustomObstacleEdgePartitionId() const { return 2; }
    int PreviewObstaclePartitionId() const { return 3; }
    int PeepPartitionId() const { return 4; }
    int StationPartitionId() const { return 5; }
    int StationWarningPartitionId() const { return 6; }
    int PreviewStationPartitionId() const { return 7; }
    int TimerPartitionId() const { return 8; }
    int PointerPartitionId() const { return 9; }
};
