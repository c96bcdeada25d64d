#pragma once
// An atlas element drawn many times through engine objects of its own, as FInstancedGeoSprite draws vector
// shapes: the element's quad (FSpriteMesh) stays shared and each sprite's object carries its placement and
// colour, set in the frame only when they changed. Objects are pooled class-wide while off stage and enter their
// partition as loose layers (sort order 0). Main thread only.

#include "engine/Color.h"
#include "engine/GraphicsDevice.h"
#include "framework/FInstancedLayer.h"
#include "framework/FNode.h"

#include <memory>
#include <vector>

class FSpriteMesh;
class FStage;

class FInstancedSprite : public FNode {
public:
    class FInstancedSpriteLayer : public FInstancedLayer {
    public:
        explicit FInstancedSpriteLayer(std::shared_ptr<IGraphicsDevice> device);

        void Initialise(const FSpriteMesh& mesh, FStage& stage);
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
