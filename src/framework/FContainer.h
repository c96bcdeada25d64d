#pragma once
// A node with an ordered list of children, which is also their draw order within a partition (later children
// draw over earlier ones). Children are linked, not owned; a container unlinks its children when destroyed.

#include "framework/FNode.h"

class FContainer : public FNode {
public:
    FContainer() = default;
    ~FContainer() override;

    // Appends, or moves an existing child to the end.
    virtual void AddChild(FNode* node);
    void AddChildAtStart(FNode* node);
    // Only a child of this container.
    void RemoveChild(FNode* node);
    void RemoveAllChildren();
    int GetChildCount() const;
    // Null past the end.
    FNode* GetChildAt(int index) const;
    FNode* firstChild() const { return _firstChild; }
    FNode* lastChild() const { return _lastChild; }
    // Marks the matrix dirty on this container and every container above it.
    void DirtyHierarchy();

    void HandleAddedToStage() override;
    void HandleRemovedFromStage() override;
    void Redraw(bool shouldForceDirty, bool shouldUpdateDepth, bool shouldUpdateAlpha) override;
    void SetNeedsRedraw(bool value) override;
    void ReserveFacets() override;

protected:
    void Unlink(FNode* node);
    void RedrawChildren(bool shouldForceDirty, bool shouldUpdateDepth, bool shouldUpdateAlpha);

    FNode* _firstChild = nullptr;
    FNode* _lastChild = nullptr;
};

// Keeps its children at a constant size while its own ancestors scale: SetScale(s) gives every child 1/s.
class FDescaleContainer : public FContainer {
public:
    void SetDescaleFor(float scaleValue);
    float descale() const { return _descale; }
    void AddChild(FNode* node) override;

private:
    float _descale = 1.0f;
};
