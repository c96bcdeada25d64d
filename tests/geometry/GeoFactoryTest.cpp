#include "geometry/GeoFactory.h"

#include "app/Constants.h"
#include "geometry/FGeo.h"
#include "geometry/FPath.h"

#include <gtest/gtest.h>

TEST(GeoFactory, ResolutionChangeRebuildsOnlyTheReferenceArc) {
    const int saved = Constants::CIRCLE_RESOLUTION;
    Constants::CIRCLE_RESOLUTION = 32;
    GeoFactory& factory = GeoFactory::Instance();
    EXPECT_EQ(&factory, &GeoFactory::Instance());
    factory.HandleResolutionChanged();
    const int arcPoints = factory.UnitCirclePath().count();
    EXPECT_GE(arcPoints, 32);
    EXPECT_LE(arcPoints, 33);
    const auto circle = factory.UnitCircle();
    const std::size_t circleVertices = circle->vertices().size();
    EXPECT_GT(circleVertices, 0u);

    Constants::CIRCLE_RESOLUTION = 64;
    factory.HandleResolutionChanged();
    EXPECT_NEAR(factory.UnitCirclePath().count(), 2 * arcPoints, 1);
    EXPECT_EQ(factory.UnitCircle(), circle);
    EXPECT_EQ(factory.UnitCircle()->vertices().size(), circleVertices);
    EXPECT_FLOAT_EQ(factory.UnitCirclePath().GetPoint(0).y, 1.0f); // from the top point, clockwise
    EXPECT_GT(factory.UnitCirclePath().GetPoint(1).x, 0.0f);
    Constants::CIRCLE_RESOLUTION = saved;
}
