#include "geometry/GeoFactory.h"

#include "geometry/FGeo.h"
#include "geometry/FPath.h"
#include "geometry/FSolidBrush.h"

#include <numbers>

namespace {

// Cached shapes are frozen before they are stored.
std::shared_ptr<FGeo> Built(std::shared_ptr<FGeo> geo) {
    if (geo) {
        geo->Build();
    }
    return geo;
}

std::shared_ptr<FGeo> FilledCircle(float resolutionScale) {
    FPath path(true);
    path.AddCircle(Vector2::Zero(), 1.0f, resolutionScale);
    return Built(path.Fill(FFillType::TriangleFanMidpoint, std::nullopt, true));
}

} // namespace

GeoFactory& GeoFactory::Instance() {
    static GeoFactory factory;
    return factory;
}

GeoFactory::GeoFactory() {
    BuildReferenceGeometry();
}

void GeoFactory::BuildReferenceGeometry() {
    unitCirclePath = std::make_unique<FPath>(true);
    unitCirclePath->AddArc(Vector2::Zero(), 1.0f, std::numbers::pi_v<float> / 2.0f, -2.0f * std::numbers::pi_v<float>,
                           true, 1.0f);
}

void GeoFactory::HandleResolutionChanged() {
    BuildReferenceGeometry();
}

const std::shared_ptr<FGeo>& GeoFactory::UnitCircleTiny() {
    if (!unitCircleTiny) {
        unitCircleTiny = FilledCircle(0.5f);
    }
    return unitCircleTiny;
}

const std::shared_ptr<FGeo>& GeoFactory::UnitCircleSmall() {
    if (!unitCircleSmall) {
        unitCircleSmall = FilledCircle(1.0f);
    }
    return unitCircleSmall;
}

const std::shared_ptr<FGeo>& GeoFactory::UnitCircle() {
    if (!unitCircle) {
        unitCircle = FilledCircle(2.0f);
    }
    return unitCircle;
}

const std::shared_ptr<FGeo>& GeoFactory::UnitCircleLarge() {
    if (!unitCircleLarge) {
        unitCircleLarge = FilledCircle(3.0f);
    }
    return unitCircleLarge;
}

const std::shared_ptr<FGeo>& GeoFactory::UnitRing() {
    if (!unitRing) {
        FPath path(true);
        path.AddCircle(Vector2::Zero(), 1.0f, 3.0f);
        unitRing = Built(
            path.Stroke(FSolidBrush(0.05f, -1.0f, -1.0f), FStrokePosition::INNER, true, 0.0f, std::nullopt, true));
    }
    return unitRing;
}

const std::shared_ptr<FGeo>& GeoFactory::UnitSquare() {
    if (!unitSquare) {
        FPath path(true);
        path.AddPoint({-1.0f, -1.0f});
        path.AddPoint({-1.0f, 1.0f});
        path.AddPoint({1.0f, 1.0f});
        path.AddPoint({1.0f, -1.0f});
        unitSquare = Built(path.Fill(FFillType::TriangleFanMidpoint, std::nullopt, true));
    }
    return unitSquare;
}
