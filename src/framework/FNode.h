#pragma once
// A node of the scene graph: a 2D transform (position in points, scale, rotation in degrees clockwise on
// screen), an alpha 0..255 that multiplies down the tree, and a visibility flag. Setters only mark what changed
// and request a redraw up the tree; the stage's redraw pass recomputes depth, matrices and alpha where asked.
// Enablers attach the node to the framework's signals and touch dispatch exactly while it is on a stage.
//
// Nodes are owned by whoever created them; a container only links its children. A node leaves its container
// when it is destroyed.

#include "engine/LifeToken.h"
#include "engine/Signal.h"
#include "engine/Vector2.h"
#include "framework/FMatrix.h"
#include "framework/FTouch.h"

#include <functional>
#include <memory>
#include <vector>

class FContainer;
class FStage;
class FNode;

// The attachments of a node. Kinds are compared exactly when enablers are removed by kind.
class FNodeEnabler {
public:
    enum class Kind {
        EarlyUpdate,
        Update,
        LateUpdate,
        FixedUpdate,
        Resize,
        OrientationChange,
        SingleTouch,
        MultiTouch
    };

    explicit FNodeEnabler(Kind k) : kind(k) {}
    virtual ~FNodeEnabler() = default;
    virtual void Connect() {}
    virtual void Disconnect() {}
    Kind GetKind() const { return kind; }

private:
    Kind kind;
};

class FNode {
public:
    FNode();
    virtual ~FNode();
    FNode(const FNode&) = delete;
    FNode& operator=(const FNode&) = delete;

    // Transform and appearance: a setter given the current value does nothing.
    float x() const { return _x; }
    float y() const { return _y; }
    float scaleX() const { return _scaleX; }
    float scaleY() const { return _scaleY; }
    float rotation() const { return _rotation; }
    void SetX(float value);
    void SetY(float value);
    virtual void SetScaleX(float value);
    virtual void SetScaleY(float value);
    void SetRotation(float value);
    void SetPosition(float px, float py);
    void SetPosition(Vector2 value) { SetPosition(value.x, value.y); }
    Vector2 GetPosition() const { return {_x, _y}; }
    float scale() const { return _scaleX; }
    void SetScale(float value);
    Vector2 rotationOrigin() const { return _rotationOrigin; }
    void SetRotationOrigin(Vector2 value);
    int alpha() const { return _alpha; }
    void SetAlpha(int value); // clamped to 0..255
    bool isVisible() const { return _isVisible; }
    void SetIsVisible(bool value);
    bool IsAncestryVisible() const;
    float worldScale() const;

    int concatenatedAlpha() const { return _concatenatedAlpha; }
    int depth() const { return _depth; }
    FContainer* container() const { return _container; }
    FStage* stage() const { return _stage; }
    void SetStage(FStage* value) { _stage = value; }
    bool isMatrixDirty() const { return _isMatrixDirty; }
    bool isAlphaDirty() const { return _isAlphaDirty; }
    bool isOnStage() const { return _isOnStage; }
    FNode* previous() const { return _previous; }
    FNode* next() const { return _next; }

    // The frame pass.
    virtual void HandleAddedToStage();
    virtual void HandleRemovedFromStage();
    virtual void UpdateDepthMatrixAlpha(bool shouldForceDirty, bool shouldUpdateDepth, bool shouldUpdateAlpha);
    virtual void Redraw(bool shouldForceDirty, bool shouldUpdateDepth, bool shouldUpdateAlpha);
    bool NeedsRedraw() const { return _needsRedraw; }
    // False does nothing; true flags this node and its containers up to the first already flagged.
    virtual void SetNeedsRedraw(bool value);
    virtual void ReserveFacets() {}
    virtual void HandleAddedToContainer(FContainer* container);
    virtual void HandleRemovedFromContainer();

    virtual const FMatrix& matrix();
    virtual const FMatrix& concatenatedMatrix();
    virtual void HandleMatrixUpdated() {}
    virtual const FMatrix& inverseConcatenatedMatrix();
    virtual const FMatrix& screenConcatenatedMatrix();
    virtual const FMatrix& screenInverseConcatenatedMatrix();

    void RemoveFromContainer();
    void MoveToFront();
    void MoveToBack();

