/*
 * Keeps a node's transform, alpha and attachments in step with its containers and stage. Setters
 * store a value and raise a dirty flag; the work is done later, when Redraw calls
 * UpdateDepthMatrixAlpha, or at once when a coordinate conversion calls UpdateMatrix. Both combine
 * the local matrix with the container's concatenated one, so the container has to be current
 * first. Enablers stay in the node's list and follow _isOnStage, which HandleAddedToStage and
 * HandleRemovedFromStage switch.
 */
#include "framework/FNode.h"

#include "engine/Engine.h"
#include "framework/Corvane.h"
#include "framework/FContainer.h"
#include "framework/FStage.h"
#include "framework/FTouchManager.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float DegreesToRadians = 3.14159265358979f / 180.0f;

// Ties a callback to the signal its kind selects. The callback is kept here, so the same enabler
// can connect again when the node returns to a stage.
class SignalEnabler final : public FNodeEnabler {
public:
    SignalEnabler(Kind k, std::function<void()> cb) : FNodeEnabler(k), callback(std::move(cb)) {}
    void Connect() override {
        Corvane* c = Corvane::instance;
        if (!c) {
            return;
        }
        switch (GetKind()) {
        case Kind::EarlyUpdate:
            connection = c->SignalEarlyUpdate.Connect(callback);
            break;
        case Kind::Update:
            connection = c->SignalUpdate.Connect(callback);
            break;
        case Kind::LateUpdate:
            connection = c->SignalLateUpdate.Connect(callback);
            break;
        case Kind::FixedUpdate:
            connection = c->SignalFixedUpdate.Connect(callback);
            break;
        default:
            if (Corvane::screen) {
                connection = Corvane::screen->SignalOrientationChange.Connect(callback);
            }
            break;
        }
    }
    void Disconnect() override { connection.Disconnect(); }

private:
    std::function<void()> callback;
    Connection connection;
};

class ResizeEnabler final : public FNodeEnabler {
public:
    explicit ResizeEnabler(std::function<void(bool)> cb) : FNodeEnabler(Kind::Resize), callback(std::move(cb)) {}
    void Connect() override {
        if (Corvane::screen) {
            connection = Corvane::screen->SignalResize.Connect(callback);
        }
    }
    void Disconnect() override { connection.Disconnect(); }

private:
    std::function<void(bool)> callback;
    Connection connection;
};

class SingleTouchEnabler final : public FNodeEnabler {
public:
    explicit SingleTouchEnabler(FSingleTouchableInterface* t)
        : FNodeEnabler(Kind::SingleTouch), target(t), captured(t) {}
    void Connect() override {
        if (Corvane::touchManager) {
            Corvane::touchManager->AddSingleTouchTarget(target);
        }
    }
    void Disconnect() override {
        if (Corvane::touchManager) {
            // The node may be half destroyed here: remove by the pointer taken while it was whole.
            Corvane::touchManager->RemoveCapturedTarget(captured);
        }
    }

private:
    FSingleTouchableInterface* target;
    FCapturedTouchableInterface* captured;
};

class MultiTouchEnabler final : public FNodeEnabler {
public:
    explicit MultiTouchEnabler(FMultiTouchableInterface* t) : FNodeEnabler(Kind::MultiTouch), target(t) {}
    void Connect() override {
        if (Corvane::touchManager) {
            Corvane::touchManager->AddMultiTouchTarget(target);
        }
    }
    void Disconnect() override {
        if (Corvane::touchManager) {
            Corvane::touchManager->RemoveMultiTouchTarget(target);
        }
    }

private:
    FMultiTouchableInterface* target;
};

} // namespace

FNode::FNode() = default;

// A contained node leaves through its container. One on stage without a container has its enablers
// disconnected here, before the vector destroys them.
FNode::~FNode() {
    if (_container) {
        RemoveFromContainer();
    } else if (_isOnStage) {
        for (auto& e : _enablers) {
            e->Disconnect();
        }
    }
}

void FNode::SetX(float value) {
    if (value != _x) {
        _x = value;
        _isMatrixDirty = true;
        SetNeedsRedraw(true);
    }
}

void FNode::SetY(float value) {
    if (value != _y) {
        _y = value;
        _isMatrixDirty = true;
        SetNeedsRedraw(true);
    }
}

void FNode::SetScaleX(float value) {
    if (value != _scaleX) {
        _scaleX = value;
        _isMatrixDirty = true;
        SetNeedsRedraw(true);
    }
}

