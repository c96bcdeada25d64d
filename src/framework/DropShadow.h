#pragma once
// The soft shadow under a round interface button: one instanced sprite of the baked "dropShadow" atlas element
// (white, opaque at the centre and fading to its rim), drawn black in the scene's menu-shadow partition, a little
// wider than the button and a little below it. Every shadow shares the element's one mesh.
//
// The shadow is black on every theme, so it takes no theme (themes live above the framework); a theme change
// only colours it again. Main thread only.

#include "engine/LifeToken.h"
#include "engine/TweenHandle.h"
#include "framework/FContainer.h"

#include <memory>

class FInstancedSprite;
class FSpriteMesh;

class DropShadow : public FContainer {
public:
    static constexpr float SPRITE_OFFSET = -0.2f;   // of the size, downwards
    static constexpr float SPRITE_WIDTH = 2.6f;     // of the size
    static constexpr float ReleaseDuration = 0.45f; // seconds
    static constexpr const char* ElementName = "dropShadow";

    // Under a button of `size` points (its radius), drawn in engine layer `layer`.
    DropShadow(float size, int layer);
    ~DropShadow() override;
    DropShadow(const DropShadow&) = delete;
    DropShadow& operator=(const DropShadow&) = delete;

    // Fades the shadow out.
    void Release();
    // Black at the sprite's own alpha.
    void UpdateColor();
    void HandleThemeChanged() { UpdateColor(); }
    // True once the sprite's alpha is 0, that is once the fade of Release has finished.
    bool IsVisible() const;
    bool IsReleased() const { return isReleased; }

    const FInstancedSprite& ShadowSprite() const { return *shadowSprite; }
    // The mesh every live shadow draws (made by the first, dropped with the last).
    static std::shared_ptr<FSpriteMesh> SharedMesh();

private:
    std::unique_ptr<FInstancedSprite> shadowSprite;
    bool isReleased = false;
    TweenHandle releaseTween;
    LifeToken life;
};
