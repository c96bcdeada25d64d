/*
 * Ties a sprite's time on a stage to an engine layer it borrows from the shared pool. Joining
 * takes a layer, initialises it and registers it with the stage's renderer; leaving undoes this
 * and returns it to the pool. Between the two, setters mark the sprite for redraw or pass values
 * on, and Redraw writes the outcome to the layer.
 */
#include "framework/FInstancedSprite.h"

#include "framework/Corvane.h"
#include "framework/FContainer.h"
#include "framework/FLayerPool.h"
#include "framework/FShader.h"
#include "framework/FSpriteMesh.h"
#include "framework/FStage.h"

std::vector<std::unique_ptr<FInstancedSprite::FInstancedSpriteLayer>> FInstancedSprite::spriteLayers;

FInstancedSprite::FInstancedSpriteLayer::FInstancedSpriteLayer(std::shared_ptr<IGraphicsDevice> owner)
    : FInstancedLayer(std::move(owner), FShader::InstancedSprite ? FShader::InstancedSprite->shader : 0) {}

void FInstancedSprite::FInstancedSpriteLayer::Initialise(const FSpriteMesh& mesh, FStage& stage) {
    device->SetMaterialTexture(material, mesh.Texture());
    PlaceUnder(stage, mesh.Mesh());
}

FInstancedSprite::FInstancedSprite(std::shared_ptr<FSpriteMesh> mesh, int partitionId, int layerIndex)
    : sprite(std::move(mesh)), _partitionId(partitionId), _layer(layerIndex) {}

// The renderer was given a plain pointer, so the layer is withdrawn before the unique_ptr destroys
// it. It is not returned to the pool here.
FInstancedSprite::~FInstancedSprite() {
    if (spriteLayer && _stage) {
        _stage->renderer().RemoveRenderableLayer(_partitionId, spriteLayer.get());
    }
}

float FInstancedSprite::width() const {
    return sprite ? sprite->Width() : 0.0f;
}

void FInstancedSprite::SetColor(Color32 value) {
    if (value != _color) {
        _color = value;
        SetNeedsRedraw(true);
    }
}

// Off stage the value is only stored; HandleAddedToStage applies it to the layer taken then.
void FInstancedSprite::SetLayer(int value) {
    if (value != _layer) {
        _layer = value;
        if (spriteLayer) {
            spriteLayer->SetLayer(value);
        }
    }
}

void FInstancedSprite::HandleAddedToStage() {
    if (_isOnStage) {
        return;
    }
    FNode::HandleAddedToStage();
    // A pooled object still carries its last user's placement, so the first redraw must write this
    // sprite's own.
    updateTransform = true;
    if (!_stage || !sprite) {
        return;
    }
    const std::shared_ptr<IGraphicsDevice>& device = _stage->DevicePtr();
    spriteLayer = TakePooledLayer(spriteLayers, device);
    // Initialise comes before SetLayer because it may replace the engine object that SetLayer
    // writes to.
    spriteLayer->Initialise(*sprite, *_stage);
    spriteLayer->SetLayer(_layer);
    _stage->renderer().AddRenderableLayer(_partitionId, spriteLayer.get());
    SetNeedsRedraw(true);
}

void FInstancedSprite::HandleRemovedFromStage() {
    if (!_isOnStage) {
        return;
    }
    FNode::HandleRemovedFromStage();
    if (!spriteLayer) {
        return;
    }
    if (_stage) {
        _stage->renderer().RemoveRenderableLayer(_partitionId, spriteLayer.get());
    }
    // Hidden before pooling so that the idle object does not draw; the next user's ShowNode sets
    // visibility again.
    spriteLayer->SetIsVisible(false);
    spriteLayers.push_back(std::move(spriteLayer));
}

void FInstancedSprite::Redraw(bool shouldForceDirty, bool shouldUpdateDepth, bool shouldUpdateAlpha) {
    if (!_needsRedraw) {
        return;
    }
    _needsRedraw = false;
    // Runs before ShowNode, which uses the resulting matrix and concatenated alpha. It runs
    // without a layer too, keeping the node's own state current.
    UpdateDepthMatrixAlpha(shouldForceDirty, shouldUpdateDepth, shouldUpdateAlpha);
    if (!spriteLayer) {
        return;
    }
    spriteLayer->ShowNode(*this, updateTransform, _color, _concatenatedAlpha);
}
