/*
 * Keeps children in a doubly linked list threaded through the nodes themselves, so adding, moving
 * and removing allocate nothing here. Stage membership runs down the tree: a node joining a
 * container on stage gets its stage pointer and then its handler, and containers pass both on to
 * their children. Redraws run down the same way, carrying force flags from parent to child.
 */
#include "framework/FContainer.h"

#include "base/Debug.h"
#include "framework/FStage.h"

#include <cmath>

FContainer::~FContainer() {
    if (_container) {
        RemoveFromContainer();
    }
    RemoveAllChildren();
}

// Closes the gap around a node that must be in this list, moving the first or last pointer when it
// sat at an end. Container and stage pointers are left to the caller.
void FContainer::Unlink(FNode* node) {
    if (node->_previous) {
        node->_previous->_next = node->_next;
    } else {
        _firstChild = node->_next;
    }
    if (node->_next) {
        node->_next->_previous = node->_previous;
    } else {
        _lastChild = node->_previous;
    }
    node->_previous = nullptr;
    node->_next = nullptr;
}

void FContainer::AddChild(FNode* node) {
    if (!node || node == this) {
        return;
    }
    // A child already here is only relinked, with no container or stage handlers: adding A again
    // to A, B, C gives B, C, A.
    if (node->_container == this) {
        if (node == _lastChild) {
            return;
        }
        Veldra::Debug::Assert(_lastChild == nullptr || _lastChild->_next == nullptr,
                              "FContainer: the last child has a successor.");
        Unlink(node);
    } else {
        node->HandleAddedToContainer(this);
    }
    node->_previous = _lastChild;
    node->_next = nullptr;
    if (_lastChild) {
        _lastChild->_next = node;
    } else {
        _firstChild = node;
    }
    _lastChild = node;
    // The stage pointer is set before the handler because a container's handler copies it to its
    // own children.
    if (_isOnStage && node->_stage != _stage) {
        node->_stage = _stage;
        node->HandleAddedToStage();
    }
}

// Mirrors AddChild at the other end: moving C to the start of A, B, C gives C, A, B.
void FContainer::AddChildAtStart(FNode* node) {
    if (!node || node == this) {
        return;
    }
    if (node->_container == this) {
        if (node == _firstChild) {
            return;
        }
        Veldra::Debug::Assert(_firstChild == nullptr || _firstChild->_previous == nullptr,
                              "FContainer: the first child has a predecessor.");
        Unlink(node);
    } else {
        node->HandleAddedToContainer(this);
    }
    node->_previous = nullptr;
    node->_next = _firstChild;
    if (_firstChild) {
        _firstChild->_previous = node;
    } else {
        _lastChild = node;
    }
    _firstChild = node;
    if (_isOnStage && node->_stage != _stage) {
        node->_stage = _stage;
        node->HandleAddedToStage();
    }
}

void FContainer::RemoveChild(FNode* node) {
    if (!node || node->_container != this) {
        return;
    }
    // The handlers run while the node is still linked and its stage pointer still set; unlinking
    // comes last.
    node->HandleRemovedFromContainer();
    if (_isOnStage) {
        node->HandleRemovedFromStage();
        node->_stage = nullptr;
    }
    Unlink(node);
}

void FContainer::RemoveAllChildren() {
    // Each removal advances the first child through Unlink, which is what ends this loop.
    while (_firstChild) {
        RemoveChild(_firstChild);
    }
}

int FContainer::GetChildCount() const {
    int n = 0;
    for (FNode* c = _firstChild; c; c = c->_next) {
        ++n;
    }
    return n;
}

FNode* FContainer::GetChildAt(int index) const {
    FNode* c = _firstChild;
    for (int i = 0; c && i < index; ++i) {
        c = c->_next;
    }
    // Walking past the end leaves null, as index 3 does with three children; a negative index
    // skips the walk and needs this check.
    return index < 0 ? nullptr : c;
}

// Siblings and descendants are not marked; Redraw forces the children of a dirty container
// instead.
void FContainer::DirtyHierarchy() {
    for (FNode* n = this; n; n = n->_container) {
        n->_isMatrixDirty = true;
    }
}

void FContainer::HandleAddedToStage() {
    if (_isOnStage) {
        return;
    }
    FNode::HandleAddedToStage();
    for (FNode* c = _firstChild; c; c = c->_next) {
        c->_stage = _stage;
        c->HandleAddedToStage();
    }
}

void FContainer::HandleRemovedFromStage() {
    if (!_isOnStage) {
        return;
    }
    FNode::HandleRemovedFromStage();
    for (FNode* c = _firstChild; c; c = c->_next) {
        c->HandleRemovedFromStage();
        // Cleared after the child's handler, so the handler can still reach the stage it is
        // leaving.
        c->_stage = nullptr;
    }
}

void FContainer::RedrawChildren(bool shouldForceDirty, bool shouldUpdateDepth, bool shouldUpdateAlpha) {
    for (FNode* c = _firstChild; c;) {
        // The successor is read first, so the walk goes on even if the child unlinks itself while
        // redrawing.
        FNode* nextChild = c->_next;
        c->Redraw(shouldForceDirty, shouldUpdateDepth, shouldUpdateAlpha);
        c = nextChild;
    }
}

void FContainer::Redraw(bool shouldForceDirty, bool shouldUpdateDepth, bool shouldUpdateAlpha) {
    if (!_needsRedraw) {
        return;
    }
    _needsRedraw = false;
    // Both flags are read before the update, so children are forced by the state on entry even if
    // updating resets it.
    bool matrixWasDirty = _isMatrixDirty;
    bool alphaWasDirty = _isAlphaDirty;
    UpdateDepthMatrixAlpha(shouldForceDirty, shouldUpdateDepth, shouldUpdateAlpha);
    RedrawChildren(matrixWasDirty || shouldForceDirty, shouldUpdateDepth, alphaWasDirty || shouldUpdateAlpha);
}

// Marks the whole subtree, since Redraw stops at an unmarked container. False is ignored: the mark
// is cleared in Redraw.
void FContainer::SetNeedsRedraw(bool value) {
    if (!value) {
        return;
    }
    FNode::SetNeedsRedraw(true);
    for (FNode* c = _firstChild; c; c = c->_next) {
        c->SetNeedsRedraw(true);
    }
}

void FContainer::ReserveFacets() {
    for (FNode* c = _firstChild; c; c = c->_next) {
        c->ReserveFacets();
    }
}

void FDescaleContainer::SetDescaleFor(float scaleValue) {
    // Scale 4 gives children 0.25; a scale within a millionth of zero gives 0 instead of a huge or
    // infinite value.
    float value = std::fabs(scaleValue) < 1e-6f ? 0.0f : 1.0f / scaleValue;
    if (value == _descale) {
        return;
    }
    _descale = value;
    for (FNode* c = _firstChild; c; c = c->next()) {
        c->SetScale(_descale);
    }
}

void FDescaleContainer::AddChild(FNode* node) {
    if (node) {
        // Scaled before joining, so the factor is already in place when the stage handler runs.
        node->SetScale(_descale);
    }
    FContainer::AddChild(node);
}
