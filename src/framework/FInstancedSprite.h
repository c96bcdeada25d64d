#pragma once
// An atlas element drawn many times through engine objects of its own, as FInstancedGeoSprite draws vector
// shapes: the element's quad (FSpriteMesh) stays shared and each sprite's object carries its placement and
// colour, set in the frame only when they changed. Objects are pooled class-wide while off stage and enter their
// partition as loose layers (sort order 0). Main thread only.

#include "engine/Color.h"
#include "engine/GraphicsDevice.h"
#include "framework/FNode.h"
#include "framework/FRenderer.h"

#include <memory>
#include <vector>

class FSpriteMesh;
class FStage;

class FInstancedSprite : public FNode {
public:
    class FInstancedSpriteLayer : public FRenderableLayerInterface {
    public:
        explicit FInstancedSpriteLayer(std::shared_ptr<IGraphicsDevice> device);
        ~FInstancedSpriteLayer() override;
        FInstancedSpriteLayer(const FInstancedSpriteLayer&) = delete;
        FInstancedSpriteLayer& operator=(const FInstancedSpriteLayer&) = delete;

        void Initialise(const FSpriteMesh& mesh, FStage& stage);
        void Update(FRenderPartition& partition, int depth) override;
        int SortOrder() const override { return 0; }
        bool IsVisible() const { return isVisible; }
        void SetIsVisible(bool value);
        void UpdateVisibility();
        bool Renderer() const { return rendererEnabled; }
        void UpdateTransform(FNode& transformNode);
        Color32 Color() const { return color; }
        void SetColor(Color32 value);
        int Layer() const { return layer; }
        void SetLayer(int value);

        const std::shared_ptr<IGraphicsDevice>& DevicePtr() const { return device; }
        GfxHandle Object() const { return object; }
        GfxHandle Material() const { return material; }
        int Depth() const { return depth; }

    private:
        std::shared_ptr<IGraphicsDevice> device;
        GfxHandle object = 0; // made under the first stage it joins
        GfxHandle parent = 0;
        GfxHandle material = 0;
        int colorId = -1;
        int depth = -1;
        int layer = 0;
        Color32 color{255, 255, 255, 255};
        bool isVisible = true;
        bool rendererEnabled = false;
    };

    // The engine layer given here is applied at once (not only when `layer` is set later).
    FInstancedSprite(std::shared_ptr<FSpriteMesh> sprite, int partitionId, int layer);
    ~FInstancedSprite() override;

    float width() const;
    Color32 color() const { return _color; }
    void SetColor(Color32 value);
    int layer() const { return _layer; }
    void SetLayer(int value);
    int partitionId() const { return _partitionId; }
    const std::shared_ptr<FSpriteMesh>& Sprite() const { return sprite; }
    bool HasSpriteLayer() const { return spriteLayer != nullptr; }
    const FInstancedSpriteLayer* SpriteLayer() const { return spriteLayer.get(); }
    bool Renderer() const { return spriteLayer && spriteLayer->Renderer(); }

    void HandleAddedToStage() override;
    void HandleRemovedFromStage() override;
    void Redraw(bool shouldForceDirty, bool shouldUpdateDepth, bool shouldUpdateAlpha) override;
    void HandleMatrixUpdated() override { updateTransform = true; }

    static int PooledLayerCount() { return static_cast<int>(spriteLayers.size()); }
    static void ClearLayerPool() { spriteLayers.clear(); }

private:
    std::shared_ptr<FSpriteMesh> sprite;
    std::unique_ptr<FInstancedSpriteLayer> spriteLayer;
    int _partitionId;
    int _layer;
    Color32 _color{255, 255, 255, 255};
    bool updateTransform = true;

    static std::vector<std::unique_ptr<FInstancedSpriteLayer>> spriteLayers;
};
