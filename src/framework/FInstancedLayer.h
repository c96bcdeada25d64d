#pragma once
// The engine object an instanced sprite draws through: one object of its own with a material of its own, under
// the innermost placement of the stage it is on, drawing a shared mesh. The sprite sets its placement, colour and
// draw position in the frame; each is written to the device only when it changed. A hidden or fully transparent
// object is made inactive, so that it costs no draw call. The atlas-element and the geometry sprites both draw
// through it (FInstancedSprite, FInstancedGeoSprite); it enters its partition as a loose layer, ordered by
// SortOrder when it is added.

#include "engine/Color.h"
#include "engine/GraphicsDevice.h"
#include "framework/FRenderer.h"

#include <memory>

class FNode;
class FStage;

class FInstancedLayer : public FRenderableLayerInterface {
public:
    // A material of `shader` (0: none, which draws nothing) on `device`.
    FInstancedLayer(std::shared_ptr<IGraphicsDevice> device, GfxHandle shader);
    ~FInstancedLayer() override;
    FInstancedLayer(const FInstancedLayer&) = delete;
    FInstancedLayer& operator=(const FInstancedLayer&) = delete;

    void Update(FRenderPartition& partition, int depth) override;
    int SortOrder() const override { return sortOrder; }
    // The mesh it draws: objects of one mesh and sort order are kept together in their partition.
    std::uint32_t BatchKey() const override { return shapeMesh; }
    void SetSortOrder(int value) { sortOrder = value; }
    bool IsVisible() const { return isVisible; }
    void SetIsVisible(bool value);
    // Shown: visible and not fully transparent; only a change (de)activates the object.
    void UpdateVisibility();
    // The renderer's enabled state: whether the object draws.
    bool Renderer() const { return rendererEnabled; }
    // The node's stage-space position and scale, and minus its turn below the stage (node rotations turn
    // clockwise on screen, engine placements counter-clockwise).
    void UpdateTransform(FNode& transformNode);
    Color32 Color() const { return color; }
    void SetColor(Color32 value);
    int Layer() const { return layer; }
    void SetLayer(int value);
    // A node's redraw steps: visibility, placement when `updateTransform` (then cleared), colour with the node's
    // alpha. False when the node is hidden (nothing else is written).
    bool ShowNode(FNode& node, bool& updateTransform, Color32 nodeColor, int concatenatedAlpha);

    IGraphicsDevice& Device() const { return *device; }
    const std::shared_ptr<IGraphicsDevice>& DevicePtr() const { return device; }
    GfxHandle Object() const { return object; }
    GfxHandle Material() const { return material; }
    int Depth() const { return depth; }

protected:
    // The object under `stage`'s innermost placement (the device cannot move an object to another parent: a new
    // stage takes a new object), drawing `shape`, inactive until shown, coloured white.
    void PlaceUnder(FStage& stage, GfxHandle shape);
    // `replacement` takes the material's place (its draw position restored); the old one is destroyed.
    void ReplaceMaterial(GfxHandle replacement);
    static ::Color ToColor(Color32 c) { return ::Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f); }

    std::shared_ptr<IGraphicsDevice> device;
    GfxHandle object = 0;
    GfxHandle parent = 0;
    GfxHandle material = 0;
    GfxHandle shapeMesh = 0;
    int colorId = -1;
    int depth = -1;
    int renderQueue = -1;
    int layer = 0;
    int sortOrder = 0;
    Color32 color{255, 255, 255, 255};
    bool isVisible = true;
    bool rendererEnabled = false;
};
