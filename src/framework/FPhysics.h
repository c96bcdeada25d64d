#pragma once
// The framework's physics support: the ratio between framework points and physics metres, a world object that
// fixes it, and a link that makes a node follow a body of the physics. The game itself uses no physics; the
// polygon toolkit for collision meshes is in framework/FPPolygon.h.

#include "engine/Vector2.h"
#include "engine/Vector3.h"

#include <memory>
#include <string>

class FNode;

class FPhysics {
public:
    static constexpr float DEFAULT_Z_THICKNESS = 1.0f;
    // Set by FPWorld; 0 until a world exists.
    static inline float METERS_TO_POINTS = 0.0f;
    static inline float POINTS_TO_METERS = 0.0f;
};

// The physics world's root object ("FPWorld Root"); one instance at a time.
class FPWorld {
public:
    static constexpr const char* RootName = "FPWorld Root";

    // Makes the world, keeps it as the instance (replacing an earlier one) and sets both ratios.
    static FPWorld& Create(float metersToPointsRatio);
    // Only the two ratios.
    static void Init(float metersToPointsRatio);
    // Null before Create.
    static FPWorld* Instance() { return instance.get(); }
    // Drops the instance (the ratios stay).
    static void Destroy() { instance.reset(); }
    const std::string& Name() const { return name; }

private:
    FPWorld() = default;
    static inline std::unique_ptr<FPWorld> instance;
    std::string name = RootName;
};

// Where a physics body stands: its world and local positions in metres and its turn about z in degrees
// (counter-clockwise).
struct FPBody {
    std::string name;
    Vector3 position;
    Vector3 localPosition;
    float rotationZ = 0.0f;
};

// Copies a body's place onto a node every frame (Update): position x METERS_TO_POINTS into x and y, and, when
// linked, the turn with its sign reversed (a node turns clockwise). Without a node it logs a line naming the body.
class FPNodeLink {
public:
    explicit FPNodeLink(const FPBody& followed) : body(&followed) {}
    void Init(FNode* node, bool shouldLinkRotation);
    FNode* node() const { return linked; }
    void SetNode(FNode* value) { linked = value; }
    bool shouldLinkRotation() const { return linkRotation; }
    void SetShouldLinkRotation(bool value) { linkRotation = value; }
    bool shouldUseLocalPosition() const { return useLocalPosition; }
    void SetShouldUseLocalPosition(bool value) { useLocalPosition = value; }
    void Update();

private:
    const FPBody* body;      // owned by the physics, outlives the link
    FNode* linked = nullptr; // owned by its creator
    bool linkRotation = false;
    bool useLocalPosition = false;
};