    // Conversions (each brings the matrices up to date first).
    void UpdateMatrix();
    Vector2 LocalToStage(Vector2 v);
    Vector2 StageToLocal(Vector2 v);
    Vector2 LocalToGlobal(Vector2 v);
    Vector2 GlobalToLocal(Vector2 v);
    Vector2 LocalToScreen(Vector2 v);
    Vector2 ScreenToLocal(Vector2 p);
    Vector2 OtherToLocal(FNode& other, Vector2 v);
    Vector2 LocalToOther(Vector2 v, FNode& other);
    Vector2 GetLocalMousePosition();
    Vector2 GetLocalTouchPosition(const FTouch& touch) { return GlobalToLocal(touch.position); }
    void RotateAroundPointRelative(Vector2 localPoint, float relativeDegrees);
    void RotateAroundPointAbsolute(Vector2 localPoint, float absoluteDegrees);
    void ScaleAroundPointRelative(Vector2 localPoint, float relativeScaleX, float relativeScaleY);
    void ScaleAroundPointAbsolute(Vector2 localPoint, float absoluteScaleX, float absoluteScaleY);

    // Listening: each replaces any enabler of its kind.
    void ListenForEarlyUpdate(std::function<void()> callback);
    void ListenForUpdate(std::function<void()> callback);
    void ListenForLateUpdate(std::function<void()> callback);
    void ListenForFixedUpdate(std::function<void()> callback);
    void ListenForResize(std::function<void(bool)> callback);
    void ListenForOrientationChange(std::function<void()> callback);
    void RemoveListenForEarlyUpdate() { RemoveEnablersOfKind(FNodeEnabler::Kind::EarlyUpdate); }
    void RemoveListenForUpdate() { RemoveEnablersOfKind(FNodeEnabler::Kind::Update); }
    void RemoveListenForLateUpdate() { RemoveEnablersOfKind(FNodeEnabler::Kind::LateUpdate); }
    void RemoveListenForFixedUpdate() { RemoveEnablersOfKind(FNodeEnabler::Kind::FixedUpdate); }
    void RemoveListenForResize() { RemoveEnablersOfKind(FNodeEnabler::Kind::Resize); }
    void RemoveListenForOrientationChange() { RemoveEnablersOfKind(FNodeEnabler::Kind::OrientationChange); }
    // The node must implement FSingleTouchableInterface / FMultiTouchableInterface, else CorvaneException.
    void EnableSingleTouch();
    void EnableMultiTouch();
    void DisableSingleTouch() { RemoveEnablersOfKind(FNodeEnabler::Kind::SingleTouch); }
    void DisableMultiTouch() { RemoveEnablersOfKind(FNodeEnabler::Kind::MultiTouch); }
    void AddEnabler(std::unique_ptr<FNodeEnabler> enabler);
    void RemoveEnabler(FNodeEnabler* enabler);
    void RemoveEnablersOfKind(FNodeEnabler::Kind kind);
    int EnablerCount() const { return static_cast<int>(_enablers.size()); }

    // For nodes that are touch targets: their depth.
    int NodeTouchPriority() const { return _depth; }
    // Tweens and delayed work watch the node through this; it dies with the node.
    LifeWatch Watch() const { return life.Watch(); }

    void* data = nullptr; // free for the game's use

protected:
    friend class FContainer;
    friend class FStage;

    void BuildLocalMatrix();
    void EnsureSpecialMatrices();
    void ComputeSpecialMatrices();

    FNode* _previous = nullptr;
    FNode* _next = nullptr;
    float _x = 0.0f;
    float _y = 0.0f;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    float _rotation = 0.0f;
    Vector2 _rotationOrigin;
    bool _isMatrixDirty = false;
    bool _needsRedraw = false;
    FContainer* _container = nullptr;
    FMatrix _matrix;
    FMatrix _concatenatedMatrix;
    struct SpecialMatrices {
        FMatrix inverseConcatenated;
        FMatrix screenConcatenated;
        FMatrix screenInverseConcatenated;
    };
    std::unique_ptr<SpecialMatrices> _special; // created on first request
    bool _needsSpecialMatrices = false;
    int _alpha = 255;
    int _concatenatedAlpha = 255;
    bool _isAlphaDirty = false;
    bool _isOnStage = false;
    int _depth = 0;
    FStage* _stage = nullptr;
    bool _isVisible = true;
    int _visibleAlpha = 255;
    std::vector<std::unique_ptr<FNodeEnabler>> _enablers;
    LifeToken life;
};
