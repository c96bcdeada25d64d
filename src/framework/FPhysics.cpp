/*
 * Sets up the single physics world with its scale, and copies a body's position, and optionally
 * its rotation, to a linked node.
 */
#include "framework/FPhysics.h"

#include "base/Debug.h"
#include "framework/FNode.h"

FPWorld& FPWorld::Create(float metersToPointsRatio) {
    // Replaces any earlier world, so references from a previous Create must not be kept.
    instance.reset(new FPWorld());
    Init(metersToPointsRatio);
    return *instance;
}

void FPWorld::Init(float metersToPointsRatio) {
    FPhysics::METERS_TO_POINTS = metersToPointsRatio;
    // The ratio must not be zero; 50 gives 0.02 here.
    FPhysics::POINTS_TO_METERS = 1.0f / metersToPointsRatio;
}

void FPNodeLink::Init(FNode* node, bool shouldLinkRotation) {
    linked = node;
    linkRotation = shouldLinkRotation;
}

void FPNodeLink::Update() {
    if (!linked) {
        Veldra::Debug::Log("FPNodeLink: {0} has no node to move.", body->name);
        return;
    }
    const Vector3& p = useLocalPosition ? body->localPosition : body->position;
    linked->SetPosition(p.x * FPhysics::METERS_TO_POINTS, p.y * FPhysics::METERS_TO_POINTS);
    if (linkRotation) {
        linked->SetRotation(-body->rotationZ);
    }
}