void FNode::SetScaleY(float value) {
    if (value != _scaleY) {
        _scaleY = value;
        _isMatrixDirty = true;
        SetNeedsRedraw(true);
    }
}

void FNode::SetScale(float value) {
    // Both through the plain node setters: a stage refuses its per-axis setters but scales uniformly.
    FNode::SetScaleX(value);
    FNode::SetScaleY(value);
}

void FNode::SetRotation(float value) {
    if (value != _rotation) {
        _rotation = value;
        _isMatrixDirty = true;
        SetNeedsRedraw(true);
    }
}

void FNode::SetPosition(float px, float py) {
    SetX(px);
    SetY(py);
}

void FNode::SetRotationOrigin(Vector2 value) {
    float dx = value.x - _rotationOrigin.x;
    float dy = value.y - _rotationOrigin.y;
    if (dx * dx + dy * dy >= 1e-10f) {
        _rotationOrigin = value;
        _isMatrixDirty = true;
        SetNeedsRedraw(true);
    }
}

void FNode::SetAlpha(int value) {
    value = std::clamp(value, 0, 255);
    if (value != _alpha) {
        _alpha = value;
        _isAlphaDirty = true;
        SetNeedsRedraw(true);
    }
}

void FNode::SetIsVisible(bool value) {
    if (value != _isVisible) {
        _isVisible = value;
        _visibleAlpha = value ? 255 : 0;
        _isAlphaDirty = true;
        SetNeedsRedraw(true);
    }
}

// Reads the flags rather than the concatenated alpha, so the answer doesn't wait for the next
// redraw pass. The node's own flag counts too.
bool FNode::IsAncestryVisible() const {
    for (const FNode* n = this; n; n = n->_container) {
        if (!n->_isVisible) {
            return false;
        }
    }
    return true;
}

// Multiplies the x scales up to the root; y scales play no part. A node at 2 inside a container at
// 0.5 gives 1.
float FNode::worldScale() const {
    float s = 1.0f;
    for (const FNode* n = this; n; n = n->_container) {
        s *= n->_scaleX;
    }
    return s;
}

void FNode::SetNeedsRedraw(bool value) {
    if (!value) {
        return;
    }
    _needsRedraw = true;
    // The walk can stop early because a flagged container has already passed the request upwards.
    // Setting _needsRedraw by hand on a container would break that, and later requests from below
    // would stop there.
    for (FNode* c = _container; c && !c->_needsRedraw; c = c->_container) {
        c->_needsRedraw = true;
    }
}

void FNode::HandleAddedToStage() {
    _isOnStage = true;
    for (auto& e : _enablers) {
        e->Connect();
    }
}

void FNode::HandleRemovedFromStage() {
    _isOnStage = false;
    for (auto& e : _enablers) {
        e->Disconnect();
    }
}

void FNode::BuildLocalMatrix() {
    // Rotation counts clockwise, so the angle is negated: 90 degrees goes in as about -1.5708
    // radians.
    _matrix.SetScaleThenRotate(_x, _y, _scaleX, _scaleY, -_rotation * DegreesToRadians);
}

// Needs a current _concatenatedMatrix and an allocated _special. Without a stage the concatenated
// matrix also serves as the screen one. The last inverse reads the screen matrix, so that has to
// be computed before it.
void FNode::ComputeSpecialMatrices() {
    _special->inverseConcatenated.InvertAndCopyValues(_concatenatedMatrix);
    if (_stage) {
        _special->screenConcatenated.ConcatAndCopyValues(_concatenatedMatrix, _stage->screenConcatenatedMatrix());
    } else {
        _special->screenConcatenated = _concatenatedMatrix;
    }
    _special->screenInverseConcatenated.InvertAndCopyValues(_special->screenConcatenated);
}

