#include "framework/FInstancedSprite.h"

#include "framework/Corvane.h"
#include "framework/FContainer.h"
#include "framework/FLayerPool.h"
#include "framework/FShader.h"
#include "framework/FSpriteMesh.h"
#include "framework/FStage.h"

std::vector<std::unique_ptr<FInstancedSprite::FInstancedSpriteLayer>> FInstancedSprite::spriteLayers;

FInstancedSprite::FInstancedSpriteLayer::FInstancedSpriteLayer(std::shared_ptr<IGraphicsDevice> owner)
    : device(std::move(owner)) {
    GfxHandle shader = FShader::InstancedSprite ? FShader::InstancedSprite->shader : 0;
    material = device->CreateMaterial(shader, 0);
    colorId = device->PropertyToId("_Color");
}

FInstancedSprite::FInstancedSpriteLayer::~FInstancedSpriteLayer() {
    device->DestroyObject(object);
    device->DestroyMaterial(material);
}

void FInstancedSprite::FInstancedSpriteLayer::Initialise(const FSpriteMesh& mesh, FStage& stage) {
    if (!object || parent != stage.transform()) {
        device->DestroyObject(object);
        parent = stage.transform();
        object = device->CreateObject(parent, layer);
        device->SetObjectMaterial(object, material);
        rendererEnabled = true; // objects are created active
    }
    device->SetObjectMesh(object, mesh.Mesh());
    device->SetMaterialTexture(material, mesh.Texture());
    device->SetMaterialColor(material, colorId, ::Color(1.0f, 1.0f, 1.0f, 1.0f));
    color = Color32(255, 255, 255, 255);
    UpdateVisibility();
}

void FInstancedSprite::FInstancedSpriteLayer::Update(FRenderPartition&, int newDepth) {
    if (newDepth != depth) {
        depth = newDepth;
        device->SetMaterialRenderQueue(material, depth + Corvane::baseRenderQueueDepth);
    }
}

void FInstancedSprite::FInstancedSpriteLayer::SetIsVisible(bool value) {
    isVisible = value;
    UpdateVisibility();
}

void FInstancedSprite::FInstancedSpriteLayer::UpdateVisibility() {
    const bool shown = isVisible && color.a != 0;
    if (shown != rendererEnabled) {
        rendererEnabled = shown;
        device->SetObjectActive(object, shown);
    }
}

void FInstancedSprite::FInstancedSpriteLayer::UpdateTransform(FNode& transformNode) {
    const FMatrix& m = transformNode.concatenatedMatrix();
    float rotation = 0.0f;
    const FNode* stage = transformNode.stage();
    for (const FNode* n = &transformNode; n && n != stage; n = n->container()) {
        rotation += n->rotation();
    }
    device->SetObjectPlacement(object, m.tx, m.ty, -rotation, m.GetScaleX(), m.GetScaleY());
}

void FInstancedSprite::FInstancedSpriteLayer::SetColor(Color32 value) {
    if (value != color) {
        color = value;
        device->SetMaterialColor(material, colorId,
                                 ::Color(value.r / 255.0f, value.g / 255.0f, value.b / 255.0f, value.a / 255.0f));
        UpdateVisibility();
    }
}

void FInstancedSprite::FInstancedSpriteLayer::SetLayer(int value) {
    layer = value;
    device->SetObjectLayer(object, value);
}

FInstancedSprite::FInstancedSprite(std::shared_ptr<FSpriteMesh> mesh, int partitionId, int layerIndex)
    : sprite(std::move(mesh)), _partitionId(partitionId), _layer(layerIndex) {}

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
    updateTransform = true;
    if (!_stage || !sprite) {
        return;
    }
    const std::shared_ptr<IGraphicsDevice>& device = _stage->DevicePtr();
    spriteLayer = TakePooledLayer(spriteLayers, device);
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
    spriteLayer->SetIsVisible(false);
    spriteLayers.push_back(std::move(spriteLayer));
}

void FInstancedSprite::Redraw(bool shouldForceDirty, bool shouldUpdateDepth, bool shouldUpdateAlpha) {
    if (!_needsRedraw) {
        return;
    }
    _needsRedraw = false;
    UpdateDepthMatrixAlpha(shouldForceDirty, shouldUpdateDepth, shouldUpdateAlpha);
    if (!spriteLayer) {
        return;
    }
    spriteLayer->SetIsVisible(_isVisible);
    if (!_isVisible) {
        return;
    }
    if (updateTransform) {
        spriteLayer->UpdateTransform(*this);
        updateTransform = false;
    }
    Color32 c = _color;
    c.a = static_cast<std::uint8_t>(_concatenatedAlpha * _color.a / 255);
    spriteLayer->SetColor(c);
}
