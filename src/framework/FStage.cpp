/*
 * Runs the root of a node tree: its matrix, its depth numbers and the rebuilding of its render
 * layers. A facet change or a new depth floor marks the stage, and the next Redraw renumbers the
 * nodes and refills the layers in one pass. Position, scale and rotation go both into the matrices
 * and into a chain of three device objects that produce the same transform.
 */
#include "framework/FStage.h"

#include "engine/Engine.h"
#include "framework/Corvane.h"
#include "framework/FRenderer.h"
#include "framework/FTouchManager.h"

#include <algorithm>
#include <cmath>

FStage::FStage(std::string name)
    : _renderer(std::make_unique<FRenderer>(*this)), _name(std::move(name)),
      device(Corvane::instance ? Corvane::instance->DevicePtr() : Engine::Get().GraphicsPtr()) {
    _stage = this;
    _needsSpecialMatrices = true;
    _special = std::make_unique<SpecialMatrices>();
    _transforms[0] = device->CreateObject(0, 0);
    // Each object is created with the previous one's handle, giving the chain that
    // UpdateDepthMatrixAlpha places: position and scale, then rotation, then the shift back from
    // the rotation origin.
    _transforms[1] = device->CreateObject(_transforms[0], 0);
    _transforms[2] = device->CreateObject(_transforms[1], 0);
    // The edition's canvases under the "city" stage come with the edition's UI object, which this build lacks.
}

FStage::~FStage() {
    if (index >= 0 && Corvane::instance) {
        Corvane::instance->RemoveStage(this);
    }
    // The tree leaves with the stage; layers go with the renderer.
    RemoveAllChildren();
    _renderer.reset();
    device->DestroyObject(_transforms[0]);
}

void FStage::SetScaleX(float) {
    throw CorvaneException("Stage scale must be uniform! Use stage.scale instead");
}

void FStage::SetScaleY(float) {
    throw CorvaneException("Stage scale must be uniform! Use stage.scale instead");
}

void FStage::HandleFacetsChanged(int partitionId, const FFacetRenderContext& context) {
    _renderer->RebuildPartition(partitionId, context);
    // The rebuilt partition is filled by the next Redraw, which this flag turns into a full pass.
    _needsDepthUpdate = true;
}

void FStage::HandleAddedToCorvane() {
    FContainer::HandleAddedToStage();
}

void FStage::HandleRemovedFromCorvane() {
    _renderer->Clear();
    FContainer::HandleRemovedFromStage();
}

void FStage::ResetPosition() {
    _x = _y = 0.0f;
    // Written directly because SetScaleX and SetScaleY throw on a stage.
    _scaleX = _scaleY = 1.0f;
    _rotation = 0.0f;
    _isMatrixDirty = true;
    SetNeedsRedraw(true);
}

void FStage::SetDepthFloor(int value) {
    depthFloor = value;
    // Numbers of the stage before now reach into this stage's range: renumber to keep the ranges apart.
    if (ComputeDepthBase() != depthBase) {
        _needsDepthUpdate = true;
        SetNeedsRedraw(true); // every node takes a new number, not only the ones that asked
    }
}

int FStage::ComputeDepthBase() const {
    // Stages start 10000 apart unless the floor is higher: index 2 with floor 500 starts at 20000,
    // with floor 20350 at 20350. A negative index counts as 0.
    return std::max(std::max(index, 0) * 10000, depthFloor);
}

void FStage::UpdateDepthMatrixAlpha(bool shouldForceDirty, bool shouldUpdateDepth, bool shouldUpdateAlpha) {
    if (shouldUpdateDepth) {
        // The stage takes its number before its children are redrawn, so it gets the first one of
        // its range.
        _depth = nextNodeDepth++;
    }
    if (_isMatrixDirty || shouldForceDirty) {
        _isMatrixDirty = false;
        // Rotation about the rotation origin, then scale and position.
        const float r = -_rotation * 3.14159265358979f / 180.0f;
        const float cs = std::cos(r);
        const float sn = std::sin(r);
        const Vector2 o = _rotationOrigin;
        FMatrix m;
        m.a = cs;
        m.b = sn;
        m.c = -sn;
        m.d = cs;
        // This offset keeps the rotation origin fixed. At rotation 90 and origin (10, 0), cs is 0
        // and sn is -1, so the offset is (10, 10) and the origin maps back to (10, 0).
        m.tx = o.x - (cs * o.x - sn * o.y);
        m.ty = o.y - (sn * o.x + cs * o.y);
        m.Scale(_scaleX, _scaleY);
        m.Translate(_x, _y);
        _matrix = m;
        _concatenatedMatrix = m;
        _special->inverseConcatenated.InvertAndCopyValues(m);
        _special->screenConcatenated = m;
        _special->screenInverseConcatenated = _special->inverseConcatenated;
        // One scale serves both axes, which relies on the stage's scale being uniform.
        device->SetObjectPlacement(_transforms[0], _x, _y, 0.0f, _scaleX, _scaleX);
        // Positive stage rotation turns clockwise on screen; the device turns counter-clockwise.
        device->SetObjectPlacement(_transforms[1], o.x, o.y, -_rotation, 1.0f, 1.0f);
        device->SetObjectPlacement(_transforms[2], -o.x, -o.y, 0.0f, 1.0f, 1.0f);
        HandleMatrixUpdated();
    }
    if (_isAlphaDirty || shouldForceDirty || shouldUpdateAlpha) {
        _isAlphaDirty = false;
        _concatenatedAlpha = _visibleAlpha * _alpha / 255;
    }
}

void FStage::Redraw(bool shouldForceDirty, bool shouldUpdateDepth, bool shouldUpdateAlpha) {
    const bool rebuild = _needsDepthUpdate || shouldUpdateDepth;
    // Cleared before the pass, so a request raised while it runs is kept for the next Redraw.
    _needsDepthUpdate = false;
    if (rebuild) {
        depthBase = ComputeDepthBase();
        nextNodeDepth = depthBase;
        _renderer->StartRender();
    }
    // Read now because UpdateDepthMatrixAlpha clears it, and the children still need to hear of
    // the change.
    const bool alphaWasDirty = _isAlphaDirty;
    _needsRedraw = false;
    UpdateDepthMatrixAlpha(rebuild, rebuild, shouldUpdateAlpha);
    if (rebuild) {
        // All children claim their facets before AllocateFacets, and only then does RedrawChildren
        // let them write; a sprite redrawn before its layer has arrays would write nothing.
        for (FNode* c = _firstChild; c; c = c->_next) {
            c->ReserveFacets();
        }
        _renderer->AllocateFacets();
    }
    RedrawChildren(shouldForceDirty, rebuild, alphaWasDirty || shouldUpdateAlpha);
    if (rebuild) {
        _renderer->EndRender();
        if (Corvane::touchManager) {
            Corvane::touchManager->HandleDepthChange();
        }
    }
}

int FStage::UpdateRenderLayers(int depth) {
    return _renderer->Update(depth);
}
