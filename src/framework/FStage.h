#pragma once
// A stage: the root of one node tree and the unit of drawing. It owns the renderer with the stage's draw
// partitions and three nested engine placements under which its draw objects hang ([0] position and scale,
// [1] rotation about the rotation origin, [2] back by the origin); vertex data stays in stage coordinates.
// Depth numbers of its nodes start at its depth base (index x 10000, or past the previous stage's last number).

#include "engine/GraphicsDevice.h"
#include "framework/FContainer.h"

#include <memory>
#include <string>

class FRenderer;
class IGraphicsDevice;
struct FFacetRenderContext;

class FStage : public FContainer {
public:
    explicit FStage(std::string name);
    ~FStage() override;

    const std::string& name() const { return _name; }
    FRenderer& renderer() { return *_renderer; }
    // The innermost engine placement: drawables parent their engine objects to it.
    GfxHandle transform() const { return _transforms[2]; }
    GfxHandle TransformAt(int i) const { return _transforms[i]; }
    IGraphicsDevice& Device() const { return *device; }
    const std::shared_ptr<IGraphicsDevice>& DevicePtr() const { return device; }
    int layer() const { return _layer; }
    void SetLayer(int value) { _layer = value; }

    // Uniform only: these always fail with CorvaneException; use SetScale.
    void SetScaleX(float value) override;
    void SetScaleY(float value) override;

    void HandleFacetsChanged(int partitionId, const FFacetRenderContext& context);
    void HandleAddedToCorvane();
    void HandleRemovedFromCorvane();
    void ResetPosition();

    void UpdateDepthMatrixAlpha(bool shouldForceDirty, bool shouldUpdateDepth, bool shouldUpdateAlpha) override;
    void Redraw(bool shouldForceDirty, bool shouldUpdateDepth, bool shouldUpdateAlpha) override;
    // Numbers every render layer from `depth`; returns the depth after the last one.
    int UpdateRenderLayers(int depth);
    void UpdateStatistics() {}

    const FMatrix& matrix() override { return identity; }
    const FMatrix& concatenatedMatrix() override { return identity; }
    const FMatrix& inverseConcatenatedMatrix() override { return identity; }
    const FMatrix& screenMatrix() { return _matrix; }
    const FMatrix& screenConcatenatedMatrix() override { return _concatenatedMatrix; }
    const FMatrix& screenInverseConcatenatedMatrix() override { return _special->inverseConcatenated; }

    int nextNodeDepth = 0;
    int index = -1;
    // The lowest depth its nodes may take: the end of the previous stage's numbers (set by the framework).
    void SetDepthFloor(int value);
    int DepthBase() const { return depthBase; }
    bool NeedsDepthUpdate() const { return _needsDepthUpdate; }

private:
    int ComputeDepthBase() const;

    bool _needsDepthUpdate = false;
    std::unique_ptr<FRenderer> _renderer;
    std::string _name;
    FMatrix identity;
    std::shared_ptr<IGraphicsDevice> device;
    GfxHandle _transforms[3] = {0, 0, 0};
    int _layer = 0;
    int depthFloor = 0;
    int depthBase = 0; // base used by the last depth-updating redraw
};
