/*
 * Builds a black sprite scaled to its button, and fades it out on release. The sprite is owned
 * here and also listed as a child, while its mesh is shared between shadows through SharedMesh.
 */
#include "framework/DropShadow.h"

#include "engine/Engine.h"
#include "engine/TweenManager.h"
#include "framework/Corvane.h"
#include "framework/FInstancedSprite.h"
#include "framework/FSpriteMesh.h"
#include "framework/Scene.h"

std::shared_ptr<FSpriteMesh> DropShadow::SharedMesh() {
    // Weak, so that the mesh goes with the last shadow and never outlives the device it was made on.
    static std::weak_ptr<FSpriteMesh> shared;
    std::shared_ptr<FSpriteMesh> mesh = shared.lock();
    const std::shared_ptr<IGraphicsDevice> device =
        Corvane::instance ? Corvane::instance->DevicePtr() : Engine::Get().GraphicsPtr();
    // A changed device forces a new mesh; shadows made earlier keep their old one alive.
    if (!mesh || mesh->DevicePtr() != device) {
        mesh = std::make_shared<FSpriteMesh>(ElementName);
        shared = mesh;
    }
    return mesh;
}

DropShadow::DropShadow(float size, int layer) {
    const Scene* scene = Scene::Current();
    shadowSprite = std::make_unique<FInstancedSprite>(SharedMesh(), scene ? scene->MenuShadowPartitionId() : -1, layer);
    const float width = shadowSprite->width();
    // For a sprite 52 wide and a size of 20 the scale is 2.6 / 52 * 20 = 1. An empty sprite gets 0
    // instead of a division by zero.
    shadowSprite->SetScale(width > 0.0f ? SPRITE_WIDTH / width * size : 0.0f);
    shadowSprite->SetPosition(0.0f, SPRITE_OFFSET * size);
    UpdateColor();
    AddChild(shadowSprite.get());
}

DropShadow::~DropShadow() {
    // The tween holds a raw sprite pointer and the container lists the sprite as a child, so both
    // let go before the members are destroyed.
    releaseTween.Stop();
    RemoveAllChildren();
}

void DropShadow::Release() {
    releaseTween.Stop();
    FInstancedSprite* sprite = shadowSprite.get();
    releaseTween = TweenManager::Instance().To(
        ReleaseDuration, TweenConfig()
                             .SetTarget(life.Watch(), this)
                             .FloatProp([sprite] { return static_cast<float>(sprite->alpha()); },
                                        [sprite](float v) { sprite->SetAlpha(static_cast<int>(v)); }, 0.0f));
    // Set when the fade starts, not when it ends.
    isReleased = true;
}

void DropShadow::UpdateColor() {
    // Keeping the current alpha lets a theme change during the fade recolour the shadow without
    // making it opaque again.
    shadowSprite->SetColor(Color32(0, 0, 0, static_cast<std::uint8_t>(shadowSprite->alpha())));
}

bool DropShadow::IsVisible() const {
    return shadowSprite->alpha() == 0;
}
