#pragma once
// The single place where the fixed shapes of the game are built and kept. Each shape is built once and shared by
// every sprite that shows it. This holds the unit shapes and the reference arc; the station, passenger, railcar,
// timer and icon shapes join it with their own work.

#include <memory>

class FGeo;
class FPath;

class GeoFactory {
public:
    static GeoFactory& Instance();

    // After Constants::CIRCLE_RESOLUTION changed: rebuilds the reference arc only; shapes built before keep theirs.
    void HandleResolutionChanged();

    const std::shared_ptr<FGeo>& UnitCircleTiny();
    const std::shared_ptr<FGeo>& UnitCircleSmall();
    const std::shared_ptr<FGeo>& UnitCircle();
    const std::shared_ptr<FGeo>& UnitCircleLarge();
    const std::shared_ptr<FGeo>& UnitRing();
    const std::shared_ptr<FGeo>& UnitSquare();
    // The unit circle from its top point clockwise, CIRCLE_RESOLUTION points, no closing point.
    const FPath& UnitCirclePath() const { return *unitCirclePath; }

private:
    GeoFactory();
    void BuildReferenceGeometry();

    std::shared_ptr<FGeo> unitCircleTiny;
    std::shared_ptr<FGeo> unitCircleSmall;
    std::shared_ptr<FGeo> unitCircle;
    std::shared_ptr<FGeo> unitCircleLarge;
    std::shared_ptr<FGeo> unitRing;
    std::shared_ptr<FGeo> unitSquare;
    std::unique_ptr<FPath> unitCirclePath;
};