// The container must have been through this first, since its concatenated matrix and alpha are
// read here. shouldForceDirty recomputes both even when this node's own values are unchanged,
// which is how a change above can reach it.
void FNode::UpdateDepthMatrixAlpha(bool shouldForceDirty, bool shouldUpdateDepth, bool shouldUpdateAlpha) {
    if (shouldUpdateDepth && _stage) {
        // Nodes visited later take higher numbers from the stage's counter; NodeTouchPriority
        // returns the same value.
        _depth = _stage->nextNodeDepth++;
    }
    if (_isMatrixDirty || shouldForceDirty) {
        _isMatrixDirty = false;
        BuildLocalMatrix();
        if (_container) {
            _concatenatedMatrix.ConcatAndCopyValues(_matrix, _container->concatenatedMatrix());
        } else {
            _concatenatedMatrix = _matrix;
        }
        HandleMatrixUpdated();
    }
    // Outside the dirty check because the result also depends on the stage's screen matrix, not
    // just on this node's.
    if (_needsSpecialMatrices) {
        ComputeSpecialMatrices();
    }
    if (_isAlphaDirty || shouldForceDirty || shouldUpdateAlpha) {
        _isAlphaDirty = false;
        if (_container) {
            // Each factor runs 0..255, so the product is divided by 255 * 255 = 65025. Alpha 128
            // on a visible node under a container at 128 gives 128 * 128 * 255 / 65025 = 64,
            // rounded down.
            _concatenatedAlpha = _alpha * _container->_concatenatedAlpha * _visibleAlpha / 65025;
        } else {
            _concatenatedAlpha = _alpha * _visibleAlpha / 255;
        }
    }
}

void FNode::Redraw(bool shouldForceDirty, bool shouldUpdateDepth, bool shouldUpdateAlpha) {
    if (_needsRedraw) {
        // Cleared before the update, so a redraw requested during it, say by an override of
        // HandleMatrixUpdated, is kept for the next pass.
        _needsRedraw = false;
        UpdateDepthMatrixAlpha(shouldForceDirty, shouldUpdateDepth, shouldUpdateAlpha);
    }
}

// A node has at most one container, so the old one drops it first. The new link is stored after
// that, since HandleRemovedFromContainer sets the field to null. Matrix and alpha both depend on
// the container, so both become dirty.
void FNode::HandleAddedToContainer(FContainer* newContainer) {
    if (_container && _container != newContainer) {
        _container->RemoveChild(this);
    }
    _container = newContainer;
    _isMatrixDirty = true;
    _isAlphaDirty = true;
    SetNeedsRedraw(true);
}

void FNode::HandleRemovedFromContainer() {
    _container = nullptr;
}

const FMatrix& FNode::matrix() {
    return _matrix;
}

const FMatrix& FNode::concatenatedMatrix() {
    return _concatenatedMatrix;
}

// Switches on the extra matrices at first use; from then on UpdateMatrix and the frame pass
// refresh them. Nodes never asked for an inverse or screen matrix skip those inversions. Without a
// stage the new matrices keep their constructed values until one of those two computes them.
void FNode::EnsureSpecialMatrices() {
    if (_needsSpecialMatrices) {
        return;
    }
    _needsSpecialMatrices = true;
    _special = std::make_unique<SpecialMatrices>();
    if (_stage) {
        ComputeSpecialMatrices();
    } else {
        Engine::Get().Log().Warning("Corvane: Warning! You're probably trying to use GlobalToLocal/LocalToLocal with "
                                    "an object that isn't currently part of the display list");
    }
}

const FMatrix& FNode::inverseConcatenatedMatrix() {
    EnsureSpecialMatrices();
    return _special->inverseConcatenated;
}

const FMatrix& FNode::screenConcatenatedMatrix() {
    EnsureSpecialMatrices();
    return _special->screenConcatenated;
}

const FMatrix& FNode::screenInverseConcatenatedMatrix() {
    EnsureSpecialMatrices();
    return _special->screenInverseConcatenated;
}

void FNode::RemoveFromContainer() {
    if (_container) {
        _container->RemoveChild(this);
    }
}

void FNode::MoveToFront() {
    if (_container) {
        _container->AddChild(this);
    }
}

void FNode::MoveToBack() {
    if (_container) {
        _container->AddChildAtStart(this);
    }
}

void FNode::UpdateMatrix() {
    if (!_isMatrixDirty) {
        return;
    }
    // The dirty flag is left set, so the next frame pass still recomputes this node and calls
    // HandleMatrixUpdated again.
    BuildLocalMatrix();
    if (_container) {
        _container->UpdateMatrix();
        _concatenatedMatrix.ConcatAndCopyValues(_matrix, _container->concatenatedMatrix());
    } else {
        _concatenatedMatrix = _matrix;
    }
    if (_needsSpecialMatrices) {
        ComputeSpecialMatrices();
    }
    HandleMatrixUpdated();
}

Vector2 FNode::LocalToStage(Vector2 v) {
    UpdateMatrix();
    return concatenatedMatrix().GetNewTransformedVector(v);
}

