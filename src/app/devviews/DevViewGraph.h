#pragma once
// A small developer graph: blue axes (left and bottom) around a width x height box centred on the node, and one
// red curve of the last values given, spread over `maxPoints` places from the left edge. Main thread only.

#include "framework/FContainer.h"

#include <memory>
#include <vector>

class FGeoSprite;

class DevViewGraph : public FContainer {
public:
    DevViewGraph(int partitionId, float width, float height);
    ~DevViewGraph() override;

    // The last `maxPoints` values; `min` or `max` of -1 take the smallest or largest of them. Fewer than two values
    // draw no curve. Values outside min..max are held to the box; equal bounds draw a flat line through the middle.
    void SetData(const std::vector<float>& values, int maxPoints, float min, float max);
    void Clear();
    bool HasCurve() const { return sprite != nullptr; }
    // The curve's points as drawn (tests).
    const std::vector<Vector2>& CurvePoints() const { return points; }

private:
    int partitionId;
    float width;
    float height;
    std::unique_ptr<FGeoSprite> axes;
    std::unique_ptr<FGeoSprite> sprite;
    std::vector<Vector2> points;
};
