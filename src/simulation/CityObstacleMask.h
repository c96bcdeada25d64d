#pragma once
// A city's obstacles as its grid's obstacle mask sees them (CityGrid::GenerateObstacleMask): for the span of
// one picture, every city layer but the obstacles', the city's background grid and the obstacles the picture
// leaves out are hidden, and the view stands at the definition's end zoom - 0.05 with no offset; EndObstacleImage
// puts back what was changed (the obstacles shown before, in their order). The sandbox's editing grid is given one over
// its game's city and view.

#include "cityview/ObstacleMaskSource.h"

#include <vector>

class City;
class CityView;
class FNode;
class Obstacle;

class CityObstacleMask final : public IObstacleMaskSource {
public:
    // Both must outlive it.
    CityObstacleMask(City& city, CityView& view);

    void BeginObstacleImage(bool exclusivelyInvertedObstacles) override;
    void EndObstacleImage() override;
    Rect ObstacleMaskArea() const override;

    float MaskZoom() const;

private:
    City& city;
    CityView& view;
    std::vector<FNode*> hiddenNodes;
    std::vector<Obstacle*> shownObstacles; // before BeginObstacleImage, in the city's order
    float zoom = 1.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    bool isDrawing = false;
};