Vector2 FNode::StageToLocal(Vector2 v) {
    // Comes before the matrix is fetched, because on first use EnsureSpecialMatrices computes from
    // whatever _concatenatedMatrix holds.
    UpdateMatrix();
    return inverseConcatenatedMatrix().GetNewTransformedVector(v);
}

Vector2 FNode::LocalToGlobal(Vector2 v) {
    UpdateMatrix();
    return screenConcatenatedMatrix().GetNewTransformedVector(v);
}

Vector2 FNode::GlobalToLocal(Vector2 v) {
    UpdateMatrix();
    return screenInverseConcatenatedMatrix().GetNewTransformedVector(v);
}

// Converts to global points, scales to pixels and adds the origin in pixels. With originX() 0.5,
// pixelWidth 800 and displayScale 2, a global x of 10 lands at 400 + 20 = 420.
Vector2 FNode::LocalToScreen(Vector2 v) {
    UpdateMatrix();
    Vector2 g = screenConcatenatedMatrix().GetNewTransformedVector(v);
    const FScreen* s = Corvane::screen.get();
    Vector2 origin = s ? Vector2(s->originX() * s->pixelWidth, s->originY() * s->pixelHeight) : Vector2();
    return origin + g * Corvane::displayScale;
}

Vector2 FNode::ScreenToLocal(Vector2 p) {
    UpdateMatrix();
    const FScreen* s = Corvane::screen.get();
    Vector2 origin = s ? Vector2(s->originX() * s->pixelWidth, s->originY() * s->pixelHeight) : Vector2();
    // Undoes LocalToScreen in reverse order, origin first: (420 - 400) * 0.5 = 10.
    Vector2 g = (p - origin) * Corvane::displayScaleInverse;
    return screenInverseConcatenatedMatrix().GetNewTransformedVector(g);
}

// Goes through global space rather than stage space, so the two nodes may be on different stages.
Vector2 FNode::OtherToLocal(FNode& other, Vector2 v) {
    return GlobalToLocal(other.LocalToGlobal(v));
}

Vector2 FNode::LocalToOther(Vector2 v, FNode& other) {
    return other.GlobalToLocal(LocalToGlobal(v));
}

Vector2 FNode::GetLocalMousePosition() {
    MousePosition m = Engine::Get().Input().Mouse();
    return ScreenToLocal({m.x, m.y});
}

namespace {
// Where a local point of a node lands in its container under the given transform values.
Vector2 Place(Vector2 p, float x, float y, float sx, float sy, float rotationDegrees) {
    FMatrix m;
    m.SetScaleThenRotate(x, y, sx, sy, -rotationDegrees * DegreesToRadians);
    return m.GetNewTransformedVector(p);
}
} // namespace

void FNode::RotateAroundPointRelative(Vector2 localPoint, float relativeDegrees) {
    RotateAroundPointAbsolute(localPoint, _rotation + relativeDegrees);
}

// Finds where the point lands in the container under the old and the new angle, then shifts the
// node by the difference so the point stays put. Turning a node at (0, 0) from 0 to 180 degrees
// around local (10, 0) moves the landing from 10 to -10, so x becomes 20.
void FNode::RotateAroundPointAbsolute(Vector2 localPoint, float absoluteDegrees) {
    Vector2 before = Place(localPoint, _x, _y, _scaleX, _scaleY, _rotation);
    Vector2 after = Place(localPoint, _x, _y, _scaleX, _scaleY, absoluteDegrees);
    _rotation = absoluteDegrees;
    _x += before.x - after.x;
    _y += before.y - after.y;
    _isMatrixDirty = true;
    SetNeedsRedraw(true);
}

// Keeps the point fixed by the same shift as a rotation. With x 5, scale 1 and no rotation,
// doubling around local (10, 0) moves the landing from 15 to 25, so x becomes -5, and -5 + 20 is
// 15 again.
void FNode::ScaleAroundPointRelative(Vector2 localPoint, float relativeScaleX, float relativeScaleY) {
    float nsx = _scaleX * relativeScaleX;
    float nsy = _scaleY * relativeScaleY;
    Vector2 before = Place(localPoint, _x, _y, _scaleX, _scaleY, _rotation);
    Vector2 after = Place(localPoint, _x, _y, nsx, nsy, _rotation);
    _scaleX = nsx;
    _scaleY = nsy;
    _x += before.x - after.x;
    _y += before.y - after.y;
    _isMatrixDirty = true;
    SetNeedsRedraw(true);
}

void FNode::ScaleAroundPointAbsolute(Vector2 localPoint, float absoluteScaleX, float absoluteScaleY) {
    // The current scales are divisors, so neither may be zero. Going from 2 to 3 passes a factor
    // of 1.5.
    ScaleAroundPointRelative(localPoint, absoluteScaleX / _scaleX, absoluteScaleY / _scaleY);
}

// Takes ownership of an enabler that must not be null. The raw pointer is saved first because the
// move leaves `enabler` empty.
void FNode::AddEnabler(std::unique_ptr<FNodeEnabler> enabler) {
    FNodeEnabler* raw = enabler.get();
    _enablers.push_back(std::move(enabler));
    if (_isOnStage) {
        raw->Connect();
    }
}

// Destroys the enabler it finds, so the caller's pointer is dead afterwards; an unknown pointer is
// ignored.
void FNode::RemoveEnabler(FNodeEnabler* enabler) {
    auto it = std::find_if(_enablers.begin(), _enablers.end(), [&](const auto& e) { return e.get() == enabler; });
    if (it == _enablers.end()) {
        return;
    }
    if (_isOnStage) {
        (*it)->Disconnect();
    }
    _enablers.erase(it);
}

void FNode::RemoveEnablersOfKind(FNodeEnabler::Kind kind) {
    // Counting down keeps the indexes still to be visited valid after an erase, and the loop form
    // copes with an empty list.
    for (std::size_t i = _enablers.size(); i-- > 0;) {
        if (_enablers[i]->GetKind() == kind) {
            if (_isOnStage) {
                _enablers[i]->Disconnect();
            }
            _enablers.erase(_enablers.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

// On a node already on stage the new callback connects at once, otherwise when HandleAddedToStage
// runs. The other ListenFor methods follow the same pattern.
void FNode::ListenForEarlyUpdate(std::function<void()> callback) {
    RemoveEnablersOfKind(FNodeEnabler::Kind::EarlyUpdate);
    AddEnabler(std::make_unique<SignalEnabler>(FNodeEnabler::Kind::EarlyUpdate, std::move(callback)));
}

void FNode::ListenForUpdate(std::function<void()> callback) {
    RemoveEnablersOfKind(FNodeEnabler::Kind::Update);
    AddEnabler(std::make_unique<SignalEnabler>(FNodeEnabler::Kind::Update, std::move(callback)));
}

void FNode::ListenForLateUpdate(std::function<void()> callback) {
    RemoveEnablersOfKind(FNodeEnabler::Kind::LateUpdate);
    AddEnabler(std::make_unique<SignalEnabler>(FNodeEnabler::Kind::LateUpdate, std::move(callback)));
}

void FNode::ListenForFixedUpdate(std::function<void()> callback) {
    RemoveEnablersOfKind(FNodeEnabler::Kind::FixedUpdate);
    AddEnabler(std::make_unique<SignalEnabler>(FNodeEnabler::Kind::FixedUpdate, std::move(callback)));
}

void FNode::ListenForResize(std::function<void(bool)> callback) {
    RemoveEnablersOfKind(FNodeEnabler::Kind::Resize);
    AddEnabler(std::make_unique<ResizeEnabler>(std::move(callback)));
}

void FNode::ListenForOrientationChange(std::function<void()> callback) {
    RemoveEnablersOfKind(FNodeEnabler::Kind::OrientationChange);
    AddEnabler(std::make_unique<SignalEnabler>(FNodeEnabler::Kind::OrientationChange, std::move(callback)));
}

void FNode::EnableSingleTouch() {
    // Casts sideways from FNode to an interface of the derived class, so it fails while a base
    // constructor is still running. The throw comes before the removal, which leaves an existing
    // enabler in place.
    auto* target = dynamic_cast<FSingleTouchableInterface*>(this);
    if (!target) {
        throw CorvaneException("Trying to enable single touch on a node that doesn't implement "
                               "FSingleTouchableInterface");
    }
    RemoveEnablersOfKind(FNodeEnabler::Kind::SingleTouch);
    AddEnabler(std::make_unique<SingleTouchEnabler>(target));
}

void FNode::EnableMultiTouch() {
    auto* target = dynamic_cast<FMultiTouchableInterface*>(this);
    if (!target) {
        throw CorvaneException("Trying to enable multi touch on a node that doesn't implement "
                               "FMultiTouchableInterface");
    }
    RemoveEnablersOfKind(FNodeEnabler::Kind::MultiTouch);
    AddEnabler(std::make_unique<MultiTouchEnabler>(target));
}
